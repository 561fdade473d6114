# shellcheck shell=bash
# The bench's build tree, build-bench/, for bench/run.sh and bench/digests.sh;
# sourced. With an earlier revision, that revision's model library is built
# beside this one from its own sources in build-bench/baseline-src.

# checkout_baseline REV: REV's sources into build-bench/baseline-src, and
# the configure options that build its library in baseline_options. False,
# with one line, when REV names no commit.
checkout_baseline() {
    local rev="$1" commit
    commit="$(git rev-parse --verify --quiet --short "$rev^{commit}")" || {
        echo "bench: $rev names no commit" >&2
        return 1
    }
    rm -rf build-bench/baseline-src
    mkdir -p build-bench/baseline-src
    # Stamped now (-m), not with the commit's time: the objects of another
    # revision built there before are then older, and are rebuilt.
    git archive "$commit" | tar -x -m -C build-bench/baseline-src
    baseline_options=(-DORBILUX_BASELINE_DIR="$PWD/build-bench/baseline-src" -DORBILUX_BASELINE_LABEL="$rev $commit")
}

# Without checkout_baseline: no earlier library (one configured before is
# taken out again).
baseline_options=(-DORBILUX_BASELINE_DIR= -DORBILUX_BASELINE_LABEL=)

# configure_bench [CMAKE_OPTION...]: build-bench/ in Release with the
# benchmarks and baseline_options; prints configure's output.
configure_bench() {
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBILUX_BENCH=ON -DORBILUX_TESTS=OFF \
        "${baseline_options[@]}" "$@"
}
