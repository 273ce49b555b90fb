#!/usr/bin/env bash
# The sparse path's figures: the frontier window of disordered graphene patches from 10^4 to
# 10^6 atoms (time and peak memory, with the cost exponent, and where the time went: the ordering,
# the factorizations, the solves), SciPy's shift-invert eigsh beside it
# at 10^5 with the same shift, and the density of states by the kernel polynomial method up to
# 10^7 atoms beside the same moments in NumPy. Usage: bench/sparse.sh [BUILD_DIR] (the build must
# have -DTAVOLEN_BENCHMARKS=ON). Prints figures; takes some minutes.
set -euo pipefail
build=${1:-build}
bench="$build/bench/tavolen_bench_sparse"
here=$(dirname "$0")
python=${PYTHON:-/usr/bin/python3}  # the system interpreter, which python3-scipy is installed for
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== frontier window (K = 10, disorder 0.5)"
declare -a sizes times
for atoms in 10000 100000 1000000; do
  line=$("$bench" frontier "$atoms")
  echo "$line"
  sizes+=("$atoms")
  times+=("$(head -n 1 <<<"$line" | sed -E 's/.*window ([0-9.]+) s.*/\1/')")
done
awk -v n1="${sizes[1]}" -v t1="${times[1]}" -v n2="${sizes[2]}" -v t2="${times[2]}" \
  'BEGIN { printf "frontier cost exponent from 10^5 to 10^6: %.2f\n", log(t2 / t1) / log(n2 / n1) }'

echo "== SciPy eigsh shift-invert beside it, 10^5 atoms"
"$bench" write 100000 "$work/patch.mtx"
ours=$("$bench" frontier 100000)
sigma=$(head -n 1 <<<"$ours" | sed -E 's/.*HOMO x=([-0-9.e]+)  LUMO x=([-0-9.e]+).*/\1 \2/' |
        awk '{ printf "%.9g", ($1 + $2) / 2 }')
echo "$ours"
if "$python" -c 'import scipy' 2>/dev/null; then
  "$python" "$here/sparse_scipy.py" eigsh "$work/patch.mtx" "$sigma" 10
else
  echo "SciPy not installed (python3-scipy): no comparison"
fi

echo "== kernel polynomial method (M = 1024)"
for atoms in 100000 1000000 10000000; do
  "$bench" kpm "$atoms"
done
if "$python" -c 'import scipy' 2>/dev/null; then
  "$bench" write 1000000 "$work/large.mtx"
  "$python" "$here/sparse_scipy.py" kpm "$work/large.mtx" 1024 4
fi
