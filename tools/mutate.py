#!/usr/bin/env python3
"""Plants faults in the code one at a time and tells which ones the tests catch.

Usage: tools/mutate.py [--build-dir build] [--only NAME] MUTANTS_FILE...

A mutants file is a list of blocks, each a small realistic fault:

    ## the free valence ignores the sign of a negative k
    file: src/analysis/indices.cpp
    tests: FreeValence|ModelChanges
    <<<
    the original lines, found exactly once in the file
    ===
    the lines that replace them
    >>>

For each block the file is changed, the build brought up to date and the tests whose CTest
names match `tests` run; the file is then restored, whatever happened. A mutant is caught when a
test fails (or times out), survives when they all pass, and is not viable when the build fails.
The exit status is 1 when a mutant survived or a block is malformed, so that a rerun after the
tests are mended shows at once whether they now catch everything.
"""
import argparse
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]


class Mutant:
    def __init__(self, name, file, tests, original, replacement, source):
        self.name, self.file, self.tests = name, file, tests
        self.original, self.replacement, self.source = original, replacement, source


def parse(path):
    """The mutants of one file, in order; ValueError naming the line of a malformed block."""
    mutants = []
    lines = path.read_text().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("## "):
            if line.strip() and not line.startswith("#"):
                raise ValueError(f"{path}:{i + 1}: expected '## NAME', found {line!r}")
            i += 1
            continue
        start = i + 1
        name = line[3:].strip()
        fields = {}
        i += 1
        while i < len(lines) and lines[i] != "<<<":
            key, _, value = lines[i].partition(":")
            if key not in ("file", "tests") or not value.strip():
                raise ValueError(f"{path}:{i + 1}: expected 'file:' or 'tests:', found {lines[i]!r}")
            fields[key] = value.strip()
            i += 1
        if set(fields) != {"file", "tests"}:
            raise ValueError(f"{path}:{start}: mutant {name!r} needs both 'file:' and 'tests:'")
        try:
            middle = lines.index("===", i)
            end = lines.index(">>>", middle)
        except ValueError:
            raise ValueError(f"{path}:{start}: mutant {name!r} has no '===' and '>>>'") from None
        original = "\n".join(lines[i + 1:middle])
        replacement = "\n".join(lines[middle + 1:end])
        mutants.append(Mutant(name, fields["file"], fields["tests"], original, replacement,
                              f"{path.name}:{start}"))
        i = end + 1
    return mutants


def run(command, timeout):
    try:
        return subprocess.run(command, cwd=ROOT, capture_output=True, text=True,
                              timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return None


def try_mutant(mutant, build_dir, jobs):
    path = ROOT / mutant.file
    text = path.read_text()
    if text.count(mutant.original) != 1:
        return "malformed", f"the original lines occur {text.count(mutant.original)} times"
    path.write_text(text.replace(mutant.original, mutant.replacement))
    try:
        built = run(["cmake", "--build", build_dir, "-j", str(jobs)], 1800)
        if built != 0:
            return "not viable", "the build fails"
        tested = run(["ctest", "--test-dir", build_dir, "-j", str(jobs), "--timeout", "120",
                      "-R", mutant.tests], 3600)
        if tested is None or tested != 0:
            return "caught", ""
        return "survived", ""
    finally:
        path.write_text(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", help="run only the mutants whose name matches this pattern")
    parser.add_argument("files", nargs="+", type=pathlib.Path)
    options = parser.parse_args()
    try:
        mutants = [m for f in options.files for m in parse(f)]
    except (OSError, ValueError) as error:
        sys.exit(f"mutate: {error}")
    if options.only:
        mutants = [m for m in mutants if re.search(options.only, m.name)]
    counts = {}
    for mutant in mutants:
        outcome, why = try_mutant(mutant, options.build_dir, options.jobs)
        counts[outcome] = counts.get(outcome, 0) + 1
        print(f"{outcome:10}  {mutant.source:24}  {mutant.name}" + (f" ({why})" if why else ""),
              flush=True)
    # The build is left as the unchanged sources make it.
    run(["cmake", "--build", options.build_dir, "-j", str(options.jobs)], 1800)
    viable = counts.get("caught", 0) + counts.get("survived", 0)
    share = f"{100.0 * counts.get('caught', 0) / viable:.0f}%" if viable else "none viable"
    print(f"{counts.get('caught', 0)} of {viable} viable mutants caught ({share}); "
          f"{counts.get('not viable', 0)} not viable, {counts.get('malformed', 0)} malformed")
    return 1 if counts.get("survived") or counts.get("malformed") else 0


if __name__ == "__main__":
    sys.exit(main())
