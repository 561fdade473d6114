#!/usr/bin/env bash
# Installs what is missing (with the two packaged OBJ readers to compare
# against), builds the benchmarks in Release and runs them. The report is
# printed and kept in build-bench/bench/bench-report.md; generated inputs
# (about 145 MB, 610 MB with --large) stay in build-bench/bench/data. The
# redraw runs on DISPLAY, or on a private Xvfb (scripts/private-x.sh) when
# none is set.
#
#   ./bench/run.sh [--baseline REV] [--peers DIR] [orbilux_bench options: --runs N, --no-draw, --large, ...]
#
# --baseline REV: the model library of git revision REV (main, a tag, a
# commit) is built from its own sources in build-bench/baseline-src and timed
# beside this one on one thread, over the sample models and generated files.
#
# --peers DIR (or ORBILUX_BENCH_PEERS=DIR in the environment): a folder
# holding fast_obj.h and rapidobj.hpp, the single headers of two more OBJ
# readers, compiled in and compared against. Without it their rows are left
# out.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. bench/baseline.sh
install_missing_packages "${BUILD_PACKAGES[@]}" xvfb xauth libtinyobjloader-dev libassimp-dev
peers="${ORBILUX_BENCH_PEERS:-}"
while [ $# -ge 2 ]; do
    case "$1" in
    --baseline)
        checkout_baseline "$2"
        shift 2
        ;;
    --peers)
        peers="$2"
        shift 2
        ;;
    *)
        break
        ;;
    esac
done
if [ -n "$peers" ]; then
    peers="$(cd "$peers" && pwd)"
fi
# Only the bench's own lines of the configure output: which readers are in.
configured="$(configure_bench -DORBILUX_BENCH_PEERS="$peers")"
grep 'bench:' <<<"$configured" || true
cmake --build build-bench -j"$(nproc)" --target orbilux_bench orbilux_peak
scripts/private-x.sh --keep-display --screen 640x480x24 -- \
    ./build-bench/bench/orbilux_bench --output build-bench/bench/bench-report.md "$@"
