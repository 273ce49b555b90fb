#!/usr/bin/env bash
# Installs what is missing, builds, and runs a batch calculation on one bundled molecule.
set -euo pipefail
cd "$(dirname "$0")/.."
molecule=${1:-benzene}
tools/install-deps.sh
tools/build.sh -DTAVOLEN_TESTS=OFF
build/tavolen --batch "examples/$molecule.dat" "$molecule.out"
echo "--- report written to $molecule.out ---"
tr -d '\r' < "$molecule.out"
