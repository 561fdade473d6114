#!/usr/bin/env bash
# Installs what is missing (or, without apt-get, says what is), builds Orbilux
# and starts it from the project root. Its build folder, build-run/, is its
# own: the test command's build/ is configured with the tests, and neither
# command changes what the other built.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_requirements build
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target orbilux
exec ./build-run/orbilux "$@"
