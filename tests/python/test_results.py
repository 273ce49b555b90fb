"""The module gives the command line's results: the same JSON document, the same report bytes,
the same numbers in its arrays."""

import json
import pathlib

import numpy as np
import pytest
from rdkit import Chem

import tavolen
from conftest import EXAMPLES

SMILES = ["C=CC=C", "c1ccc2ccccc2c1", "c1ccncc1", "O=Cc1ccco1", "[CH2]C=C", "N#CC=C"]


def command_line_json(tavolen_program, *args):
    return tavolen_program("calc", *args, "--json", "-").stdout.decode().rstrip("\n")


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_example_json_is_the_command_lines(tavolen_program, example):
    assert tavolen.calc(str(example)).to_json() == command_line_json(tavolen_program, example)


@pytest.mark.parametrize("params", ["streitwieser", "van-catledge"])
@pytest.mark.parametrize("smiles", SMILES)
def test_smiles_json_is_the_command_lines(tavolen_program, smiles, params):
    expected = command_line_json(tavolen_program, "--smiles", smiles, "--params", params)
    assert tavolen.calc(smiles, params=params).to_json() == expected


def test_electrons_replace_the_molecules_own(tavolen_program):
    expected = command_line_json(tavolen_program, "--smiles", "C=CC=C", "--electrons", "3")
    assert tavolen.calc("C=CC=C", electrons=3).to_json() == expected


def test_molfile_and_path_are_read_as_the_command_line_reads_them(tavolen_program, tmp_path):
    molfile = tmp_path / "acrolein.mol"
    molecule = Chem.MolFromSmiles("C=CC=O")
    molecule.SetProp("_Name", "acrolein")
    molfile.write_text(Chem.MolToMolBlock(molecule))
    expected = command_line_json(tavolen_program, molfile)
    assert tavolen.calc(molfile).to_json() == expected
    assert tavolen.calc(str(molfile)).to_json() == expected


def attributes_as_json(result):
    """The result's attributes in the JSON document's form."""
    return {
        "matrix": result.matrix.tolist(),
        "orbitals": [{"x": x, "occupation": o, "coefficients": c}
                     for x, o, c in zip(result.x.tolist(), result.occupations.tolist(),
                                        result.coefficients.T.tolist())],
        "levels": [{"x": l.x, "degeneracy": l.degeneracy, "occupation": l.occupation,
                    "orbitals": list(l.orbitals)} for l in result.levels],
        "homo": result.homo._asdict(),
        "lumo": result.lumo._asdict(),
        "homo_lumo_gap": result.homo_lumo_gap,
        "pi_energy": result.pi_energy._asdict(),
        "delocalization_energy": result.delocalization_energy,
        "densities": result.densities.tolist(),
        "bond_orders": result.bond_orders.tolist(),
        "free_valences": result.free_valences.tolist(),
        "self_polarizabilities": result.self_polarizabilities.tolist(),
        "atom_atom_polarizabilities": result.atom_atom_polarizabilities.tolist(),
        "atoms": [a._asdict() for a in result.atoms],
        "bonds": [{"atoms": [b.a, b.b], "k": b.k, "order": b.order, "length": b.length,
                   "pauling": b.pauling} for b in result.bonds],
        "delocalization_reference": result.delocalization_reference,
        "kekule_structures": result.kekule_structures,
        "clar": result.clar,
        "somo": None if result.somo is None else result.somo._asdict(),
        "localization_energies": result.localization_energies,
        "superdelocalizabilities": None if result.superdelocalizabilities is None else {
            kind: values.tolist() for kind, values in result.superdelocalizabilities.items()},
        "spin_densities": result.spin_densities.tolist(),
        "frontier_densities": {level: None if values is None else values.tolist()
                               for level, values in result.frontier_densities.items()},
        "aromaticity": result.aromaticity,
        "matching_polynomial": result.matching_polynomial,
        "characteristic_polynomial": result.characteristic_polynomial,
        "warnings": result.warnings,
        "title": result.title,
        "params": result.params,
        "pi_electrons": result.pi_electrons,
    }


@pytest.mark.parametrize("source", SMILES[:4] + [str(EXAMPLES[0])])
def test_attributes_hold_the_documents_numbers(source):
    result = tavolen.calc(source)
    document = json.loads(result.to_json())
    for key, value in attributes_as_json(result).items():
        assert value == document[key], key


@pytest.mark.parametrize("smiles", SMILES)
def test_an_rdkit_molecule_gives_the_results_of_its_smiles(smiles):
    from_text = tavolen.calc(smiles)
    from_molecule = tavolen.calc(Chem.MolFromSmiles(smiles))
    for name in ["x", "densities", "bond_orders", "free_valences", "matrix"]:
        np.testing.assert_allclose(getattr(from_molecule, name), getattr(from_text, name),
                                   atol=1e-12, err_msg=name)
    assert from_molecule.source == "rdkit"


def test_an_rdkit_molecule_is_titled_by_its_name():
    molecule = Chem.MolFromSmiles("c1ccncc1")
    title = tavolen.calc(molecule).title
    assert Chem.MolToSmiles(Chem.MolFromSmiles(title)) == Chem.MolToSmiles(molecule)
    molecule.SetProp("_Name", "acrolein")
    assert tavolen.calc(molecule).title == "acrolein"


def test_a_long_name_is_cut_at_a_character_boundary(tavolen_program, tmp_path):
    name = "a" * 71 + "\u00e9"  # 73 bytes: the 72-byte limit falls inside the e acute
    molecule = Chem.MolFromSmiles("C=CC=O")
    molecule.SetProp("_Name", name)
    result = tavolen.calc(molecule)
    assert result.title == "a" * 71
    assert json.loads(result.to_json())["title"] == "a" * 71
    molfile = tmp_path / "long.mol"
    molfile.write_text(Chem.MolToMolBlock(molecule))
    calc = json.loads(command_line_json(tavolen_program, molfile))
    assert calc["title"] == result.title


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.name)
def test_report_is_the_batch_report(tavolen_program, example, tmp_path):
    # The classic program takes names of at most 72 bytes: short ones, wherever the tests run.
    (tmp_path / "in.dat").write_bytes(example.read_bytes())
    tavolen_program("--batch", "in.dat", "report.txt", cwd=tmp_path)
    assert (tavolen.calc(tmp_path / "in.dat").report().encode("cp1252")
            == (tmp_path / "report.txt").read_bytes())


def test_report_of_a_structure_is_the_calc_report(tavolen_program, tmp_path):
    report = tmp_path / "report.txt"
    tavolen_program("calc", "--smiles", "c1ccncc1", "--report", report)
    assert tavolen.calc("c1ccncc1").report().encode("cp1252") == report.read_bytes()


def test_a_matrix_is_calculated_as_its_classic_input_file(tavolen_program, tmp_path):
    lines = (EXAMPLES[0].read_text(encoding="cp1252")).splitlines()
    n = int(lines[1].split()[0])
    matrix = np.array([[float(v) for v in line.split()[:n]] for line in lines[3:3 + n]])
    electrons = int(lines[2].split()[0])
    from_matrix = tavolen.calc(matrix, electrons=electrons)
    from_file = tavolen.calc(EXAMPLES[0])
    for name in ["x", "coefficients", "bond_orders", "atom_atom_polarizabilities"]:
        assert np.array_equal(getattr(from_matrix, name), getattr(from_file, name)), name
    assert from_matrix.source == "matrix"


def test_arrays_have_their_shapes_and_dtype_and_are_read_only():
    result = tavolen.calc("c1ccc2ccccc2c1")
    n = 10
    shapes = {"x": (n,), "occupations": (n,), "coefficients": (n, n), "densities": (n,),
              "bond_orders": (n, n), "free_valences": (n,), "self_polarizabilities": (n,),
              "atom_atom_polarizabilities": (n, n), "matrix": (n, n)}
    for name, shape in shapes.items():
        array = getattr(result, name)
        assert array.shape == shape and array.dtype == np.float64, name
        assert not array.flags.writeable, name
    assert np.array_equal(result.densities, np.diag(result.bond_orders))
    # Column k is orbital k + 1: H c = x c.
    assert np.allclose(result.matrix @ result.coefficients, result.coefficients * result.x)
    assert result.error is None


def test_arrays_outlive_their_result():
    x = tavolen.calc("C=CC=C").x
    assert x.tolist() == tavolen.calc("C=CC=C").x.tolist()


@pytest.mark.parametrize("kind", ["levels", "orbital", "orbitals", "diagram", "charges"])
@pytest.mark.parametrize("source", ["c1ccncc1", str(EXAMPLES[0])])
def test_pictures_are_svg_documents(kind, source):
    svg = tavolen.calc(source).svg(kind)
    assert svg.startswith("<svg") or svg.startswith("<?xml")
    assert "</svg>" in svg


def test_notebook_shows_the_level_diagram():
    result = tavolen.calc("c1ccccc1")
    assert result._repr_svg_() == result.svg("levels")
    assert 'class="level"' in result._repr_svg_()
