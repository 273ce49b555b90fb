#!/usr/bin/env bash
# Configures and builds the program (and its tests, unless -DTAVOLEN_TESTS=OFF is passed) in
# build/ (or $BUILD_DIR). Warnings stop the build only when TAVOLEN_WERROR=ON is in the
# environment, as continuous integration sets it: a newer compiler's new warning must not break a
# user's first build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTAVOLEN_WERROR="${TAVOLEN_WERROR:-OFF}" \
  "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
