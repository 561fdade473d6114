#!/bin/sh
# Pictures of the seven sample models as the program shows them: builds
# Orbilux, runs it under a private Xvfb, chooses each model from the real
# model menu and writes the screen view to docs/models/NAME.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target orbilux render-models >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
./build/render-models "$tmp" >/dev/null
mkdir -p docs/models
for ppm in "$tmp"/*.ppm; do
    name=$(basename "$ppm" .ppm)
    convert "$ppm" -strip "docs/models/$name.png"
    echo "docs/models/$name.png"
done
