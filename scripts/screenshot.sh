#!/usr/bin/env bash
# Writes docs/screenshot.png: Orbilux as it starts, on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/private-x.sh
install_missing_packages "${BUILD_PACKAGES[@]}" xvfb imagemagick
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" --target orbilux >/dev/null
private_x_start
program=""
trap '[ -z "$program" ] || kill "$program" 2>/dev/null; private_x_stop' EXIT
./build/orbilux &
program=$!
sleep "${1:-3}"
mkdir -p docs
import -window root -crop 587x587+50+50 +repage docs/screenshot.png
echo "wrote docs/screenshot.png"
