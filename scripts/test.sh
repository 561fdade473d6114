#!/usr/bin/env bash
# Installs what is missing (or, without apt-get, checks that nothing is),
# builds Orbilux with its tests and runs every test: unit tests and
# end-to-end tests (each test process starts its own Xvfb); then the resize,
# menu, drag and quit tests again under openbox with a compositor, under
# mutter (GNOME's window manager) on X11 and in GNOME's Wayland session;
# the unit tests and the long session again with the sanitizers, and a
# minute of fuzzing for each model reader; then, where there is apt-get, the
# Debian package, installed into a fresh Debian root and used there; and
# the Windows zip, its unit tests and the program under Wine 10 in a fresh
# Debian 13 root; and the page in Chromium, Firefox ESR and WebKitGTK
# against the native program, with the model library's unit tests under
# Node.js. Fails on the first failing stage.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_requirements build test desktop
jobs="$(nproc)"
summary="$(mktemp)"
browser_log="$(mktemp)"
trap 'rm -f "$summary" "$browser_log"' EXIT
# Runs ctest in a build directory and keeps its closing line for the summary.
run_ctest() {
    local dir="$1"
    shift
    (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@") | tee -a "$summary"
}

echo "== build and run the tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
run_ctest build

# The desktop stages' tests: start, resizes, maximise and restore (each
# picture against the bare server's), menu, drag, keys, quit and close.
desktop_tests='^(ResizeEndToEnd|ShellEndToEnd|CommandWindow|SampleModelsOnScreen|DesktopEndToEnd)\.|^ViewsEndToEnd\.QuitAndEscape'
# Each test process runs them on its private Xvfb, with the packages' own
# settings rather than the user's, and a session bus of its own.
echo "== desktop: the resize, menu, drag and quit tests under openbox with the picom compositor"
ORBILUX_E2E_WM="openbox --config-file /etc/xdg/openbox/rc.xml" \
ORBILUX_E2E_COMPOSITOR="picom --config /dev/null --backend xrender" \
    run_ctest build -L e2e -R "$desktop_tests"

# GNOME: mutter, whose compositor draws the screen itself, each test with a
# fresh one; at most four at a time, as a machine full of them runs slowly
# enough to end a wait.
gnome_jobs=$((jobs < 4 ? jobs : 4))
if mutter --help 2>&1 | grep -q -- '--x11'; then
    echo "== desktop: the same tests under mutter, GNOME's window manager, on X11"
    ORBILUX_E2E_WM="mutter --x11 --replace" run_ctest build -L e2e -R "$desktop_tests" -j"$gnome_jobs"
else
    echo "== desktop: GNOME on X11 skipped, this mutter ($(mutter --version | head -n1)) has no X11 mode"
fi
if mutter --help 2>&1 | grep -q -- '--virtual-monitor'; then
    # XTest's pointer and keys stay inside Xwayland there: the window manager
    # never sees them, so its frame's corner cannot be dragged and its keys
    # not pressed, and the pointer cannot leave the window's screen.
    echo "== desktop: the same tests in GNOME's Wayland session (mutter with its Xwayland)"
    ORBILUX_E2E_WAYLAND="mutter --headless --wayland --virtual-monitor 1280x1024" \
        run_ctest build -L e2e -R "$desktop_tests" -E 'ResizeEndToEnd|AngleClamps' -j"$gnome_jobs"
else
    echo "== desktop: GNOME's Wayland session skipped, this mutter ($(mutter --version | head -n1)) has no headless mode"
fi

echo "== sanitizers: unit tests, moxinfo, bad models and a long session with AddressSanitizer and UndefinedBehaviorSanitizer"
# LeakSanitizer is on for the unit tests, the model library and moxinfo; the
# long session turns it off for the program itself, whose GL driver is
# unloaded at exit. Vector indexing is bounds-checked, a write into a
# vector's room beyond its size is reported (container overflow), and so are
# float-to-integer conversions out of range. The bad-input table's largest
# file is read and prepared in chunks and ranges on several threads.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=ON -DORBILUX_SANITIZE=ON \
      "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -D_GLIBCXX_SANITIZE_VECTOR -fsanitize=float-cast-overflow" >/dev/null
cmake --build build-asan -j"$jobs" --target orbilux_sanitizer_suite
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest build-asan -L unit
run_ctest build-asan -R '^(LongSession|Table/BadModelInProgram)\.'
unset ASAN_OPTIONS UBSAN_OPTIONS

echo "== fuzz the OBJ and MTL readers"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DORBILUX_FUZZ=ON -DORBILUX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_obj fuzz_mtl
# Both targets at once, a minute each; new inputs go to build-fuzz, the
# committed seeds stay as they are. Any crash, leak, timeout or excess memory
# fails the stage and leaves the input in build-fuzz/findings-*/.
fuzz_targets=(obj mtl)
fuzz_pids=()
for target in "${fuzz_targets[@]}"; do
    mkdir -p "build-fuzz/corpus-$target" "build-fuzz/findings-$target"
    build-fuzz/fuzz/fuzz_$target -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
        -print_final_stats=1 -dict="fuzz/$target.dict" -artifact_prefix="build-fuzz/findings-$target/" \
        "build-fuzz/corpus-$target" "fuzz/corpus/$target" >"build-fuzz/fuzz_$target.log" 2>&1 &
    fuzz_pids+=($!)
done
fuzz_failed=0
for i in "${!fuzz_targets[@]}"; do
    target=${fuzz_targets[$i]}
    if wait "${fuzz_pids[$i]}"; then
        grep -E '^(Done|stat::number_of_executed_units)' "build-fuzz/fuzz_$target.log" | sed "s/^/fuzz_$target: /"
    else
        fuzz_failed=1
        echo "fuzz_$target found a fault:"
        tail -n 80 "build-fuzz/fuzz_$target.log"
    fi
done
[ "$fuzz_failed" -eq 0 ]

# Making and installing a Debian package needs Debian's tools.
install_tests=0
if command -v apt-get >/dev/null; then
    echo "== the Debian package, installed with apt-get into a fresh Debian root and used there"
    # Without root or sudo it is unpacked into a throwaway prefix instead.
    tests/package/install_test.sh
    install_tests=1
else
    echo "== the Debian package: skipped, there is no apt-get here"
fi

# The Windows zip needs Debian's cross compiler and freeglut 3's source
# (Debian 12 and Ubuntu 24.04 on), and Wine 10 a Debian 13 root.
windows_tests=0
if command -v apt-get >/dev/null && [ "$WINDOWS_ZIP" = yes ]; then
    echo "== Windows: the zip, its unit tests and orbilux.exe under Wine 10 in a fresh Debian 13 root"
    tests/wine/wine_test.sh | tee -a "$summary"
    windows_tests=1
else
    echo "== Windows: skipped, it is made on Debian 12 or later or Ubuntu 24.04 or later"
fi

# The page needs Emscripten 3.1 (Debian 12 and Ubuntu 24.04 on) and the
# browsers from Debian's packages.
browser_tests=0
if command -v apt-get >/dev/null && [ "$WEB_BUILD" = yes ]; then
    echo "== browser: the page in Chromium, Firefox ESR and WebKitGTK against the native program, the model library's unit tests under Node.js"
    tests/browser/browser_test.sh | tee "$browser_log"
    browser_tests="$(sed -n 's/^browser stage: \([0-9]*\) passed, 0 failed$/\1/p' "$browser_log")"
else
    echo "== browser: skipped, the page is made on Debian 12 or later or Ubuntu 24.04 or later"
fi

# One closing line over every stage: the tests of the three ctest runs and
# of the one under Wine, the two fuzz targets, the install test, the
# Windows test and the browser stage's checks.
tests="$(awk '/tests passed, 0 tests failed out of/ { n += $NF } END { print n + 0 }' "$summary")"
echo "all stages: $((tests + ${#fuzz_targets[@]} + install_tests + windows_tests + browser_tests)) passed, 0 failed"
