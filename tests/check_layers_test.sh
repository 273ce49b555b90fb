#!/usr/bin/env bash
# The layer check passes on the source tree and fails on a tree with an upward include.
set -euo pipefail
check="$(dirname "$0")/../tools/check-layers.sh"
"$check" "$(dirname "$0")/../src"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/huckel" "$work/app"
printf '#include "huckel/calculate.h"\n' >"$work/app/run.cpp"
printf '#include "textio/layout.h"\n#include "app/platform.h"\n' >"$work/huckel/calculate.h"
if "$check" "$work" 2>"$work/errors"; then
  echo "the check passed a tree where huckel includes app" >&2
  exit 1
fi
grep -q 'huckel/calculate.h:2: huckel may not include "app/platform.h"' "$work/errors"
[ "$(wc -l <"$work/errors")" -eq 1 ]
