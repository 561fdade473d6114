#!/usr/bin/env bash
# Orbilux for 64-bit Windows: cross-builds orbilux.exe and moxinfo.exe with
# Debian's MinGW-w64 and writes build-windows/Orbilux-VERSION-win64.zip,
# the folder a student unpacks and double-clicks. Prints the zip's path. The
# lessons' pages come from a native build (build-windows/native).
#
# freeglut is built from the source package of this system's own release
# (apt-get source, through a private apt configuration whose deb-src lines
# are made from the configured sources; the machine's own are not touched)
# and kept, static, in a cache folder: ORBILUX_WINDOWS_CACHE, by default
# ~/.cache/orbilux-windows. With --tests, GoogleTest (from Debian's
# googletest package) is cross-built into the same cache and the unit tests
# into build-windows/build, for the Windows stage of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/freeglut-source.sh

if [ "$WINDOWS_ZIP" != yes ]; then
    echo "package-windows: needs Debian 12 or later or Ubuntu 24.04 or later (freeglut 3's source package, GCC 11 or later)" >&2
    exit 1
fi
with_tests=0
[ "${1-}" = --tests ] && with_tests=1
packages=("${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}")
[ "$with_tests" -eq 1 ] && packages+=("${WINDOWS_TEST_PACKAGES[@]}")
install_missing_packages "${packages[@]}"

toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"
cache="${ORBILUX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orbilux-windows}"
# A library built for another compiler is built again.
compiler="$(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
mkdir -p "$cache"

# Runs a build step quietly, its log kept in $1; shows the log's end when it fails.
quietly() {
    local log="$1"
    shift
    "$@" >"$log" 2>&1 || {
        tail -n 40 "$log"
        echo "package-windows: failed: $* (log: $log)" >&2
        return 1
    }
}

# freeglut built static for Windows and installed into $cache/freeglut;
# prints the folder of its CMake package.
freeglut_package() {
    local prefix="$cache/freeglut"
    if [ "$(cat "$prefix/built-with" 2>/dev/null)" != "$compiler" ]; then
        local source
        source="$(freeglut_source "$cache/freeglut-source" package-windows)"
        echo "package-windows: building ${source##*/} for Windows (once)" >&2
        rm -rf "$prefix" "$cache/freeglut-build"
        quietly "$cache/freeglut-build.log" cmake -S "$source" -B "$cache/freeglut-build" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_DEMOS=OFF
        quietly "$cache/freeglut-build.log" cmake --build "$cache/freeglut-build" -j"$jobs" --target install
        cp "$source/COPYING" "$prefix/COPYING"
        echo "$compiler" >"$prefix/built-with"
        rm -rf "$cache/freeglut-build"
    fi
    dirname "$(find "$prefix" -name FreeGLUTConfig.cmake | head -n 1)"
}

# GoogleTest from /usr/src/googletest, built for Windows into $cache/googletest;
# prints the folder of its CMake package.
googletest_package() {
    local prefix="$cache/googletest"
    if [ "$(cat "$prefix/built-with" 2>/dev/null)" != "$compiler $(dpkg-query -W -f='${Version}' googletest)" ]; then
        echo "package-windows: building GoogleTest for Windows (once)" >&2
        rm -rf "$prefix" "$cache/googletest-build"
        quietly "$cache/googletest-build.log" cmake -S /usr/src/googletest -B "$cache/googletest-build" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DBUILD_GMOCK=OFF
        quietly "$cache/googletest-build.log" cmake --build "$cache/googletest-build" -j"$jobs" --target install
        echo "$compiler $(dpkg-query -W -f='${Version}' googletest)" >"$prefix/built-with"
        rm -rf "$cache/googletest-build"
    fi
    dirname "$(find "$prefix" -name GTestConfig.cmake | head -n 1)"
}

build="build-windows/build"
options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DFreeGLUT_DIR="$(freeglut_package)")
if [ "$with_tests" -eq 1 ]; then
    options+=(-DORBILUX_TESTS=ON -DGTest_DIR="$(googletest_package)"
              -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tests/wine/wine.sh")
else
    options+=(-DORBILUX_TESTS=OFF)
fi
mkdir -p build-windows
quietly build-windows/configure.log cmake -S . -B "$build" "${options[@]}"
quietly build-windows/build.log cmake --build "$build" -j"$jobs"
echo "built $build" >&2

# The folder the zip holds, and the zip.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="Orbilux-$version-win64"
folder="build-windows/$name"
rm -rf "$folder" "build-windows/$name.zip"
mkdir -p "$folder/data" "$folder/licences"
for program in orbilux moxinfo; do
    x86_64-w64-mingw32-strip -o "$folder/$program.exe" "$build/$program.exe"
done
cp data/*.obj data/*.mtl "$folder/data/"
# The lessons' pages with their pictures, as a native build makes them at
# every build and the Debian package installs them.
quietly build-windows/native.log cmake -S . -B build-windows/native -DCMAKE_BUILD_TYPE=Release -DORBILUX_TESTS=OFF
quietly build-windows/native.log cmake --build build-windows/native -j"$jobs" --target orbilux_handouts_pages
handouts="$(sed -n 's/^ORBILUX_HANDOUTS_DIR:INTERNAL=//p' build-windows/native/CMakeCache.txt)"
cp "$handouts/lessons.html" "$handouts/worksheet.html" "$handouts/answer-key.html" "$folder/"
mkdir "$folder/lessons"
cp "$handouts"/lessons/*.png "$folder/lessons/"
# Text files with Windows line ends, for every editor there.
as_windows_text() {  # as_windows_text FROM TO
    sed 's/\r$//; s/$/\r/' "$1" >"$2"
}
sed "s/@VERSION@/$version/" packaging/windows/README.txt >"$folder/README.tmp"
as_windows_text "$folder/README.tmp" "$folder/README.txt"
rm "$folder/README.tmp"
as_windows_text LICENSE "$folder/LICENSE.txt"
as_windows_text "$cache/freeglut/COPYING" "$folder/licences/freeglut.txt"
as_windows_text /usr/share/doc/mingw-w64-x86-64-dev/copyright "$folder/licences/mingw-w64.txt"
as_windows_text /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licences/gcc-runtime.txt"
(cd build-windows && zip -q -r -X "$name.zip" "$name")
echo "$PWD/build-windows/$name.zip"
