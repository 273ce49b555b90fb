#!/usr/bin/env bash
# Takes docs/screenshot.png: the desktop program run on benzene with the eigenvector test switched
# on, under a virtual X display (Xvfb), with the file dialog and the text window side by side; and
# docs/results.png, the results window of that run.
# Builds into build/ (or $BUILD_DIR) first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir tools/build.sh -DTAVOLEN_GUI=ON

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The last line holding a lone 0 is the test flag.
sed 's/^0$/1/' examples/benzene.dat >"$work/benceno.dat"

mkdir -p docs
xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -dpi 96" \
  env QT_QPA_PLATFORM=xcb "$build_dir/tavolen-screenshot" "$work/benceno.dat" docs/screenshot.png \
  docs/results.png
echo "docs/screenshot.png docs/results.png"
