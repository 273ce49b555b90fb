#!/usr/bin/env bash
# The band structure's figures: a cell of 1,000 atoms (a zigzag graphene ribbon) on 200 k points,
# tavolen calc --bands beside a NumPy loop of eigvalsh on the same Bloch matrices, and the same
# on one thread (-j 1 against OPENBLAS_NUM_THREADS=1). Usage: bench/bands.sh [BUILD_DIR]. Prints
# figures; takes a few minutes on a quiet machine. SAMPLE (environment) times NumPy's loop on
# that many of the points only, scaled to all of them.
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
python=${PYTHON:-/usr/bin/python3}  # the system interpreter, which python3-numpy is installed for
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== every core ($(nproc))"
"$python" "$here/bands_numpy.py" "$build/tavolen" "$work" 1000 200 "${SAMPLE:-200}"
echo "== one thread"
OPENBLAS_NUM_THREADS=1 "$python" "$here/bands_numpy.py" "$build/tavolen" "$work" 1000 200 \
  "${SAMPLE:-200}" -j 1
