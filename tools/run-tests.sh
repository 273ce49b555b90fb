#!/usr/bin/env bash
# Installs what is missing, builds, checks the formatting and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
tools/build.sh -DTAVOLEN_GUI=ON -DTAVOLEN_TESTS=ON
tools/check-format.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
