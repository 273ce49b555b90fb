#!/usr/bin/env bash
# Configures and builds the program and its tests in build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTAVOLEN_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
