#!/usr/bin/env bash
# Orbilux for Windows, as a student meets it, under Wine 10. Makes the zip
# with scripts/package-windows.sh (its unit tests cross-built too) and
# checks what it holds; then, in a fresh minimal Debian 13 root with Wine 10
# (made with debootstrap once and kept as a tarball in ORBILUX_ROOT_CACHE,
# /var/cache/orbilux-test by default), runs the unit tests under Wine,
# compares moxinfo.exe with the Linux build's moxinfo on every sample model
# and test fixture, checks make-models.exe's output against data/, and runs
# wine-check: orbilux.exe unpacked into a folder whose name has spaces and a
# non-ASCII letter, started from another folder on an Xvfb under openbox,
# against this build tree's program by pixels, then its failures with and
# without a console. Needs root or sudo without a password for the root.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh

as_root=""
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "windows test: skipped, it needs root or sudo without a password for its Debian 13 root"
        exit 0
    fi
    as_root="sudo"
fi
. tests/checks.sh
jobs="$(nproc)"

echo "-- the zip, and the unit tests cross-built"
zip="$(scripts/package-windows.sh --tests | tail -n 1)"
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$jobs" --target orbilux moxinfo wine-check >/dev/null
echo "built $zip ($(du -k "$zip" | cut -f 1) KB)"
name="$(basename "$zip" .zip)"
listing="$(unzip -Z1 "$zip" | grep -v '/$' | sed "s|^$name/||" | LC_ALL=C sort | tr '\n' ' ')"
expected="LICENSE.txt README.txt answer-key.html $(cd data && printf 'data/%s ' $(LC_ALL=C ls))lessons.html "
expected+="$(cd docs && printf '%s ' $(LC_ALL=C ls lessons/*.png))licences/freeglut.txt "
expected+="licences/gcc-runtime.txt licences/mingw-w64.txt moxinfo.exe orbilux.exe worksheet.html "
check "the zip holds the programs, data/, the lessons with their pictures, the README and the licences" \
    test "$listing" = "$expected"
[ "$listing" = "$expected" ] || echo "it holds: $listing"
for program in orbilux moxinfo; do
    imports="$(x86_64-w64-mingw32-objdump -p "build-windows/$name/$program.exe" | sed -n 's/^\tDLL Name: //p' |
        LC_ALL=C sort -f | tr '\n' ' ')"
    check "$program.exe needs only Windows' own DLLs ($imports)" \
        test -z "$(echo "$imports" | tr ' ' '\n' | grep -vixE 'ADVAPI32.dll|GDI32.dll|GLU32.dll|KERNEL32.dll|msvcrt.dll|OPENGL32.dll|USER32.dll|WINMM.dll|' || true)"
done

work="$(mktemp -d /var/tmp/orbilux-wine-test.XXXXXX)"
. tests/roots.sh
# Ends whatever Wine still runs in the root before it is unmounted.
finish() {
    [ -n "$root" ] && [ -d "$root/proc/1" ] && $as_root chroot "$root" /usr/lib/wine/wineserver -k 2>/dev/null
    remove_work
}
trap finish EXIT

# Wine 10 and what the Linux programs of this build tree need to run beside
# it (freeglut, GLU, Mesa, XTest, Xvfb, openbox); ctest for the unit tests;
# and Wine's prefix, made once here (it prints lines of its own on making).
tarball="$root_cache/trixie-wine.tar"
wine_packages=(wine wine64 cmake libglut3.12 libglu1-mesa libgl1-mesa-dri libxtst6 xvfb xauth openbox)
make_root_tarball "$tarball" trixie "ca-certificates" /bin/sh -c "apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ${wine_packages[*]} &&
    apt-get clean && rm -rf /var/lib/apt/lists/* &&
    HOME=/root xvfb-run -a /usr/lib/wine/wine64 wineboot --init && HOME=/root /usr/lib/wine/wineserver -w"
echo "-- a fresh copy of the Debian 13 root"
fresh_root "$tarball"
bind_into_root "$PWD"
in_root() {  # in_root COMMAND [ARG...]: a shell command in the root, in this folder, as root ($0 is ARG)
    $as_root chroot "$root" /usr/bin/env HOME=/root /bin/sh -c "cd '$PWD' && $1" "${@:2}"
}
echo "$(in_root '/usr/lib/wine/wine64 --version') in $(cat "$root/etc/debian_version")"

echo "-- the unit tests under Wine"
in_root "cd build-windows/build && ctest --output-on-failure -j$jobs" >"$work/ctest.log" 2>&1 || true
grep -E 'tests passed|tests failed' "$work/ctest.log" || true
check "every unit test passes under Wine" grep -q ' tests passed, 0 tests failed out of ' "$work/ctest.log"
grep -q ' tests passed, 0 tests failed out of ' "$work/ctest.log" || tail -n 60 "$work/ctest.log"

echo "-- moxinfo.exe against the Linux build's moxinfo"
# Every sample model and fixture, named from the project root; mingw's
# printf writes nan where glibc writes -nan, and only that differs.
moxinfo_exe="build-windows/$name/moxinfo.exe"
compare_moxinfo() {  # compare_moxinfo PATH [WINDOWS_PATH]: stdout, stderr and status alike
    local path="$1" windows_path="${2:-$1}" want_status got_status
    build/moxinfo "$path" >"$work/want.out" 2>"$work/want.err" && want_status=0 || want_status=$?
    sed -i 's/-nan/nan/g' "$work/want.out"
    in_root "tests/wine/wine.sh '$moxinfo_exe' \"\$0\"" "$windows_path" \
        >"$work/got.out" 2>"$work/got.err" && got_status=0 || got_status=$?
    cmp -s "$work/want.out" "$work/got.out" && cmp -s "$work/want.err" "$work/got.err" &&
        [ "$want_status" = "$got_status" ] || {
        diff "$work/want.out" "$work/got.out" | head -n 5
        diff "$work/want.err" "$work/got.err" | head -n 5
        echo "status $want_status on Linux, $got_status on Windows"
        return 1
    }
}
models=0
moxinfo_failed=0
while IFS= read -r path; do
    models=$((models + 1))
    compare_moxinfo "$path" || {
        echo "FAILED: moxinfo.exe on $path"
        moxinfo_failed=$((moxinfo_failed + 1))
    }
done < <(find data tests/fixtures -name '*.obj' | LC_ALL=C sort)
check "moxinfo.exe prints what moxinfo prints, \\n line ends included, on $models models ($moxinfo_failed differ)" \
    test "$moxinfo_failed" -eq 0

echo "-- the unpacked zip, in a folder whose name has spaces and a non-ASCII letter"
folder="/tmp/Zoë's Orbilux folder"
$as_root mkdir -p "$root$folder" "$root/tmp/lone" "$root/tmp/elsewhere"
$as_root unzip -q "$zip" -d "$root$folder"
$as_root cp "$root$folder/$name/orbilux.exe" "$root/tmp/lone/orbilux.exe"
windows_folder="Z:${folder//\//\\}\\$name"
check "moxinfo.exe reads a model by such a path ($windows_folder\\data\\porsche.obj)" \
    compare_moxinfo data/porsche.obj "$windows_folder\\data\\porsche.obj"
in_root "tests/wine/wine.sh build-windows/build/make-models.exe /tmp/models" >/dev/null
check "make-models.exe writes the same bytes as data/ holds" diff -r data "$root/tmp/models"
# The programs above ran with no X server: the Wine session they started
# (its wineserver stays a few seconds after the last program) must be over
# before orbilux.exe starts one on wine-check's display, or its window is
# made on their desktop, which has no display to show it on.
in_root "/usr/lib/wine/wineserver -w"

echo "-- orbilux.exe on an Xvfb under openbox, against this build tree's program"
in_root "ORBILUX_E2E_WM='openbox --config-file /etc/xdg/openbox/rc.xml' build/wine-check /tmp/elsewhere \
    \"\$0\" /tmp/lone/orbilux.exe" "$folder/$name/orbilux.exe" >"$work/wine-check.log" 2>&1 || true
cat "$work/wine-check.log"
check "wine-check: every check holds" grep -qx 'wine-check: 0 failed' "$work/wine-check.log"

echo "windows test: $failures failed"
[ "$failures" -eq 0 ]
