"""Validates real `tavolen calc --jsonl` output against the JSON Schema in docs/.

Usage: check_schema.py TAVOLEN_CALC SCHEMA. Fails when a line does not match, or when the
lines do not cover a result with a structure, one from a classic file, a refusal, an SD record
with its data items and a molecule past 300 pi atoms, whose coefficients and atom-atom
polarizabilities are null.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import jsonschema

program, schema_path = sys.argv[1], sys.argv[2]
schema = json.loads(Path(schema_path).read_text())
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

with tempfile.TemporaryDirectory() as folder:
    classic = Path(folder) / "allyl.dat"
    classic.write_text("'Radical alilo'\n3\n3\n0 1 0\n1 0 1\n0 1 0\n0\n")
    records = Path(folder) / "two.sdf"
    ethylene = ("ethylene\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                "    0.0000    0.0000    0.0000 C   0  0\n"
                "    1.3000    0.0000    0.0000 C   0  0\n  1  2  2  0\nM  END\n")
    records.write_text(ethylene + "> <NSC>\n12345\n\n$$$$\n" + "broken\n\n\nM  END\n$$$$\n")
    run = subprocess.run(
        [program, "calc", "--jsonl", "-", "--smiles", "c1ccncc1", "--smiles", "C=C[CH2+]",
         "--smiles", "C#Cc1ccccc1", str(classic), "--smiles", "C1=CC(", "--smiles", "C=C" * 160,
         str(records)],
        capture_output=True, text=True, check=False)
if run.returncode != 2:
    sys.exit(f"expected exit status 2 (refusals), got {run.returncode}: {run.stderr}")
lines = [json.loads(line) for line in run.stdout.splitlines()]
kinds = set()
for line in lines:
    errors = sorted(validator.iter_errors(line), key=str)
    if errors:
        sys.exit(f"{line.get('source')}: {errors[0].message} at {list(errors[0].absolute_path)}")
    kinds.add("refusal" if "error" in line else ("structure" if line["params"] else "classic"))
    if "error" not in line and line["atom_atom_polarizabilities"] is None:
        kinds.add("large")
    if "properties" in line:
        kinds.add("record")
if kinds != {"refusal", "structure", "classic", "large", "record"} or len(lines) != 8:
    sys.exit(f"expected 8 lines of every kind, got {len(lines)}: {kinds}")
# The omega technique's key, an ion and a twisted ring.
run = subprocess.run(
    [program, "calc", "--jsonl", "-", "--smiles", "C=CC=O", "--smiles", "c1ccccc1", "--omega",
     "--charge", "+1", "--twist", "1-2"], capture_output=True, text=True, check=False)
if run.returncode != 0:
    sys.exit(f"expected exit status 0 with --omega, got {run.returncode}: {run.stderr}")
changed = [json.loads(line) for line in run.stdout.splitlines()]
for line in changed:
    errors = sorted(validator.iter_errors(line), key=str)
    if errors:
        sys.exit(f"--omega: {errors[0].message} at {list(errors[0].absolute_path)}")
    if "omega" not in line:
        sys.exit("--omega: no omega key")
print(f"{len(lines) + len(changed)} lines match {schema_path}")

# The sparse path: a flake as a matrix and as a geometry, the window and the density of states.
with tempfile.TemporaryDirectory() as folder:
    matrix, geometry = Path(folder) / "patch.mtx", Path(folder) / "triangle.xyz"
    for shape, path, extra in (("patch:20:20", matrix, ["--disorder", "0.5"]),
                               ("triangle:6", geometry, [])):
        subprocess.run([program, "build", "--graphene", shape, *extra, "-o", str(path)],
                       check=True)
    run = subprocess.run([program, "calc", "--jsonl", "-", "--frontier", "6", "--dos=64",
                          str(matrix), str(geometry)], capture_output=True, text=True, check=False)
if run.returncode != 0:
    sys.exit(f"the sparse path failed ({run.returncode}): {run.stderr}")
sparse = [json.loads(line) for line in run.stdout.splitlines()]
for line in sparse:
    errors = sorted(validator.iter_errors(line), key=str)
    if errors:
        sys.exit(f"{line.get('source')}: {errors[0].message} at {list(errors[0].absolute_path)}")
    if line["method"] != "sparse" or line["dos"] is None:
        sys.exit(f"{line['source']}: not a sparse result with a density of states")
print(f"{len(sparse)} sparse lines match {schema_path}")
