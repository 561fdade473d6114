#!/usr/bin/env bash
# The end-to-end tests on a busy machine, as CI and students' machines can
# be: installs what is missing (as test.sh does, and stress-ng), builds
# Orbilux with its tests in build/, then runs every end-to-end test while
# stress-ng keeps three CPU workers busy for each processor this process may
# use. Any arguments go to ctest (-R LongSession, for instance). Ends with
# ctest's status and one closing line. Not part of CI: for its few minutes it
# loads the whole machine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_requirements build test
if command -v apt-get >/dev/null; then
    install_missing_packages stress-ng
elif ! command -v stress-ng >/dev/null; then
    echo "Missing: stress-ng (on Fedora: sudo dnf install stress-ng)" >&2
    exit 1
fi
processors="$(nproc)"
workers=$((3 * processors))

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$processors"

stress_pid="" sampler_pid="" log="" samples=""
# Stops what this script started, however it ends.
clean_up() {
    set +e  # a process already gone must not cut the rest short
    [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null
    [ -n "$stress_pid" ] && kill -TERM "$stress_pid" 2>/dev/null && wait "$stress_pid" 2>/dev/null
    rm -f "$log" "$samples"
    return 0
}
trap clean_up EXIT
stress-ng --cpu "$workers" --quiet &
stress_pid=$!
# The tests start once every worker runs.
for _ in $(seq 300); do
    [ "$(pgrep -c -P "$stress_pid" || true)" -ge "$workers" ] && break
    kill -0 "$stress_pid" 2>/dev/null || { echo "under-load: stress-ng did not start" >&2; exit 1; }
    sleep 0.1
done
[ "$(pgrep -c -P "$stress_pid" || true)" -ge "$workers" ] || { echo "under-load: stress-ng started too few workers" >&2; exit 1; }

echo "== the end-to-end tests, $workers CPU workers busy on $processors processors"
log="$(mktemp)"
samples="$(mktemp)"
# The machine's runnable tasks, sampled twice a second while the tests run.
(while :; do awk '$1 == "procs_running" { print $2 }' /proc/stat; sleep 0.5; done) >"$samples" &
sampler_pid=$!
status=0
start=$SECONDS
(cd build && ctest --output-on-failure --no-tests=error -j"$processors" -L e2e "$@") | tee "$log" || status=$?
kill "$sampler_pid" 2>/dev/null || true
sampler_pid=""
runnable="$(awk '{ n++; sum += $1 } END { if (n) printf "%.0f", sum / n; else print "?" }' "$samples")"
closing="$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n1 || true)"
echo "under load ($workers CPU workers on $processors processors, $runnable tasks runnable on average," \
    "$((SECONDS - start)) s): ${closing:-ctest gave no result}"
exit "$status"
