#!/usr/bin/env bash
# The browser build's bench: builds build-web/orbilux-web/ with
# scripts/package-web.sh, installs puppeteer-core (pinned by package.json and
# package-lock.json beside this script) into build-web/bench, serves the
# folder from 127.0.0.1 and drives Debian's headless Chromium with software
# WebGL through it: the start against a plain one-triangle WebGL page, what
# the page fetches, and the drag's motion-to-frame times for each sample
# model; where Firefox ESR and Xvfb are installed, its start too. Prints the report and
# keeps it in build-web/bench-report.md. The bench never fails on a figure.
#
#   ./bench/web/run.sh [--runs N] [--part-runs N] [--drag-seconds S] [--pace MS] [--no-firefox]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh
install_missing_packages chromium
if ! command -v npm >/dev/null; then
    install_missing_packages npm
fi

scripts/package-web.sh >/dev/null
node_dir=build-web/bench
mkdir -p "$node_dir"
cp bench/web/package.json bench/web/package-lock.json "$node_dir/"
(cd "$node_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)

# The commit measured, and whether what the folder is built from differs
# from it.
commit="$(git rev-parse --short HEAD)"
if ! git diff --quiet HEAD -- . ':!docs' ':!bench' ':!tests' ':!README.md'; then
    commit="$commit with uncommitted changes"
fi
NODE_PATH="$PWD/$node_dir/node_modules" node bench/web/bench.js --folder build-web/orbilux-web \
    --output build-web/bench-report.md --commit "$commit" "$@"
