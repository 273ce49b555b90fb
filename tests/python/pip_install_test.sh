#!/usr/bin/env bash
# `python3 -m build --no-isolation` and `pip install --no-build-isolation .` of a copy of the
# source, in a fresh virtual environment that sees Debian's NumPy, RDKit and pandas, then a
# notebook's steps with the installed module: nothing of the build tree is on its path.
#   pip_install_test.sh SOURCE_DIR TAVOLEN_CALC [PYTHON]
set -euo pipefail
source_dir=$1
calc=$2
python=${3:-/usr/bin/python3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/src"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./web/node_modules -cf - . |
  tar -C "$scratch/src" -xf -
"$python" -m venv --system-site-packages "$scratch/venv"
cd "$scratch/src"
# As many compilers as the test holds processors (PROCESSORS in CTest).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
# The wheel first; the install then finds CMake's tree of the same build up to date.
"$scratch/venv/bin/python" -m build --no-isolation --wheel --outdir "$scratch/dist" >"$scratch/build.log" 2>&1 ||
  { tail -40 "$scratch/build.log"; exit 1; }
wheels=("$scratch"/dist/tavolen-*.whl)
[ -f "${wheels[0]}" ] || { echo "python3 -m build made no wheel" >&2; exit 1; }
"$scratch/venv/bin/pip" install --no-build-isolation --no-index . >"$scratch/pip.log" 2>&1 ||
  { tail -40 "$scratch/pip.log"; exit 1; }
cd "$scratch"
env -u PYTHONPATH TAVOLEN_CALC="$calc" "$scratch/venv/bin/python" \
  "$source_dir/tests/python/notebook_steps.py"
