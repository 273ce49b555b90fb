#!/usr/bin/env bash
# Every text the sources mark for translation (tr, tr_format, tr_message, translatable) has a translation
# in each catalogue.
# Usage: catalogue_test.sh SOURCE_DIR LANGUAGE...
set -uo pipefail
source_dir=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir" || exit 1
mapfile -t sources < <(grep -rlE '\b(tr|tr_format|tr_message|translatable)\(' src --include='*.cpp' --include='*.h' | sort)
xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=tr_format --flag=tr_format:1:c-format \
  --keyword=tr_message --flag=tr_message:1:c-format \
  --keyword=translatable --no-location \
  -o "$scratch/tavolen.pot" "${sources[@]}" || exit 1
status=0
for language in "$@"; do
  msgcmp po/"$language".po "$scratch/tavolen.pot" 2>&1 ||
    { echo "po/$language.po lacks translations of marked texts"; status=1; }
  msgfmt --check -o /dev/null po/"$language".po || status=1
done
exit $status
