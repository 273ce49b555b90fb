#!/usr/bin/env bash
# The speed ratios of tavolen calc with every analysis on, each against its yardstick, in one
# run, with the load average before and after (other work on the machine takes from every wall
# time, from the -j N figures most):
#   large   calc --json FILE.dat against numpy.linalg.eigh (vectors) on the same matrix, flakes
#           (open shells: zero modes) and polyacenes (closed shells), and the peak resident size
#           of each (eigh's in a fresh Python holding only the matrix);
#   files   calc -j 1 --jsonl on 100,000 SMILES against RDKit's bare SmilesToMol rate on the same
#           lines (bench/smiles_parse.cpp), generated aromatics and RDKit's NCI sample repeated;
#           and -j N against -j 1;
#   classic tavolen --batch on benzene against a static C++ program that only starts and exits.
# Each ratio is the median over paired rounds (the two commands one after the other, their order
# alternating), so that a machine that slows down or speeds up favours neither.
#   bench/ratios.sh [BUILD_DIR] [ROUNDS] [LINES] [N...]
# BUILD_DIR (default build-bench) is configured with the benchmarks when new; ROUNDS (default 5);
# LINES (default 100000); N (default 500 1000 2000 4000). Debian's python3-numpy and
# python3-rdkit (with rdkit-data) run the yardsticks.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
rounds=${2:-5}
lines=${3:-100000}
shift $(($# < 3 ? $# : 3))
sizes=${*:-500 1000 2000 4000}
python=/usr/bin/python3
threads=$(nproc)
nci=/usr/share/RDKit/Data/NCI/first_5K.smi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVOLEN_BENCHMARKS=ON -DTAVOLEN_TESTS=OFF \
    -DTAVOLEN_GUI=OFF >/dev/null
fi
cmake --build "$build" -j "$threads" --target tavolen tavolen-calc tavolen_bench_smiles_parse \
  tavolen_floor_static >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load() { cut -d ' ' -f 1-3 /proc/loadavg; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
seconds() { # the wall time of a command, its output thrown away
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
# paired A_COMMAND... -- B_COMMAND...: the median over the rounds of time(A) / time(B).
paired() {
  local a=() b=() ta tb round
  while [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for round in $(seq "$rounds"); do
    if ((round % 2)); then
      ta=$(seconds "${a[@]}"); tb=$(seconds "${b[@]}")
    else
      tb=$(seconds "${b[@]}"); ta=$(seconds "${a[@]}")
    fi
    echo "$ta / $tb" | bc -l
  done | median
}

echo "load average at the start: $(load); $threads cores; $rounds paired rounds"

echo "== large molecules: calc --json FILE.dat / eigh, and their peak resident sizes"
# shellcheck disable=SC2086
$python bench/make_large_inputs.py "$work" $sizes >/dev/null 2>&1
printf '%-10s %5s %9s %9s %10s %10s %9s\n' molecule N calc/eigh "eigh s" "calc peak" "eigh peak" \
  peak/eigh
eigh_seconds() { $python bench/eigh_numpy.py "$1" --repeat 1 | tail -n 1 | sed 's/.*eigh \([0-9.]*\) ms.*/\1/'; }
for n in $sizes; do
  for kind in flake polyacene; do
    dat="$work/$kind-$n.dat"
    atoms=$(sed -n 2p "$dat")
    # eigh's own time inside its script, paired with the whole calc process.
    : >"$work/ratios"
    : >"$work/eigh"
    for round in $(seq "$rounds"); do
      e=$(eigh_seconds "$dat")
      c=$(seconds "$build/tavolen" calc --json "$work/out.json" "$dat")
      rm -f "$work/out.json"
      echo "$e" >>"$work/eigh"
      echo "$c * 1000 / $e" | bc -l >>"$work/ratios"
    done
    /usr/bin/time -f %M -o "$work/kib" "$build/tavolen" calc --json "$work/out.json" "$dat" \
      >/dev/null 2>&1
    rm -f "$work/out.json"
    calc_peak=$(tail -n 1 "$work/kib")
    eigh_peak=$($python bench/eigh_numpy.py "$dat" --repeat 1 --peak | tail -n 1 |
      sed 's/.*peak \([0-9]*\) KiB/\1/')
    printf '%-10s %5d %9.2f %9.3f %9.0fM %9.0fM %9.2f\n' "$kind" "$atoms" "$(median <"$work/ratios")" \
      "$(echo "$(median <"$work/eigh") / 1000" | bc -l)" "$(echo "$calc_peak / 1024" | bc -l)" \
      "$(echo "$eigh_peak / 1024" | bc -l)" "$(echo "$calc_peak / $eigh_peak" | bc -l)"
  done
done
echo "targets: calc/eigh at most 1.2 from N = 1,000 to 4,000 and 1.5 at 500; peak/eigh at most 1"

echo "== $lines SMILES: calc -j 1 --jsonl against RDKit's SmilesToMol; -j $threads against -j 1"
awk -v n="$lines" '{ line[NR] = $0 } END { for (i = 0; i < n; ++i) print line[i % NR + 1] }' \
  "$nci" >"$work/nci.smi"
$python bench/make_smiles.py "$work/generated.smi" "$lines" >/dev/null
printf '%-10s %14s %12s %12s %10s\n' input "calc -j1 /s" "RDKit /s" "calc/RDKit" "-jN/-j1"
for name in generated nci; do
  file=$work/$name.smi
  parse=("$build/bench/tavolen_bench_smiles_parse" "$file")
  one=("$build/tavolen" calc "$file" -j 1 -q --jsonl /dev/null)
  all=("$build/tavolen" calc "$file" -j "$threads" -q --jsonl /dev/null)
  # The rate ratio is the inverse of the time ratio: RDKit's time over calc's.
  parse_over_calc=$(paired "${parse[@]}" -- "${one[@]}")
  one_over_all=$(paired "${one[@]}" -- "${all[@]}")
  calc_rate=$(echo "$lines / $(seconds "${one[@]}")" | bc -l)
  rdkit_rate=$(echo "$lines / $(seconds "${parse[@]}")" | bc -l)
  printf '%-10s %14.0f %12.0f %12.2f %9.2fx\n' "$name" "$calc_rate" "$rdkit_rate" \
    "$parse_over_calc" "$one_over_all"
done
echo "targets: calc/RDKit at least 0.6 generated and 0.8 NCI; -jN/-j1 at least 10 on a quiet machine"

echo "== the classic batch run of benzene against a static start-and-exit"
classic=("$build/tavolen" --batch examples/benzene.dat "$work/benzene.out")
floor=("$build/bench/tavolen_floor_static")
# Many runs a round: one start takes a fraction of a millisecond.
many() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 || true; done; }
printf 'benzene / floor: %.2f (target at most 1.5)\n' "$(paired many "${classic[@]}" -- many "${floor[@]}")"
echo "load average at the end: $(load)"
