#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or of a layer beside it
# that it is not allowed to know. Usage: check-layers.sh [SOURCE_ROOT] (default: src/).
set -euo pipefail
root=${1:-"$(dirname "$0")/../src"}

# Each layer and the layers it may include, itself always allowed.
declare -A allowed=(
  [platform]=""
  [textio]="platform"
  [linalg]="platform"
  [huckel]="platform textio linalg"
  [analysis]="platform huckel textio linalg"
  [report]="platform huckel textio linalg"
  [sparse]="platform huckel textio linalg"
  [bands]="platform sparse huckel textio linalg"
  [pictures]="platform huckel textio linalg"
  [structure]="platform analysis huckel textio linalg"
  [inputs]="platform structure analysis huckel textio linalg"
  [compute]="platform inputs structure analysis pictures bands sparse huckel textio linalg"
  [outputs]="platform compute inputs structure analysis pictures report bands sparse huckel textio linalg"
  [calc]="platform outputs compute inputs structure analysis pictures report bands sparse huckel textio linalg"
  [app]="platform report huckel textio linalg"
  [desktop]="platform app outputs compute inputs structure analysis pictures report bands sparse huckel textio linalg"
  [serve]="platform outputs compute inputs structure analysis pictures report bands sparse huckel textio linalg"
)

status=0
while IFS= read -r -d '' file; do
  relative=${file#"$root"/}
  layer=${relative%%/*}
  if [[ -z ${allowed[$layer]+set} ]]; then
    echo "check-layers: $relative: folder '$layer' is not a known layer" >&2
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    included=${target%%/*}
    [[ $included == "$layer" ]] && continue
    if [[ " ${allowed[$layer]} " != *" $included "* ]]; then
      echo "check-layers: $relative:$line: $layer may not include \"$target\"" >&2
      status=1
    fi
  done < <(grep -n -o -E '^#include "[^"]+/[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"/\1:\2/')
done < <(find "$root" -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -print0)
exit $status
