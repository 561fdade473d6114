#!/usr/bin/env bash
# The lessons to print: builds the guide's pages (build/handouts/: the guide,
# worksheet.html and answer-key.html, with their pictures, the pages that
# are installed too) and prints the worksheet and the answer key to PDF on
# A4 and on Letter with WeasyPrint (installed if missing), as
# build/handouts/worksheet-a4.pdf, worksheet-letter.pdf, answer-key-a4.pdf
# and answer-key-letter.pdf. The HTML pages print on either size from a
# browser as well.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_requirements build print
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target orbilux_handouts_pages >/dev/null
out=build/handouts
page_css="$(mktemp)"
trap 'rm -f "$page_css"' EXIT
for paper in A4 Letter; do
    echo "@page { size: $paper }" >"$page_css"
    suffix="$(echo "$paper" | tr A-Z a-z)"
    for handout in worksheet answer-key; do
        weasyprint -s "$page_css" "$out/$handout.html" "$out/$handout-$suffix.pdf"
        echo "wrote $out/$handout-$suffix.pdf"
    done
done
echo "the pages: $out/lessons.html, $out/worksheet.html and $out/answer-key.html"
