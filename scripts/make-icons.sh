#!/usr/bin/env bash
# Menu icons from the program's own picture of the porsche
# (docs/models/porsche.png, written by scripts/render-models.sh): the model
# cut out of the view with a narrow margin of its background, on a square
# with rounded corners, at the hicolor theme's sizes, into
# packaging/icons/hicolor/SIZE/apps/orbilux.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages imagemagick
source=docs/models/porsche.png
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The model's bounding box, grown to a square with a margin of a tenth.
box="$(convert "$source" -fuzz 2% -trim -format '%w %h' info:)"
read -r width height <<<"$box"
side=$(( (width > height ? width : height) * 11 / 10 ))
convert "$source" -fuzz 2% -trim +repage -background 'rgb(51,51,51)' -gravity center \
    -extent "${side}x${side}" -filter Lanczos -resize 256x256 "$tmp/square.png"
convert -size 256x256 xc:none -fill white -draw 'roundrectangle 0,0,255,255,36,36' "$tmp/mask.png"
convert "$tmp/square.png" "$tmp/mask.png" -alpha set -compose DstIn -composite "$tmp/icon.png"
for size in 256 128 64 48 32 24 16; do
    out="packaging/icons/hicolor/${size}x${size}/apps/orbilux.png"
    mkdir -p "$(dirname "$out")"
    convert "$tmp/icon.png" -filter Lanczos -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time "$out"
    echo "wrote $out"
done
