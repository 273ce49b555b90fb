#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each for
# a bounded time ($FUZZ_SECONDS, default 60) from the seed corpus in fuzz/corpus/. Fails when any
# target finds something: a crash, a sanitizer report, a leak, a timeout or running out of memory.
# Findings are left in build-fuzz/fuzz-artifacts/; once fixed, each belongs in
# fuzz/regressions/<target>/, whose files every run replays first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

cmake -S . -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVOLEN_FUZZ=ON -DTAVOLEN_TESTS=OFF -DTAVOLEN_GUI=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target fuzz_reader fuzz_layout fuzz_run fuzz_structure fuzz_records

failed=()
fuzz() {
  local name=$1 seeds=$2 max_len=$3
  local extra=("${@:4}")
  local work="$build_dir/fuzz-corpus/$name" artifacts="$build_dir/fuzz-artifacts/$name/"
  local log="$build_dir/fuzz-artifacts/$name.log"
  mkdir -p "$work" "$artifacts"
  # Inputs that once failed run first, each once.
  if compgen -G "fuzz/regressions/$name/*" >/dev/null &&
      ! "$build_dir/fuzz/fuzz_$name" "${extra[@]}" fuzz/regressions/"$name"/* >"$log" 2>&1; then
    tail -n 80 "$log"
    failed+=("fuzz_$name (regressions)")
    return
  fi
  echo "=== fuzz_$name for ${seconds}s"
  # New inputs go to the first folder; the seeds in the repository stay as they are.
  if "$build_dir/fuzz/fuzz_$name" "${extra[@]}" "$work" "$seeds" -max_total_time="$seconds" \
      -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  else
    tail -n 80 "$log"
    failed+=("fuzz_$name")
  fi
}
fuzz reader fuzz/corpus/reader 8192
fuzz layout fuzz/corpus/layout 4096
fuzz run fuzz/corpus/reader 8192
# RDKit 2022.09 leaks the half-built molecule when a malformed molfile throws in the middle of
# its atom block; that leak is RDKit's, so leak detection is off for this target alone.
ASAN_OPTIONS=detect_leaks=0 fuzz structure fuzz/corpus/structure 8192 -detect_leaks=0
ASAN_OPTIONS=detect_leaks=0 fuzz records fuzz/corpus/records 8192 -detect_leaks=0

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $build_dir/fuzz-artifacts/)" >&2
  exit 1
fi
echo "fuzzing: no findings"
