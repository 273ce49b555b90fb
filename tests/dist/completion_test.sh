#!/usr/bin/env bash
# Runs the bash completion of tavolen on command lines and checks what it offers; given the
# program, also that calc and build complete the options their --help lists.
# Usage: completion_test.sh COMPLETION_FILE [TAVOLEN]
set -uo pipefail
# shellcheck source=/dev/null
source "$1"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir examples
touch benzene.dat NAPH.DAT notes.txt 'with blank.dat' examples/allyl.dat

failures=0
# expect "WORDS (the last is completed; '' for an empty word)" "offers, sorted, |-separated"
expect() {
  local line=$1 wanted=$2
  eval "COMP_WORDS=($line)"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _tavolen
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
  if [ "$got" != "$wanted" ]; then
    echo "'$line': offered '$got', expected '$wanted'"
    failures=$((failures + 1))
  fi
}

expect "tavolen --c" "--console"
expect "tavolen -" "--batch|--console|--gui|--help|--version|-V|-h"
expect "tavolen ''" "NAPH.DAT|benzene.dat|build|calc|examples|notes.txt|with blank.dat"
expect "tavolen --batch ''" "NAPH.DAT|benzene.dat|examples|with blank.dat"
expect "tavolen --batch examples/" "examples/allyl.dat"
expect "tavolen --batch benzene.dat n" "notes.txt"
expect "tavolen --batch benzene.dat out ''" ""
expect "tavolen --console a.dat ''" "NAPH.DAT|benzene.dat|examples|notes.txt|with blank.dat"
expect "tavolen --gui ''" "NAPH.DAT|benzene.dat|examples|notes.txt|with blank.dat"
expect "tavolen --version ''" ""
expect "tavolen --help -" ""

touch benzene.smi naph.SDF pyridine.mol mine.tsv results.json
expect "tavolen c" "calc"
expect "tavolen calc --j" "--json|--jsonl"
expect "tavolen build -" "--disorder|--graphene|--help|--params|--periodic|--seed|--smiles|-h|-o"
expect "tavolen calc ''" "NAPH.DAT|benzene.dat|benzene.smi|examples|naph.SDF|pyridine.mol|with blank.dat"
expect "tavolen calc benzene.smi p" "pyridine.mol"
expect "tavolen calc --smiles ''" ""
expect "tavolen calc --params ''" "examples|mine.tsv|streitwieser|van-catledge"
expect "tavolen build --params v" "van-catledge"
expect "tavolen calc --json r" "results.json"
expect "tavolen build --smiles C=C -o ''" "NAPH.DAT|benzene.dat|examples|with blank.dat"
rm benzene.smi naph.SDF pyridine.mol mine.tsv results.json

# A subcommand joins through the tables alone.
_tavolen_first_words+=(sub)
_tavolen_options[sub]='--one --two'
_tavolen_file_kinds[sub]='dat,txt ...'
_tavolen_file_kinds[sub --two]='*'
expect "tavolen s" "sub"
expect "tavolen sub --t" "--two"
expect "tavolen sub benzene.dat ''" "NAPH.DAT|benzene.dat|examples|notes.txt|with blank.dat"
expect "tavolen sub n" "notes.txt"

if [ -n "${2:-}" ]; then
  help=$("$2" calc --help | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/  .*//' |
    grep -oE -- '(^|[ ,])--?[A-Za-z][-A-Za-z]*' | tr -d ' ,' | sort -u)
  offered=$(printf '%s\n' ${_tavolen_options[calc]} ${_tavolen_options[build]} | sort -u)
  if [ "$help" != "$offered" ]; then
    echo "options of 'tavolen calc --help' (<) and of the completion (>) differ:"
    diff <(echo "$help") <(echo "$offered")
    failures=$((failures + 1))
  fi
fi

complete -p tavolen >/dev/null || { echo "no completion registered for tavolen"; failures=$((failures + 1)); }
exit $((failures > 0))
