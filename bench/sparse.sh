#!/usr/bin/env bash
# The sparse path's figures in one run, with the ratios they are judged by: the frontier window of
# disordered graphene patches (site energies within +-0.15) from 10^4 to 10^6 atoms (time, peak
# memory, where the time went) beside SciPy's shift-invert eigsh with the same shift at 10^5 and
# 10^6; the clean flakes with large zero-mode bands and a long polyphenylene chain, each beside a
# disordered patch of as many atoms; the memory bandwidth (a triad); and the density of states by
# the kernel polynomial method at 10^6 atoms beside the time that bandwidth puts on its traffic and
# beside the same moments in NumPy. Usage: bench/sparse.sh [BUILD_DIR] (the build must have
# -DTAVOLEN_BENCHMARKS=ON). Prints figures; takes some minutes.
set -euo pipefail
build=${1:-build}
bench="$build/bench/tavolen_bench_sparse"
here=$(dirname "$0")
python=${PYTHON:-/usr/bin/python3}  # the system interpreter, which python3-scipy is installed for
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
have_scipy() { "$python" -c 'import scipy' 2>/dev/null; }
seconds_of() { head -n 1 <<<"$1" | sed -E 's/.* ([0-9.]+) s  peak.*/\1/'; }
window_of() { head -n 1 <<<"$1" | sed -E 's/.*window ([0-9.]+) s.*/\1/'; }
shift_of() {
  head -n 1 <<<"$1" | sed -E 's/.*HOMO x=([-0-9.e]+)  LUMO x=([-0-9.e]+).*/\1 \2/' |
    awk '{ printf "%.9g", ($1 + $2) / 2 }'
}

echo "== frontier window (K = 10, disorder +-0.15)"
declare -A window
for atoms in 10000 100000 1000000; do
  line=$("$bench" frontier "$atoms")
  echo "$line"
  window[$atoms]=$(window_of "$line")
  if [ "$atoms" -ge 100000 ]; then
    if have_scipy; then
      "$bench" write "$atoms" "$work/patch.mtx"
      scipy_line=$(timeout 1800 "$python" "$here/sparse_scipy.py" eigsh "$work/patch.mtx" \
                   "$(shift_of "$line")" 10 || echo "scipy eigsh did not finish")
      echo "$scipy_line"
      if grep -q "peak" <<<"$scipy_line"; then
        awk -v a="${window[$atoms]}" -v b="$(seconds_of "$scipy_line")" -v n="$atoms" \
          'BEGIN { printf "window / SciPy eigsh at %d atoms: %.3f\n", n, a / b }'
      fi
    else
      echo "SciPy not installed (python3-scipy): no comparison"
    fi
  fi
done
awk -v t1="${window[100000]}" -v t2="${window[1000000]}" \
  'BEGIN { printf "frontier cost exponent from 10^5 to 10^6: %.2f\n", log(t2 / t1) / log(10) }'

echo "== zero-mode bands and a long chain, each beside a disordered patch of as many atoms"
"$bench" flake triangle:99
"$bench" flake hexagon:58
"$bench" chain 12000

echo "== memory bandwidth and the kernel polynomial method (M = 1024, R = 4)"
"$bench" triad
line=$("$bench" kpm 1000000 1024 4)
echo "$line"
if have_scipy; then
  "$bench" write 1000000 "$work/large.mtx"
  numpy_line=$("$python" "$here/sparse_scipy.py" kpm "$work/large.mtx" 1024 4)
  echo "$numpy_line"
  ours=$(head -n 1 <<<"$line" | sed -E 's/.*moments ([0-9.]+) s.*/\1/')
  awk -v a="$ours" -v b="$(seconds_of "$numpy_line")" \
    'BEGIN { printf "kpm / NumPy at 10^6 atoms: %.3f\n", a / b }'
fi
