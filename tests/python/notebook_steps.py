"""A notebook's steps with an installed tavolen (calc, calc_many, frame): run by pip_install_test.sh in a fresh virtual
environment, checked against `tavolen calc` of the same source ($TAVOLEN_CALC)."""
import json
import os
import pathlib
import subprocess
import sys
import sysconfig

import tavolen

CALC = os.environ["TAVOLEN_CALC"]


def calc_json(*args):
    run = subprocess.run([CALC, "calc", *args, "--json", "-"], capture_output=True, text=True,
                         check=True)
    return json.loads(run.stdout)


def check(condition, what):
    if not condition:
        sys.exit(f"notebook_steps: {what}")


# The module is the installed one, with its data beside it.
installed = pathlib.Path(sysconfig.get_paths()["purelib"]) / "tavolen"
check(pathlib.Path(tavolen.__file__).parent == installed,
      f"tavolen imported from {tavolen.__file__}, not from {installed}")
check(tavolen.__version__ == subprocess.run([CALC, "--version"], capture_output=True, text=True)
      .stdout.split()[1], "tavolen.__version__ is not the program's")

# One molecule, a parameter set that is not the default.
pyridine = tavolen.calc("c1ccncc1", params="van-catledge")
document = calc_json("--smiles", "c1ccncc1", "--params", "van-catledge")
check(pyridine.params == "van-catledge", f"params {pyridine.params}")
check(abs(pyridine.homo_lumo_gap - document["homo_lumo_gap"]) < 1e-12,
      f"gap {pyridine.homo_lumo_gap} where calc --json gives {document['homo_lumo_gap']}")
check(pyridine.densities.tolist() == document["densities"], "densities differ from calc --json")

# Many, in input order, a refused one in its place.
smiles = ["c1ccccc1", "C=CC=C", "C1CC", "c1ccc2ccccc2c1"]
results = list(tavolen.calc_many(smiles))
check(len(results) == len(smiles), f"calc_many gave {len(results)} results for {len(smiles)}")
check(results[2].error is not None and "unclosed ring" in results[2].error,
      f"the refused SMILES gave {results[2].error!r}")
for result, text in zip(results, smiles):
    check(result.name == text, f"{result.name} in the place of {text}")
naphthalene = calc_json("--smiles", "c1ccc2ccccc2c1")
check(abs(results[3].pi_energy.beta - naphthalene["pi_energy"]["beta"]) < 1e-12,
      "naphthalene's pi energy differs from calc --json")

# A table of them, and one of their atoms, as pandas reads them.
table = tavolen.frame(results)
check(table["name"].tolist() == smiles, f"frame rows {table['name'].tolist()}")
check(table["error"].notna().tolist() == [False, False, True, False], "frame's error column")
check(table.loc[3, "homo_lumo_gap"] == naphthalene["homo_lumo_gap"], "frame's gap of naphthalene")
atoms = tavolen.frame(results, per_atom=True)
check(len(atoms) == 6 + 4 + 10, f"{len(atoms)} atom rows for 20 pi atoms")
check(atoms[atoms["name"] == "c1ccc2ccccc2c1"]["densities"].tolist() == naphthalene["densities"],
      "frame's per-atom densities differ from calc --json")

print("notebook steps: an installed tavolen gives the command line's results")
