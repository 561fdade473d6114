#!/usr/bin/env bash
# Installs what is missing (or, without apt-get, says what is), builds Orbilux
# and starts it from the project root.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_requirements build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILUX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target orbilux
exec ./build/orbilux "$@"
