#!/usr/bin/env bash
# Compares what the model library makes of every input with what the library
# of an earlier revision makes of it: the exit status, both output streams
# and the model after reading and after preparing, as digests, on 1, 2 and 4
# threads and on all cores. Inputs: the test fixtures, the fuzz seeds, the
# sample models and the bench's generated tori.
#
#   ./bench/digests.sh REV [--keep]
#
# --keep: the digests stay in build-bench/digests/, one file per library and
# thread count (base-1, current-1, ..., 0 for all cores), with the
# differences beside them (diff-1, ...); without it they go with the run.
#
# Prints the inputs whose digests differ and ends with status 1 when any do.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: bench/digests.sh REV [--keep]"
rev=""
keep=0
for argument in "$@"; do
    case "$argument" in
        --keep) keep=1 ;;
        -*) echo "digests: unknown option $argument; $usage" >&2; exit 2 ;;
        *) [ -z "$rev" ] || { echo "digests: one revision only; $usage" >&2; exit 2; }
           rev="$argument" ;;
    esac
done
[ -n "$rev" ] || { echo "$usage" >&2; exit 2; }
. scripts/packages.sh
. bench/baseline.sh
install_missing_packages "${BUILD_PACKAGES[@]}"
checkout_baseline "$rev"
configure_bench >/dev/null
cmake --build build-bench -j"$(nproc)" --target orbilux_digest orbilux_digest_base >/dev/null
data=build-bench/bench/data
mkdir -p "$data"
mapfile -t generated < <(build-bench/bench/orbilux_digest --generate "$data")
mapfile -t files < <(find tests/fixtures data -name '*.obj' | LC_ALL=C sort)
mapfile -t seeds < <(find fuzz/corpus -type f | LC_ALL=C sort)
if [ "$keep" -eq 1 ]; then
    out=build-bench/digests
    rm -rf "$out"
    mkdir -p "$out"
else
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
fi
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
[ "$keep" -eq 0 ] || echo "digests: kept in $out"
exit "$status"
