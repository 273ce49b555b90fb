#!/usr/bin/env bash
# Prints the time `tavolen calc` takes a molecule (100 copies of each on one thread, so that the
# program's start is spread over them) for molecules whose matching polynomial is computed, with
# their TRE; the analyses of issue-sized molecules are in the figures.
# Usage: bench/analysis_speed.sh [TAVOLEN] (default: build/tavolen).
set -euo pipefail
program=${1:-"$(dirname "$0")/../build/tavolen"}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
declare -a molecules=(
  "benzene c1ccccc1"
  "naphthalene c1ccc2ccccc2c1"
  "coronene c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61"
  "porphine C1=CC2=NC1=CC3=CC=C(N3)C=C4C=CC(=N4)C=C5C=CC(=C2)N5"
  "ovalene c1cc2ccc3cc4ccc5ccc6cc7ccc1c1c7c6c5c4c3c21"
  "hexabenzocoronene c1ccc2c(c1)c1cccc3c1c1c2c2ccccc2c2c1c1c3c3ccccc3c3c1c1c2cccc1c1ccccc31"
)
for entry in "${molecules[@]}"; do
  name=${entry%% *}
  smiles=${entry#* }
  for _ in $(seq 100); do echo "$smiles $name"; done >"$scratch/$name.smi"
  start=$(date +%s.%N)
  "$program" calc "$scratch/$name.smi" -j 1 --jsonl "$scratch/$name.jsonl" 2>/dev/null
  end=$(date +%s.%N)
  head -1 "$scratch/$name.jsonl" | python3 -c "
import json, sys
d = json.load(sys.stdin)
print('%-18s %3d pi atoms  TRE %s' % (d['name'], len(d['atoms']), d['aromaticity']['tre']), end='')"
  printf '  %.1f ms a molecule\n' "$(echo "($end - $start) * 10" | bc -l)"
done
