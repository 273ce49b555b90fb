#!/usr/bin/env bash
# The kernel polynomial method's density of states of a 10^6-atom disordered graphene patch with
# its random vectors shared among MPI ranks: one process without mpirun, then mpirun -np 1, 2, 4
# (the ranks of one machine divide its cores). Prints each run's time, its ratio to the single
# process, and whether the moments are the same bit for bit (their digests); each run is the
# fastest of REPEATS (3), the machine's other load being what it is. Usage:
# bench/mpi_kpm.sh [BUILD_DIR [ATOMS [VECTORS]]] (the build must have -DTAVOLEN_BENCHMARKS=ON;
# VECTORS 0 for the program's default, 4 at this size). Needs openmpi-bin.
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
