"""tavolen.frame: a DataFrame whose columns are the results catalogue's and whose values are the
JSON document's, a refused molecule in its place, pandas needed only there."""

import json
import subprocess
import sys

import pytest

import tavolen
from tavolen import _frame

pandas = pytest.importorskip("pandas")

SMILES = ["c1ccccc1", "C1CC", "c1ccncc1", "[CH2]C=C"]


@pytest.fixture(scope="module")
def results():
    return list(tavolen.calc_many(SMILES))


def test_one_row_a_molecule_in_input_order(results):
    table = tavolen.frame(results)
    assert table["name"].tolist() == SMILES
    assert table["error"].notna().tolist() == [False, True, False, False]


def test_columns_are_the_catalogues_molecule_level_values(results):
    catalogue = json.loads(tavolen._core.catalogue_json())
    expected = []
    for row in catalogue:
        if "dense" not in row["paths"]:
            continue
        if row["scope"] == "molecule":
            parts = row["columns"] or [{"key": "", "table": ""}]
        else:
            parts = [c for c in row["columns"] if c["table"]]
        for c in parts:
            expected.append(c["table"] or (row["key"] + ("_" + c["key"] if c["key"] else "")))
    assert tavolen.frame(results).columns.tolist() == expected + ["error"]
    # The tables' own names where the catalogue gives them.
    assert {"homo_x", "lumo_x", "pi_energy_beta", "tre"} <= set(expected)


def test_values_are_the_json_documents(results):
    table = tavolen.frame(results)
    for i in (0, 2, 3):
        document = json.loads(results[i].to_json())
        assert table.loc[i, "homo_lumo_gap"] == document["homo_lumo_gap"]
        assert table.loc[i, "pi_energy_beta"] == document["pi_energy"]["beta"]
        assert table.loc[i, "homo_x"] == document["homo"]["x"]
        assert table.loc[i, "tre"] == document["aromaticity"]["tre"]
    assert pandas.isna(table.loc[1, "homo_x"])


def test_per_atom_one_row_an_atom(results):
    atoms = tavolen.frame(results, per_atom=True)
    good = [r for r in results if r.error is None]
    assert len(atoms) == sum(len(r.atoms) for r in good)
    pyridine = atoms[atoms["name"] == "c1ccncc1"]
    assert pyridine["densities"].tolist() == results[2].densities.tolist()
    assert pyridine["element"].tolist() == [a.element for a in results[2].atoms]
    allyl = atoms[atoms["name"] == "[CH2]C=C"]
    assert allyl["spin_densities"].tolist() == results[3].spin_densities.tolist()
    electrophilic = results[2].localization_energies["electrophilic"]
    assert pyridine["localization_energies_electrophilic"].tolist() == list(electrophilic)


def test_a_sparse_result_has_the_sparse_columns():
    scipy_sparse = pytest.importorskip("scipy.sparse")
    chain = scipy_sparse.diags([1.0] * 59, 1, shape=(60, 60))
    result = tavolen.calc(chain + chain.T, electrons=60, frontier=4)
    row = tavolen.frame([result]).iloc[0]
    assert row["pi_atoms"] == 60 and row["homo_x"] == result.homo[1]
    assert row["window"] == result.document["window"]


def test_without_pandas_only_frame_fails():
    script = ("import sys; sys.modules['pandas'] = None\n"
              "import tavolen\n"
              "assert tavolen.calc('C=C').homo_lumo_gap == 2.0\n"
              "try:\n    tavolen.frame([])\nexcept ImportError as e:\n    print(e)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert "tavolen.frame needs pandas" in run.stdout
