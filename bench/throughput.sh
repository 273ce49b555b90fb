#!/usr/bin/env bash
# tavolen calc's throughput on one thread and on every core, beside RDKit's own SMILES parsing:
# RDKit's NCI sample (first_5K.smi of python3-rdkit's data, 4,999 molecules, about a third of
# them refused) repeated to 100,000 lines, only its refused molecules repeated likewise, and
# 100,000 generated aromatics (bench/make_smiles.py). For each: the wall time and the CPU time
# at -j 1 and -j N, the speed-up, and the CPU time over wall time x threads (1.0: no time lost to
# waiting or spinning). The load average is printed first: other work on the machine takes from
# the -j N figures. Last, the sample's molecules timed one by one (bench/molecule_costs.cpp, when
# built with -DTAVOLEN_BENCHMARKS=ON): how much of the time its costliest molecules take, which
# bounds how evenly the threads share the work.
#   bench/throughput.sh [BUILD_DIR] [THREADS] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
threads=${2:-$(nproc)}
lines=${3:-100000}
program=$build/tavolen-calc
nci=/usr/share/RDKit/Data/NCI/first_5K.smi
[[ -x $program ]] || { echo "no $program: build first (tools/build.sh)" >&2; exit 1; }
[[ -r $nci ]] || { echo "no $nci: install python3-rdkit's data (rdkit-data)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repeat() { # repeat FILE: its lines over and over, LINES of them
  awk -v n="$lines" '{ line[NR] = $0 } END { for (i = 0; i < n; ++i) print line[i % NR + 1] }' "$1"
}
repeat "$nci" >"$work/nci.smi"
# The refused molecules of the sample, found by a run of its own.
"$program" calc "$nci" --csv "$work/sample.csv" -q -j "$threads" 2>/dev/null || true
/usr/bin/python3 - "$work/sample.csv" "$nci" >"$work/refused-once.smi" <<'PY'
import csv, sys
rows = csv.DictReader(open(sys.argv[1], newline=""))
lines = open(sys.argv[2]).read().splitlines()
for row in rows:
    if row["status"] == "refused":
        print(lines[int(row["record"]) - 1])
PY
repeat "$work/refused-once.smi" >"$work/refused.smi"
/usr/bin/python3 bench/make_smiles.py "$work/generated.smi" "$lines" >/dev/null

# Best of three (wall, cpu) for `tavolen calc FILE -j J --jsonl /dev/null`.
measure() {
  local file=$1 j=$2 best_wall= best_cpu= wall user system cpu
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/time" -f "%e %U %S" "$program" calc "$file" -j "$j" -q \
      --jsonl /dev/null 2>/dev/null || true
    read -r wall user system < <(tail -n 1 "$work/time")
    cpu=$(echo "$user + $system" | bc -l)
    if [[ -z $best_wall ]] || (($(echo "$wall < $best_wall" | bc -l))); then
      best_wall=$wall best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu"
}

echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg); $(nproc) cores; -j $threads"
printf '%-22s %9s %9s %9s %9s %8s %8s\n' input "wall -j1" "cpu -j1" "wall -jN" "cpu -jN" \
  speed-up cpu/wall
for name in nci refused generated; do
  file=$work/$name.smi
  read -r wall1 cpu1 <<<"$(measure "$file" 1)"
  read -r walln cpun <<<"$(measure "$file" "$threads")"
  printf '%-22s %9.2f %9.2f %9.2f %9.2f %7.2fx %8.2f\n' "$name ($(wc -l <"$file"))" \
    "$wall1" "$cpu1" "$walln" "$cpun" "$(echo "$wall1 / $walln" | bc -l)" \
    "$(echo "$cpun / ($walln * $threads)" | bc -l)"
done
costs=$build/bench/tavolen_bench_molecule_costs
if [[ -x $costs ]]; then
  echo "the sample's molecules one by one, on one thread:"
  "$costs" "$nci" 5
fi
