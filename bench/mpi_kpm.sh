#!/usr/bin/env bash
# The kernel polynomial method's density of states of a 10^6-atom disordered graphene patch with
# its random vectors shared among MPI ranks: one process without mpirun, then mpirun -np 1, 2, 4
# (the ranks of one machine divide its cores). Prints each run's time, its ratio to the single
# process, and whether the moments are the same bit for bit (their digests); each run is the
# fastest of REPEATS (3), the machine's other load being what it is. Usage:
# bench/mpi_kpm.sh [BUILD_DIR [ATOMS [VECTORS]]] (the build must have -DTAVOLEN_BENCHMARKS=ON;
# VECTORS 0 for the program's default, 4 at this size). Then the whole `tavolen calc --dos` of
# the same patch, whose density of states the other ranks compute while rank 0 does the frontier
# window: its wall time on one process and on 2 and 4 ranks. Needs openmpi-bin.
set -euo pipefail
build=${1:-build}
atoms=${2:-1000000}
vectors=${3:-0}
bench="$build/bench/tavolen_bench_kpm_ranks"
command -v mpirun >/dev/null || { echo "mpirun not installed (openmpi-bin)" >&2; exit 1; }
# Root may run mpirun only when it says so; --oversubscribe lets the ranks outnumber the cores.
mpirun=(mpirun --oversubscribe --bind-to none)
[ "$(id -u)" -eq 0 ] && mpirun+=(--allow-run-as-root)

repeats=${REPEATS:-3}
seconds_of() { sed -E 's/.*moments ([0-9.]+) s.*/\1/' <<<"$1"; }
# The fastest of `repeats` runs of the command.
fastest() {
  local best="" line
  for ((run = 0; run < repeats; ++run)); do
    line=$("$@")
    if [ -z "$best" ] || awk -v a="$(seconds_of "$line")" -v b="$(seconds_of "$best")" \
         'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}
digest_of() { sed -E 's/.*digest ([0-9a-f]+).*/\1/' <<<"$1"; }

echo "== KPM, M = 1024, $atoms atoms, on $(nproc) cores"
alone=$(fastest "$bench" "$atoms" 1024 "$vectors")
echo "no mpirun  $alone"
for ranks in 1 2 4; do
  line=$(fastest "${mpirun[@]}" -np "$ranks" "$bench" "$atoms" 1024 "$vectors")
  same=$([ "$(digest_of "$line")" = "$(digest_of "$alone")" ] && echo "same moments" ||
         echo "MOMENTS DIFFER")
  awk -v p="$ranks" -v t="$(seconds_of "$line")" -v t1="$(seconds_of "$alone")" -v same="$same" \
    -v line="$line" 'BEGIN { printf "-np %d      %s\n           %.2fx the single process'"'"'s time, %s\n", p, line, t / t1, same }'
done

echo "== tavolen calc --dos (window and density of states), $atoms atoms"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
side=$(awk -v n="$atoms" 'BEGIN { printf "%d", sqrt(n / 2) + 0.5 }')
"$build/tavolen" build --graphene "patch:$side:$side" --disorder 0.5 --seed 1 -o "$work/patch.mtx"
wall() {
  local start end
  start=$(date +%s.%N)
  "$@" --json="$work/out.json" "$work/patch.mtx" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }'
}
dos_of() {
  "$python" -c 'import hashlib, json, sys
print(hashlib.sha256(json.dumps(json.load(open(sys.argv[1]))["dos"]).encode()).hexdigest())' "$1"
}
python=${PYTHON:-/usr/bin/python3}
alone=$(wall "$build/tavolen" calc --dos)
reference=$(dos_of "$work/out.json")
echo "no mpirun  ${alone} s"
for ranks in 2 4; do
  took=$(wall "${mpirun[@]}" -np "$ranks" "$build/tavolen" calc --dos)
  same=$([ "$(dos_of "$work/out.json")" = "$reference" ] && echo "same density of states" ||
         echo "DENSITY OF STATES DIFFERS")
  awk -v p="$ranks" -v t="$took" -v t1="$alone" -v same="$same" \
    'BEGIN { printf "-np %d      %.1f s, %.2fx the single process'"'"'s time, %s\n", p, t, t / t1, same }'
done
