#!/usr/bin/env bash
# Orbilux in the browser: builds the program for WebAssembly with this
# system's Emscripten (Debian 12 and Ubuntu 24.04: 3.1.6, Debian 13: 3.1.69)
# and writes build-web/orbilux-web/, the folder any static web server can
# serve (index.html and what it loads, and the lessons' pages beside it,
# made by a native build in build-web/native), build-web/Orbilux-VERSION-web.zip
# holding it, and build-web/orbilux.html, the whole program in one page that
# opens from the file system too (web/page/one_file.js; at most 1.5 MB, or
# 1 MB gzipped). Prints the folder's path.
#
# The bitmap fonts are freeglut's own, compiled from the source package of
# this system's release (apt-get source), kept in a cache folder:
# ORBILUX_WEB_CACHE, by default ~/.cache/orbilux-web.
#
# --tests also builds the model library's unit tests for WebAssembly, to run
# under Node.js, and the GL layer's pixel page (build-web/tests, for the
# browser stage of the test command: cd build-web/tests && ctest;
# tests/web_gl/run_pixels.js). Emscripten 3.1.6's output runs under
# Node.js 20 only with --no-experimental-fetch, which the tests are given.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/freeglut-source.sh

if [ "$WEB_BUILD" != yes ]; then
    echo "package-web: needs Debian 12 or later or Ubuntu 24.04 or later (Emscripten 3.1)" >&2
    exit 1
fi
with_tests=0
[ "${1-}" = --tests ] && with_tests=1
install_missing_packages "${WEB_PACKAGES[@]}" "${BUILD_PACKAGES[@]}"
cache="${ORBILUX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orbilux-web}"
mkdir -p "$cache" build-web
jobs="$(nproc)"
# Emscripten 3.1.6 finds its JavaScript tools' modules (acorn) only there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# Runs a build step quietly, its log kept in $1; shows the log's end when it fails.
quietly() {
    local log="$1"
    shift
    "$@" >"$log" 2>&1 || {
        tail -n 40 "$log"
        echo "package-web: failed: $* (log: $log)" >&2
        return 1
    }
}

# The unit tests run under Node.js, where threads need no cross-origin
# isolation: they are built with threads, so that the model library's
# threaded paths are tried too, and with a pool of workers started ahead
# (a thread cannot start while the calling thread waits for it).
test_flags=(-pthread)
test_link_flags=(-pthread -sPTHREAD_POOL_SIZE=16)

# GoogleTest from /usr/src/googletest, built for WebAssembly into
# $cache/googletest; prints the folder of its CMake package.
googletest_package() {
    local prefix="$cache/googletest" built_with
    built_with="$(emcc --version | head -n 1) $(dpkg-query -W -f='${Version}' googletest) ${test_flags[*]}"
    if [ "$(cat "$prefix/built-with" 2>/dev/null)" != "$built_with" ]; then
        echo "package-web: building GoogleTest for WebAssembly (once)" >&2
        rm -rf "$prefix" "$cache/googletest-build"
        quietly "$cache/googletest-build.log" emcmake cmake -S /usr/src/googletest -B "$cache/googletest-build" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
            -DCMAKE_CXX_FLAGS="${test_flags[*]} -fexceptions"
        quietly "$cache/googletest-build.log" cmake --build "$cache/googletest-build" -j"$jobs" --target install
        echo "$built_with" >"$prefix/built-with"
        rm -rf "$cache/googletest-build"
    fi
    dirname "$(find "$prefix" -name GTestConfig.cmake | head -n 1)"
}

freeglut="$(freeglut_source "$cache/freeglut-source" package-web)"
build=build-web/build
quietly build-web/configure.log emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DORBILUX_TESTS=OFF -DORBILUX_FREEGLUT_SOURCE="$freeglut"
quietly build-web/build.log cmake --build "$build" -j"$jobs" --target orbilux orbilux_one_file
if [ "$with_tests" -eq 1 ]; then
    install_missing_packages googletest
    quietly build-web/tests-configure.log emcmake cmake -S . -B build-web/tests -DCMAKE_BUILD_TYPE=Release \
        -DORBILUX_TESTS=ON -DORBILUX_FREEGLUT_SOURCE="$freeglut" -DGTest_DIR="$(googletest_package)" \
        -DCMAKE_CXX_FLAGS="${test_flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="${test_link_flags[*]}" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
    quietly build-web/tests-build.log cmake --build build-web/tests -j"$jobs" \
        --target orbilux_web_unit_tests web_gl_pixels
    echo "built build-web/tests" >&2
fi

# The lessons' pages with their pictures, as a native build makes them, each
# linking back to the program's page beside it.
quietly build-web/native.log cmake -S . -B build-web/native -DCMAKE_BUILD_TYPE=Release -DORBILUX_TESTS=OFF
quietly build-web/native.log cmake --build build-web/native -j"$jobs" --target make-handouts
handouts=build-web/handouts
rm -rf "$handouts"
quietly build-web/handouts.log build-web/native/make-handouts --program index.html favicon.png docs/lessons.md \
    docs/handout.css "$handouts"

# The folder: the page, the program, the lessons, the licences of what is
# built in.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
folder=build-web/orbilux-web
rm -rf "$folder" build-web/Orbilux-*-web.zip build-web/orbilux.html
mkdir -p "$folder/licences" "$folder/lessons"
cp web/page/index.html web/page/page.js web/page/orbilux.css "$folder/"
cp packaging/icons/hicolor/32x32/apps/orbilux.png "$folder/favicon.png"
cp "$build/orbilux.js" "$build/orbilux.wasm" "$folder/"
cp "$handouts/lessons.html" "$handouts/worksheet.html" "$handouts/answer-key.html" "$folder/"
cp "$handouts"/lessons/*.png "$folder/lessons/"
cp LICENSE "$folder/LICENSE"
cp "$freeglut/COPYING" "$folder/licences/freeglut.txt"
cp /usr/share/doc/emscripten/copyright "$folder/licences/emscripten.txt"
(cd build-web && zip -q -r -X "Orbilux-$version-web.zip" orbilux-web)

# The one file, with the same notices inside it; one_file.js prints its size.
node web/page/one_file.js web/page "$build/orbilux_one_file.js" "$folder/favicon.png" build-web/orbilux.html \
    "$folder/LICENSE" "$folder/licences/freeglut.txt" "$folder/licences/emscripten.txt" >&2
echo "$PWD/$folder"
