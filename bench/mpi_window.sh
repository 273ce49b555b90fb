#!/usr/bin/env bash
# The frontier window of a 10^6-atom disordered graphene patch with its factorizations and solves
# shared among MPI ranks by MUMPS's parallel build: `tavolen calc` on one process without mpirun,
# then mpirun -np 1, 2, 4 (the ranks of one machine divide its cores). Prints each run's wall
# time, its ratio to the single process, the largest change of a window level and whether the
# occupations are the same. Usage: bench/mpi_window.sh [BUILD_DIR [ATOMS]]. Needs openmpi-bin
# and libmumps-5.5.
set -euo pipefail
build=${1:-build}
atoms=${2:-1000000}
command -v mpirun >/dev/null || { echo "mpirun not installed (openmpi-bin)" >&2; exit 1; }
# Root may run mpirun only when it says so; --oversubscribe lets the ranks outnumber the cores.
mpirun=(mpirun --oversubscribe --bind-to none)
[ "$(id -u)" -eq 0 ] && mpirun+=(--allow-run-as-root)
python=${PYTHON:-/usr/bin/python3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
side=$(awk -v n="$atoms" 'BEGIN { printf "%d", sqrt(n / 2) + 0.5 }')
"$build/tavolen" build --graphene "patch:$side:$side" --disorder 0.5 --seed 1 -o "$work/patch.mtx"
# Runs the calculation, writing to `$2`, and prints its wall time.
wall() {
  local out=$1 start end
  shift
  start=$(date +%s.%N)
  "$@" calc --json="$out" "$work/patch.mtx" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }'
}
# The largest change of a level's x between two records, and whether the occupations agree.
compare() {
  "$python" -c 'import json, sys
a, b = (json.load(open(name)) for name in sys.argv[1:3])
xs = [abs(p["x"] - q["x"]) for p, q in zip(a["levels"], b["levels"])]
same = [(p["occupation"], p["degeneracy"]) for p in a["levels"]] == \
       [(q["occupation"], q["degeneracy"]) for q in b["levels"]]
print("levels within %.1e, %s" % (max(xs), "same occupations" if same else "OCCUPATIONS DIFFER"))' \
    "$1" "$2"
}

echo "== frontier window, $atoms atoms, on $(nproc) cores"
alone=$(wall "$work/alone.json" "$build/tavolen")
echo "no mpirun  ${alone} s"
for ranks in 1 2 4; do
  took=$(wall "$work/ranks.json" "${mpirun[@]}" -np "$ranks" "$build/tavolen")
  awk -v p="$ranks" -v t="$took" -v t1="$alone" -v same="$(compare "$work/ranks.json" "$work/alone.json")" \
    'BEGIN { printf "-np %d      %.1f s, %.2fx the single process'"'"'s time, %s\n", p, t, t / t1, same }'
done
