#!/usr/bin/env python3
"""Writes docs/reference/results.md, the reference of every result, from the results catalogue.

Usage: results-reference.py CATALOGUE_PROGRAM PAGE [--check]
CATALOGUE_PROGRAM is the build's tavolen-results-catalogue. With --check the page is not written:
the run fails when the committed page is not what the catalogue makes.
"""
import importlib.util
import json
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[1]
SCOPES = ["molecule", "atom", "bond", "level", "orbital", "matrix"]
UNITS = {"beta": "β", "1/beta": "1/β", "electrons": "electrons", "angstrom": "Å", "": ""}


def frame_naming():
    """The Python module's own naming of frame columns, read from its source file."""
    found = importlib.util.spec_from_file_location("frame", SOURCE / "python/tavolen/_frame.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.frame_columns


def cell(text):
    return text.replace("|", "\\|")


def parts_text(row, frame_columns):
    """Where each number of the row goes: its JSON place, CSV column, SD item, frame column."""
    named = dict((id(column), name) for name, column in frame_columns(row) or [])
    lines = []
    for column in row["columns"] or [None]:
        if column is None:
            frame = named.get(None) or next(iter(named.values()), "")
            lines.append(f"frame `{frame}`" if frame else "")
            continue
        place = f"`{row['key']}.{column['key']}`" if column["key"] else ""
        where = [place] if place else []
        if column.get("table"):
            where.append(f"CSV `{column['table']}`")
        if column.get("sd"):
            where.append(f"SD `{column['sd']}`")
        if id(column) in named:
            where.append(f"frame `{named[id(column)]}`")
        lines.append(", ".join(where))
    return "<br>".join(line for line in lines if line)


def page(catalogue, frame_columns):
    out = [
        "# Results reference",
        "",
        "Every result of a calculation, as the results catalogue (`src/service/results_catalogue.cpp`)",
        "declares it; this page is generated from it by `tools/results-reference.py`. Each key is a",
        "key of the JSON documents (`tavolen calc --json` and `--jsonl`, the lab's `/api/calc`,",
        "`Result.to_json()` in Python; their schema is [`calc.schema.json`](../calc.schema.json)) and",
        "an attribute of a Python `Result`. *Paths* says which calculations give it: `dense` (every",
        "molecule up to `--max-atoms`) and `sparse` (the frontier window of a very large system).",
        "*Where* names the CSV and TSV column, the SD data item and the column of `tavolen.frame`",
        "(one row a molecule; the per-atom numbers with `per_atom=True`) of each number. Energies are",
        "in units of β, as x in E = α + xβ.",
    ]
    for scope in SCOPES:
        rows = [row for row in catalogue if row["scope"] == scope]
        if not rows:
            continue
        out += ["", f"## {scope.capitalize()}", "",
                "| key | unit | paths | description | where |", "|---|---|---|---|---|"]
        for row in rows:
            out.append("| `{}` | {} | {} | {} | {} |".format(
                row["key"], UNITS.get(row["unit"], row["unit"]), ", ".join(row["paths"]),
                cell(row["description"]), parts_text(row, frame_columns)))
    return "\n".join(out) + "\n"


def main():
    program, target = sys.argv[1], Path(sys.argv[2])
    check = sys.argv[3:] == ["--check"]
    catalogue = json.loads(subprocess.run([program], capture_output=True, text=True,
                                          check=True).stdout)
    text = page(catalogue, frame_naming())
    if not check:
        target.write_text(text, encoding="utf-8")
        return 0
    if target.exists() and target.read_text(encoding="utf-8") == text:
        return 0
    print(f"{target} is not what the results catalogue makes: run\n"
          f"  tools/results-reference.py {program} {target}\nand commit the page", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
