#!/usr/bin/env bash
# A printable copy of the lesson guide: docs/lessons.md with its pictures as
# one self-contained HTML page, build/lessons.html, that prints on A4 and
# Letter alike (made with pandoc, installed if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_missing_packages pandoc
mkdir -p build
pandoc docs/lessons.md --from gfm --to html5 --standalone --self-contained --section-divs \
       --resource-path=docs --css=docs/handout.css \
       --metadata pagetitle="Lessons with Orbilux" --output build/lessons.html
echo "wrote build/lessons.html"
