#!/usr/bin/env bash
# Writes docs/screenshot.png: Orbilux as it starts, on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages "${BUILD_PACKAGES[@]}" xvfb imagemagick
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" --target orbilux >/dev/null
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$number_file")"
./build/orbilux &
program=$!
sleep "${1:-3}"
mkdir -p docs
import -window root -crop 587x587+50+50 +repage docs/screenshot.png
kill "$program"
echo "wrote docs/screenshot.png"
