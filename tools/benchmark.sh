#!/usr/bin/env bash
# Builds the program and the benchmarks (Release) in build-bench/ (or $BUILD_DIR), generates the
# inputs and prints the figures: the stage benchmarks, the eigensolvers side by side, whole
# batch runs against the start-and-exit floor and the NumPy script, peak memory, and a batch of
# 1,000 input files.
#
# ROUNDS (default 400) sets the paired rounds of the floor comparison, NUMPY_ROUNDS (default
# 30) those against the NumPy script, CPU (default the last one) the processor the in-process
# benchmarks are pinned to.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh bench

build_dir=${BUILD_DIR:-build-bench}
rounds=${ROUNDS:-400}
numpy_rounds=${NUMPY_ROUNDS:-30}
cpu=${CPU:-$(($(nproc) - 1))}
# The Debian interpreter, which has python3-numpy; another python3 may come first on PATH.
python=${PYTHON:-/usr/bin/python3}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTAVOLEN_BENCHMARKS=ON -DTAVOLEN_TESTS=OFF \
  -DTAVOLEN_GUI=OFF >/dev/null
targets=(tavolen tavolen_bench_stages tavolen_bench_solvers tavolen_floor tavolen_floor_static
         tavolen_solver_process_reference tavolen_process_runs)
if grep -q '^TAVOLEN_OPENBLAS_LIBRARY:FILEPATH=/' "$build_dir/CMakeCache.txt"; then
  targets+=(tavolen_bench_solvers_openblas tavolen_solver_process_openblas)
fi
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >/dev/null
bench=$build_dir/bench
tavolen=$build_dir/tavolen
runs=$bench/tavolen_process_runs

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" bench/make_inputs.py "$work" 1000
ring=$work/ring50.dat

section() { printf '\n== %s\n' "$*"; }

section "Machine"
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')," \
  "$(nproc) cores; $(uname -sr)"
if ldd "$tavolen" >/dev/null 2>&1; then linking="dynamically linked"; else linking="statically linked"; fi
echo "Program: $("$tavolen" --version), $linking"

section "Stages in process, one core (CPU $cpu): median of 5 repetitions"
taskset -c "$cpu" "$bench/tavolen_bench_stages" --benchmark_min_time=0.1 \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep '_median' | sed 's/_median//'

section "Eigensolvers, reference LAPACK and BLAS (static, as in the program)"
taskset -c "$cpu" "$bench/tavolen_bench_solvers" --benchmark_min_time=0.1 \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  grep '_median' | sed 's/_median//'
if [ -x "$bench/tavolen_bench_solvers_openblas" ]; then
  section "Eigensolvers, OpenBLAS, one thread (comparison only)"
  OPENBLAS_NUM_THREADS=1 taskset -c "$cpu" "$bench/tavolen_bench_solvers_openblas" \
    --benchmark_min_time=0.1 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep '_median' | sed 's/_median//'
fi

section "Whole processes against the floor: (a) tavolen --batch on the 50-atom ring," \
  "(b) start and exit, $rounds paired rounds"
extra=(:: floor-static "$bench/tavolen_floor_static"
       :: dsyev-only "$bench/tavolen_solver_process_reference")
if [ -x "$bench/tavolen_solver_process_openblas" ]; then
  extra+=(:: dsyev-openblas "$bench/tavolen_solver_process_openblas")
fi
"$runs" paired "$rounds" 20 a "$tavolen" --batch "$ring" "@$work/a.out" \
  :: b "$bench/tavolen_floor" "${extra[@]}" | tee "$work/floor.txt" | grep -v '^ratio'
floor_ratio=$(awk '$2 == "a/b" {print $3}' "$work/floor.txt")

section "Against the NumPy script (c) (bench/huckel_numpy.py), $numpy_rounds paired rounds"
"$runs" paired "$numpy_rounds" 3 a "$tavolen" --batch "$ring" "@$work/a.out" \
  :: c "$python" bench/huckel_numpy.py "$ring" "$work/c.out" | tee "$work/numpy.txt" |
  grep -v '^ratio'
numpy_ratio=$(awk '$2 == "c/a" {print $3}' "$work/numpy.txt")

section "Peak memory (/usr/bin/time -f %M, KiB, median of 5 runs)"
peak() {
  for _ in 1 2 3 4 5; do
    rm -f "$work/m.out"
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 3p
}
mem_a=$(peak "$tavolen" --batch "$ring" "$work/m.out")
mem_b=$(peak "$bench/tavolen_floor")
mem_c=$(peak "$python" bench/huckel_numpy.py "$ring" "$work/m.out")
printf '(a) tavolen --batch  %8s\n(b) floor            %8s\n(c) NumPy script     %8s\n' \
  "$mem_a" "$mem_b" "$mem_c"

section "Batch of 1,000 input files (examples and random matrices), one process each"
mkdir -p "$work/out"
(cd "$work/batch" && ls) >"$work/list"
"$runs" each "$work/list" "$tavolen" --batch "$work/batch/{}" "$work/out/{}.out"
printf 'floor, 1,000 times: '
"$runs" each "$work/list" "$bench/tavolen_floor" {}

section "Summary"
awk -v f="$floor_ratio" -v n="$numpy_ratio" -v ma="$mem_a" -v mb="$mem_b" 'BEGIN {
  printf "(a)/(b) wall time, median of paired runs: %.2f   (target <= 2.0)\n", f
  printf "(c)/(a) wall time, median of paired runs: %.1f   (target >= 50)\n", n
  printf "peak memory (a)/(b):                      %.2f   (target <= 1.5)\n", ma / mb
}'
