#!/usr/bin/env bash
# The manual page lists exactly the options the program's --help shows, and renders without a
# warning; with SUBCOMMANDs, the options that 'PROGRAM SUBCOMMAND --help' shows for any of them.
# Usage: man_options_test.sh PROGRAM PAGE [SUBCOMMAND...]
set -euo pipefail
program=$1
page=$2
shift 2
subcommands=("$@")
[ ${#subcommands[@]} -gt 0 ] || subcommands=("")

# The option column of --help: its indented lines, up to the gap before the description.
help_options() {
  local subcommand
  for subcommand in "${subcommands[@]}"; do
    "$program" ${subcommand:+"$subcommand"} --help
  done | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/  .*//' |
    grep -oE -- '(^|[ ,])--?[A-Za-z][-A-Za-z]*' | tr -d ' ,' | sort -u
}

# The tags of the OPTIONS section: the line after each .TP.
page_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;p}' |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' | grep -oE -- '(^|[ ,"])--?[A-Za-z][-A-Za-z]*' |
    tr -d ' ,"' | sort -u
}

status=0
if ! differences=$(diff <(help_options) <(page_options)); then
  echo "options of '$program --help' (<) and of $page (>) differ:"
  echo "$differences"
  status=1
fi
[ -n "$(help_options)" ] || { echo "no options found in '$program --help'"; status=1; }

warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
if command -v man >/dev/null; then
  warnings+=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
fi
if [ -n "$warnings" ]; then
  echo "$page renders with warnings:"
  echo "$warnings"
  status=1
fi
exit $status
