#!/usr/bin/env bash
# Pictures and matrices of the lesson guide (docs/lessons.md) as the program
# makes them: builds Orbilux, runs it under a private Xvfb, sets each exercise
# of docs/lessons/exercises.tsv through real drags and keys and writes the
# window's picture to docs/lessons/NAME.png; then rewrites the guide's matrix
# blocks with the matrices the program's own code builds. Pictures of
# exercises no longer in the table are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build -DORBILUX_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target orbilux render-lessons >/dev/null
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
./build/render-lessons docs/lessons/exercises.tsv docs/lessons.md "$tmp" >/dev/null
rm -f docs/lessons/*.png
for png in "$tmp"/*.png; do
    cp "$png" docs/lessons/
    echo "wrote docs/lessons/$(basename "$png")"
done
cp "$tmp/lessons.md" docs/lessons.md
echo "wrote the matrices of docs/lessons.md"
