#!/usr/bin/env bash
# Compares what the model library makes of every input with what the library
# of an earlier revision makes of it: the exit status, both output streams
# and the model after reading and after preparing, as digests, on 1, 2 and 4
# threads and on all cores. Inputs: the test fixtures, the fuzz seeds, the
# sample models and the bench's generated tori.
#
#   ./bench/digests.sh REV [--keep]
#
# Prints the inputs whose digests differ and ends with status 1 when any do.
set -euo pipefail
cd "$(dirname "$0")/.."
rev="${1:?usage: bench/digests.sh REV}"
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}"
rm -rf build-bench/baseline-src
mkdir -p build-bench/baseline-src
# Stamped now (-m), not with the commit's time: the objects of another
# revision built there before are then older, and are rebuilt.
git archive "$rev" | tar -x -m -C build-bench/baseline-src
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBILUX_BENCH=ON -DORBILUX_TESTS=OFF \
      -DORBILUX_BASELINE_DIR="$PWD/build-bench/baseline-src" \
      -DORBILUX_BASELINE_LABEL="$rev $(git rev-parse --short "$rev")" >/dev/null
cmake --build build-bench -j"$(nproc)" --target orbilux_digest orbilux_digest_base >/dev/null
data=build-bench/bench/data
mkdir -p "$data"
mapfile -t generated < <(build-bench/bench/orbilux_digest --generate "$data")
mapfile -t files < <(find tests/fixtures data -name '*.obj' | LC_ALL=C sort)
mapfile -t seeds < <(find fuzz/corpus -type f | LC_ALL=C sort)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
status=0
for threads in 1 2 4 0; do
    for which in base current; do
        program=build-bench/bench/orbilux_digest
        [ "$which" = base ] && program=build-bench/bench/orbilux_digest_base
        {
            "$program" --threads "$threads" "${files[@]}" "${generated[@]}"
            "$program" --threads "$threads" --seeds "$out/seeds" "${seeds[@]}"
        } >"$out/$which-$threads"
        rm -rf "$out/seeds"
    done
    if ! diff "$out/base-$threads" "$out/current-$threads" >"$out/diff-$threads"; then
        echo "== $threads threads (0: all cores): digests differ"
        cat "$out/diff-$threads"
        status=1
    fi
done
n=$(( ${#files[@]} + ${#generated[@]} + ${#seeds[@]} ))
if [ "$status" -eq 0 ]; then
    echo "digests: $n inputs on 1, 2, 4 and all threads, the same as $rev"
fi
exit "$status"
