"""The record files of `tavolen calc` read back by the tools they are written for.

Usage: records_test.py TAVOLEN_CALC. The CSV and TSV tables are read with Python's csv module and
hold, for every molecule in input order, the same numbers as the JSON lines of the same run,
exactly; the SD file is read by RDKit and holds the input records' structures and data items, the
results as TAVOLEN_* items and TAVOLEN_ERROR for the refused molecule.
"""
import csv
import io
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from rdkit import Chem

program = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(folder, *arguments):
    return subprocess.run([program, "calc", *arguments], cwd=folder, capture_output=True,
                          check=False)


SMILES = ("c1ccccc1 benzene\n"
          "CCOc1ccccc1 phenetole\n"
          "C1=CC( broken\n"
          'C=CC=O "acrolein, a name with a comma and quotes"\n'
          "C=C[CH2] allyl\n"
          "c1ccc2ccccc2c1 naphthalene\n")
RECORD = ("ethylene\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
          "    0.0000    0.0000    0.0000 C   0  0\n"
          "    1.3000    0.0000    0.0000 C   0  0\n  1  2  2  0\nM  END\n"
          "> <NSC>\n4711\n\n> <NOTE>\ntwo\nlines\n\n$$$$\n")
NUMBER_COLUMNS = {"homo_x": ("homo", "x"), "lumo_x": ("lumo", "x"),
                  "homo_lumo_gap": ("homo_lumo_gap",), "pi_energy_beta": ("pi_energy", "beta"),
                  "delocalization_energy": ("delocalization_energy",),
                  "tre": ("aromaticity", "tre"), "percent_tre": ("aromaticity", "percent_tre"),
                  "repe": ("aromaticity", "repe")}


def json_value(line, path):
    value = line
    for key in path:
        value = None if value is None else value[key]
    return value


def check_table(rows, lines, kind):
    check(len(rows) == len(lines), f"{kind}: {len(rows)} rows for {len(lines)} molecules")
    for row, line in zip(rows, lines):
        check(row["name"] == line["name"], f"{kind}: name {row['name']!r} != {line['name']!r}")
        check(row["source"] == line["source"], f"{kind}: source {row['source']!r}")
        check(row["record"] == str(line["record"]), f"{kind}: record {row['record']!r}")
        if "error" in line:
            check(row["status"] == "refused" and row["message"] == line["error"],
                  f"{kind}: refusal {row['status']!r} {row['message']!r}")
            continue
        check(row["status"] == "computed", f"{kind}: status {row['status']!r}")
        check(int(row["pi_atoms"]) == len(line["atoms"]), f"{kind}: pi atoms {row['pi_atoms']}")
        check(int(row["pi_electrons"]) == line["pi_electrons"], f"{kind}: pi electrons")
        for column, path in NUMBER_COLUMNS.items():
            expected = json_value(line, path)
            got = float(row[column]) if row[column] else None
            check(got == expected, f"{kind} {line['name']}: {column} {row[column]!r} != {expected!r}")


with tempfile.TemporaryDirectory() as folder:
    Path(folder, "in.smi").write_text(SMILES)
    Path(folder, "one.sdf").write_text(RECORD)
    jsonl = run(folder, "in.smi", "--jsonl", "-")
    lines = [json.loads(line) for line in jsonl.stdout.splitlines()]
    check(len(lines) == 6, f"expected 6 JSON lines, got {len(lines)}")

    table = run(folder, "in.smi", "--csv", "-", "-q")
    check(table.returncode == 2, f"--csv: exit status {table.returncode}")
    check(b"\r\n" in table.stdout, "--csv: rows end in CR LF")
    rows = list(csv.DictReader(io.StringIO(table.stdout.decode(), newline="")))
    check_table(rows, lines, "csv")
    check(any('"' in row["name"] and "," in row["name"] for row in rows),
          "csv: the name with a comma and quotes reads back whole")

    run(folder, "in.smi", "--tsv", "table.tsv", "-q")
    with open(Path(folder, "table.tsv"), newline="") as file:
        check_table(list(csv.DictReader(file, delimiter="\t")), lines, "tsv")

    # Beside the JSON lines in one run, and the SD input's data items carried.
    both = run(folder, "in.smi", "one.sdf", "--sdf", "out.sdf", "--jsonl", "both.jsonl", "-q")
    check(both.returncode == 2, f"--sdf: exit status {both.returncode}")
    both_lines = [json.loads(line) for line in Path(folder, "both.jsonl").read_text().splitlines()]
    headers = [line for line in Path(folder, "out.sdf").read_text().splitlines()
               if line.startswith(">")]
    check(headers and all(line.endswith(">") for line in headers),
          f"sdf: data headers carry no record numbers: {headers[:3]}")
    molecules = list(Chem.SDMolSupplier(str(Path(folder, "out.sdf")), sanitize=False))
    check(len(molecules) == 7, f"sdf: {len(molecules)} records for 7 molecules")
    for molecule, line in zip(molecules, both_lines):
        check(molecule is not None, f"sdf: RDKit cannot read the record of {line['name']}")
        if molecule is None:
            continue
        props = molecule.GetPropsAsDict()
        check(molecule.GetProp("_Name") == line["name"], f"sdf: title {molecule.GetProp('_Name')!r}")
        if "error" in line:
            check(props.get("TAVOLEN_ERROR") == line["error"], f"sdf: TAVOLEN_ERROR {props}")
            continue
        check(float(props["TAVOLEN_HOMO_X"]) == line["homo"]["x"], f"sdf: HOMO of {line['name']}")
        check(float(props["TAVOLEN_EPI_BETA"]) == line["pi_energy"]["beta"], "sdf: E_pi")
        densities = [float(x) for x in str(props["TAVOLEN_DENSITIES"]).split()]
        check(densities == line["densities"], f"sdf: densities of {line['name']}")
        check(molecule.GetNumAtoms() >= len(line["atoms"]), f"sdf: atoms of {line['name']}")
        # The pi atoms by their numbers in the written structure, from 1, each of its element.
        indices = [int(i) for i in str(props["TAVOLEN_PI_ATOM_INDICES"]).split()]
        check(indices == [atom["structure_atom"] for atom in line["atoms"]],
              f"sdf: pi atom indices of {line['name']}: {indices}")
        check(all(1 <= i <= molecule.GetNumAtoms()
                  and molecule.GetAtomWithIdx(i - 1).GetSymbol() == atom["element"]
                  for i, atom in zip(indices, line["atoms"])),
              f"sdf: pi atoms of {line['name']} are not those atoms of the structure")
    ethylene = molecules[-1]
    check(ethylene.GetProp("NSC") == "4711" and ethylene.GetProp("NOTE") == "two\nlines",
          "sdf: the input record's data items are carried")
    check(ethylene.GetNumAtoms() == 2 and ethylene.GetNumBonds() == 1, "sdf: ethylene's structure")

if failures:
    sys.exit("\n".join(failures))
print("CSV, TSV and SD files read back")
