#!/usr/bin/env bash
# The whole `tavolen calc --json` process on large molecules, side by side in paired rounds with
# numpy.linalg.eigh alone on the same matrix and with bench/calc_numpy.py, which computes the
# same JSON fields in NumPy: medians of the rounds, their ratios, and the peak resident size, also
# in N x N matrices of doubles (8 N^2 bytes) above the program's own size.
#   bench/large_calc.sh [BUILD_DIR] [ROUNDS] [N...]
# BUILD_DIR (default build-bench) is configured with the benchmarks when new; ROUNDS (default 5) paired
# rounds; N (default 500 1000 2000 4000). The molecules are the flakes and polyacenes of
# bench/make_large_inputs.py, as classic files and as molfiles. Debian's /usr/bin/python3 runs
# NumPy (python3-numpy) and RDKit (python3-rdkit).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
sizes=${*:-500 1000 2000 4000}
python=/usr/bin/python3

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVOLEN_BENCHMARKS=ON -DTAVOLEN_TESTS=OFF \
    -DTAVOLEN_GUI=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target tavolen tavolen-calc tavolen_bench_json >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2086
$python bench/make_large_inputs.py "$work" $sizes

run() { # elapsed seconds (to the nanosecond: time's own are hundredths) and peak KiB
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/kib" "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l) $(tail -n 1 "$work/kib")"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

$python bench/eigh_numpy.py "$work/flake-${sizes%% *}.dat" --repeat 1 | sed -n 1p
# The program's own resident size on the large path (its libraries, OpenBLAS and its threads'
# buffers), from a molecule of 62 atoms: the peak above it is the calculation's.
mkdir -p "$work/base"
$python bench/make_large_inputs.py "$work/base" 62 >/dev/null
read -r _ base_kib < <(run "$build/tavolen" calc --json "$work/base/out.json" "$work/base/flake-62.dat")
echo "the program's own resident size on the large path: $((base_kib / 1024)) MB"
printf '%-15s %5s %8s %8s %8s %8s %7s %7s %7s %6s %6s\n' molecule N eigh calc.dat calc.mol numpy \
  dat/eigh mol/eigh numpy/dat "peak" "N^2"
for n in $sizes; do
  for kind in flake polyacene; do
    dat="$work/$kind-$n.dat"
    mol="$work/$kind-$n.mol"
    atoms=$(sed -n 2p "$dat")
    : >"$work/eigh" && : >"$work/dat" && : >"$work/mol" && : >"$work/numpy" && : >"$work/peak"
    for _ in $(seq "$rounds"); do
      $python bench/eigh_numpy.py "$dat" --repeat 1 | tail -n 1 |
        sed 's/.*eigh \([0-9.]*\) ms/\1/' | awk '{print $1 / 1000}' >>"$work/eigh"
      rm -f "$work/out.json"  # an old output's blocks are freed outside the timing
      read -r seconds kib < <(run "$build/tavolen" calc --json "$work/out.json" "$dat")
      echo "$seconds" >>"$work/dat"
      echo "$kib" >>"$work/peak"
      rm -f "$work/out.json"
      read -r seconds _ < <(run "$build/tavolen" calc --json "$work/out.json" "$mol")
      echo "$seconds" >>"$work/mol"
      rm -f "$work/numpy.json"
      read -r seconds _ < <(run $python bench/calc_numpy.py "$dat" "$work/numpy.json")
      echo "$seconds" >>"$work/numpy"
    done
    eigh=$(median <"$work/eigh")
    d=$(median <"$work/dat")
    m=$(median <"$work/mol")
    p=$(median <"$work/numpy")
    peak=$(median <"$work/peak")
    printf '%-15s %5d %8.3f %8.3f %8.3f %8.3f %7.2f %7.2f %7.2f %5.0fM %6.2f\n' "$kind" "$atoms" \
      "$eigh" "$d" "$m" "$p" "$(echo "$d / $eigh" | bc -l)" "$(echo "$m / $eigh" | bc -l)" \
      "$(echo "$p / $d" | bc -l)" "$(echo "$peak / 1024" | bc -l)" \
      "$(echo "($peak - $base_kib) * 1024 / (8 * $atoms * $atoms)" | bc -l)"
  done
done
echo "targets: dat/eigh and mol/eigh at most 1.3, numpy/dat at least 5, peak within 4 N^2 plus the"
echo "program's own size; seconds are medians of $rounds paired rounds; peak of the .dat run, and"
echo "in N x N matrices of doubles above the program's own size"
echo "== the JSON writer on every N x N array of an N = 2000 result"
"$build/bench/tavolen_bench_json" --inputs="$work" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'median|^BM|bytes'
