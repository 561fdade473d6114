#!/usr/bin/env bash
# Pictures of the seven sample models as the program shows them: builds
# Orbilux, runs it under a private Xvfb, chooses each model from the real
# model menu and writes the screen view to docs/models/NAME.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" imagemagick
cmake -S . -B build -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target orbilux render-models >/dev/null
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
./build/render-models "$tmp" >/dev/null
mkdir -p docs/models
for ppm in "$tmp"/*.ppm; do
    name="$(basename "$ppm" .ppm)"
    convert "$ppm" -strip "docs/models/$name.png"
    echo "wrote docs/models/$name.png"
done
