#!/usr/bin/env bash
# The browser stage of the test command (Debian 12 and later, Ubuntu 24.04
# and later): makes the page's folder with scripts/package-web.sh --tests,
# runs the model library's unit tests built for WebAssembly under Node.js,
# opens the GL layer's pixel page (tests/web_gl) in Chromium and Firefox,
# draws the native program's reference pictures of session.txt on the
# harness's private Xvfb (browser-reference), and runs the page from
# 127.0.0.1 in Debian's headless Chromium, in Firefox ESR and in WebKitGTK
# (those two on an Xvfb of this stage's own), and the one file
# (build-web/orbilux.html) from the file system in Chromium and Firefox,
# each picture against the native one (run.js). One line per check, "ok: ..." or "FAILED: ...", then
# "browser stage: N passed, M failed"; the status is 1 when any failed.
#
# Everything it makes stays in build-web/browser-test/: the native pictures
# (native/), each engine's (chromium/, firefox/, webkit/, with a picture of
# the differences beside one that fails), the drivers from npm (node/,
# installed with npm ci from package-lock.json) and the logs.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh

if [ "$WEB_BUILD" != yes ]; then
    echo "browser stage: skipped, the page is made on Debian 12 or later or Ubuntu 24.04 or later"
    exit 0
fi
ensure_requirements build test
install_missing_packages "${WEB_TEST_PACKAGES[@]}"
# npm comes with Node.js where Node.js is not Debian's own.
command -v npm >/dev/null || install_missing_packages npm
jobs="$(nproc)"
work=build-web/browser-test
mkdir -p "$work"
passed=0
failed=0

# result STATUS WHAT: one line for a check, counted.
result() {
    if [ "$1" -eq 0 ]; then
        echo "ok: $2"
        passed=$((passed + 1))
    else
        echo "FAILED: $2"
        failed=$((failed + 1))
    fi
}
finish() {
    echo "browser stage: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

status=0
scripts/package-web.sh --tests >"$work/package-web.log" 2>&1 || status=$?
result "$status" "scripts/package-web.sh --tests writes build-web/orbilux-web and build-web/orbilux.html (log: $work/package-web.log)"
if [ "$status" -ne 0 ]; then
    tail -n 20 "$work/package-web.log"
    finish
    exit 1
fi
# The one file's size, which package-web.sh (web/page/one_file.js) keeps
# within 1.5 MB, or 1 MB gzipped.
grep -m 1 '^build-web/orbilux.html: ' "$work/package-web.log" || true

status=0
(cd build-web/tests && ctest -L unit --output-on-failure -j"$jobs") >"$work/unit-tests.log" 2>&1 || status=$?
result "$status" "the model library's unit tests under Node.js: $(grep -E 'tests passed|tests failed' \
    "$work/unit-tests.log" | tail -n 1) (log: $work/unit-tests.log)"
[ "$status" -eq 0 ] || tail -n 40 "$work/unit-tests.log"


# The native pictures, from the build tree the test command builds.
status=0
{
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=ON >/dev/null &&
        cmake --build build -j"$jobs" --target browser-reference >/dev/null &&
        rm -rf "$work/native" && mkdir -p "$work/native" &&
        build/browser-reference tests/browser/session.txt "$work/native" >/dev/null
} >"$work/native.log" 2>&1 || status=$?
result "$status" "the native program's pictures of tests/browser/session.txt in $work/native (log: $work/native.log)"
if [ "$status" -ne 0 ]; then
    tail -n 20 "$work/native.log"
    finish
    exit 1
fi

# The drivers, installed again only when the lock file has changed.
deps="$work/node"
if ! cmp -s tests/browser/package-lock.json "$deps/package-lock.json" || [ ! -d "$deps/node_modules" ]; then
    rm -rf "$deps"
    mkdir -p "$deps"
    cp tests/browser/package.json tests/browser/package-lock.json "$deps/"
    (cd "$deps" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >"$work/npm.log" 2>&1 || {
        cat "$work/npm.log"
        result 1 "npm ci installs the drivers of tests/browser/package-lock.json"
        finish
        exit 1
    }
fi

# Firefox has WebGL only with an X server, and WebKit's browser is a window:
# an Xvfb of this stage's own, on a display nobody uses.
. scripts/private-x.sh
trap private_x_stop EXIT
if ! private_x_start 2>"$work/xvfb.log"; then
    cat "$work/xvfb.log"
    result 1 "Xvfb starts for Firefox and WebKit"
    finish
    exit 1
fi

export NODE_PATH="$PWD/$deps/node_modules"
status=0
node tests/web_gl/run_pixels.js build-web/tests/tests/web_gl/pixels "$work/pixels" chromium firefox \
    >"$work/pixels.log" 2>&1 || status=$?
grep -E '^(ok|FAILED): ' "$work/pixels.log" >"$work/pixels-results.log" || true
while IFS= read -r line; do
    case "$line" in
        ok:*) result 0 "${line#ok: }" ;;
        *) result 1 "${line#FAILED: } (log: $work/pixels.log)" ;;
    esac
done <"$work/pixels-results.log"
if [ "$status" -ne 0 ]; then
    grep -q '^FAILED: ' "$work/pixels.log" || result 1 "run_pixels.js ends with status 0 (log: $work/pixels.log)"
    grep -vE '^(ok|FAILED): ' "$work/pixels.log" | grep -vE ': (ok|passed)\b' | tail -n 20
fi

status=0
node tests/browser/run.js build-web/orbilux-web build-web/orbilux.html "$work/native" "$work" chromium firefox webkit |
    tee "$work/run.log" || status=$?
passed=$((passed + $(grep -c '^ok: ' "$work/run.log" || true)))
failed=$((failed + $(grep -c '^FAILED: ' "$work/run.log" || true)))
# A run that ended without a failed check of its own still fails the stage.
[ "$status" -eq 0 ] || grep -q '^FAILED: ' "$work/run.log" || result 1 "run.js ends with status 0 (status $status)"
finish
