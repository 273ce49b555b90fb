"""Periodic cells from Python: a SMILES repeat unit, an ASE Atoms or an extended XYZ file gives a
BandResult of NumPy arrays, the command line's bands for the same cell, and the gaps of a NumPy
Bloch sum over the cell it reports."""

import json

import numpy as np
import pytest

import tavolen


def numpy_bands(document, points):
    """eigvalsh of H(k) = sum of H_R e^{ik.R}, built from the document's cell, descending."""
    cell = document["cell"]
    h = np.diag(np.array(cell["h"], dtype=complex))
    bands = []
    for k in points:
        matrix = h.copy()
        for bond in cell["bonds"]:
            a, b = bond["atoms"][0] - 1, bond["atoms"][1] - 1
            term = bond["k"] * np.exp(2j * np.pi * np.dot(k, bond["cell"]))
            matrix[a, b] += term
            matrix[b, a] += np.conj(term)
        bands.append(np.sort(np.linalg.eigvalsh(matrix))[::-1])
    return np.array(bands)


def test_a_repeat_unit_gives_numpy_bands():
    result = tavolen.calc("[*]C=C[*]", bands=20)
    assert isinstance(result, tavolen.BandResult)
    assert result.x.shape == (21, 2)
    assert result.k.shape == (21, 3)
    assert [label for label, _ in result.path] == ["G", "X"]
    np.testing.assert_allclose(result.x[:, 0], 2 * np.cos(np.pi * result.k[:, 0]), atol=1e-12)
    assert result.band_gap["metallic"]
    assert result.pi_energy_per_cell[0] == 2
    assert result.k_unit == "1/a"
    assert "BandResult" in repr(result)


@pytest.mark.parametrize("unit, params", [("[*]c1ccc([*])cc1", None),
                                          ("[*]c1ccc([*])s1", "van-catledge")])
def test_gaps_agree_with_a_numpy_bloch_sum(unit, params):
    result = tavolen.calc(unit, params=params, bands=30, kmesh=30)
    points = [np.array([m / 30, 0, 0]) for m in range(30)] + list(result.k)
    theirs = numpy_bands(result.document, points)
    valence = result.pi_electrons // 2 - 1
    gap = theirs[:, valence].min() - theirs[:, valence + 1].max()
    assert result.band_gap["x"] == pytest.approx(gap, abs=1e-10)
    np.testing.assert_allclose(result.x, theirs[30:], atol=1e-10)


def test_ase_atoms_are_taken_as_cells():
    ase = pytest.importorskip("ase")
    d = 1.42
    sheet = ase.Atoms("C2", positions=[(0, 0, 0), (0, d, 0)],
                      cell=[(np.sqrt(3) * d, 0, 0), (np.sqrt(3) / 2 * d, 1.5 * d, 0), (0, 0, 10)],
                      pbc=(True, True, False))
    result = tavolen.calc(sheet, bands=12)
    labels = dict(result.path)
    assert result.x[labels["K"]] == pytest.approx([0, 0], abs=1e-9)
    assert result.x[labels["M"]] == pytest.approx([1, -1], abs=1e-9)
    assert result.x[0] == pytest.approx([3, -3], abs=1e-9)
    assert result.k_unit == "1/angstrom"


def test_an_extended_xyz_file_is_the_command_lines_cell(tavolen_program, tmp_path):
    path = tmp_path / "ribbon.xyz"
    tavolen_program("build", "--graphene", "ribbon:armchair:3", "--periodic", "-o", path)
    result = tavolen.calc(path, bands=10)
    document = json.loads(tavolen_program("calc", "--bands=10", "--json", "-", path).stdout)
    np.testing.assert_allclose(result.x, document["bands"]["x"], atol=0)
    assert result.band_gap == document["band_gap"]


@pytest.mark.parametrize("source, options, message", [
    ("C=C[*]", {"bands": True}, "it has 1"),
    ("[*]C=C[*]", {"twist": [(1, 2)]}, "--twist does not go with a periodic cell"),
    ("[*]C=C[*]", {"kpath": "G 0 0 0"}, "at least two corners"),
    ("[*]C=C[*]", {"electrons": 9}, "9 pi electrons a cell"),
])
def test_bad_cells_raise_value_error(source, options, message):
    with pytest.raises(ValueError, match=message.replace("[", r"\[")):
        tavolen.calc(source, **options)
