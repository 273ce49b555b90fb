"""A SciPy sparse matrix goes on the sparse path: its window is the command line's for the same
Matrix Market file, and the dense calculation's slice."""

import json

import numpy as np
import pytest

import tavolen

scipy = pytest.importorskip("scipy")
import scipy.io  # noqa: E402
import scipy.sparse  # noqa: E402


def flake(tavolen_program, tmp_path, shape, *options):
    path = tmp_path / "flake.mtx"
    tavolen_program("build", "--graphene", shape, *options, "-o", path)
    return path, scipy.io.mmread(path).tocsr()


def test_sparse_matrix_window_is_the_command_lines(tavolen_program, tmp_path):
    path, matrix = flake(tavolen_program, tmp_path, "patch:14:14", "--disorder", "0.6")
    result = tavolen.calc(matrix, frontier=8, dos=128)
    line = tavolen_program("calc", "--frontier", "8", "--dos=128", "--json", "-", path)
    document = json.loads(line.stdout)
    assert [o["orbital"] for o in document["orbitals"]] == list(result.orbitals)
    np.testing.assert_allclose(result.x, [o["x"] for o in document["orbitals"]], atol=1e-9)
    assert result.homo[0] == document["homo"]["orbital"]
    assert result.above + len(result.x) + result.below == matrix.shape[0]
    assert len(result.dos["x"]) == 256 and result.pi_energy_estimate[1] > 0


def test_dos_vectors_and_tolerance_reach_the_density_as_on_the_command_line(tavolen_program,
                                                                            tmp_path):
    path, matrix = flake(tavolen_program, tmp_path, "patch:12:12", "--disorder", "0.8")
    result = tavolen.calc(matrix, dos=64, dos_vectors=6)
    line = tavolen_program("calc", "--dos=64", "--dos-vectors", "6", "--json", "-", path)
    document = json.loads(line.stdout)
    assert result.dos["vectors"] == document["dos"]["vectors"] == 6
    assert result.pi_energy_estimate == pytest.approx(
        (document["pi_energy_estimate"]["value"], document["pi_energy_estimate"]["error"]))
    tight = tavolen.calc(matrix, dos=64, dos_vectors=2, dos_tolerance=result.pi_energy_estimate[1])
    assert tight.dos["vectors"] > 2
    assert tight.pi_energy_estimate[1] <= result.pi_energy_estimate[1]
    for wrong in ({"dos_vectors": 1}, {"dos_tolerance": 0.0}, {"dos_tolerance": -1.0}):
        with pytest.raises(ValueError, match="dos_"):
            tavolen.calc(matrix, **wrong)


def test_sparse_window_is_a_slice_of_the_dense_spectrum(tavolen_program, tmp_path):
    _, matrix = flake(tavolen_program, tmp_path, "triangle:7")
    result = tavolen.calc(matrix, electrons=matrix.shape[0] + 1)
    dense = tavolen.calc(matrix.toarray(), electrons=matrix.shape[0] + 1)
    np.testing.assert_allclose(result.x, dense.x[result.orbitals - 1], atol=1e-9)
    np.testing.assert_allclose(result.occupations, dense.occupations[result.orbitals - 1],
                               atol=1e-6)
    assert result.homo[0] == dense.homo.orbital


def test_non_symmetric_sparse_matrix_is_refused_with_its_place():
    matrix = scipy.sparse.coo_matrix(([1.0, 2.0], ([0, 1], [1, 0])), shape=(3, 3))
    with pytest.raises(ValueError, match="not symmetric"):
        tavolen.calc(matrix)


PYRIDINE_XYZ = """11
pyridine
N 1.3930 0.0000 0
C 0.6965 1.2064 0
C -0.6965 1.2064 0
C -1.3930 0.0000 0
C -0.6965 -1.2064 0
C 0.6965 -1.2064 0
H 1.2350 2.1390 0
H -1.2350 2.1390 0
H -2.4700 0.0000 0
H -1.2350 -2.1390 0
H 1.2350 -2.1390 0
"""


def test_an_xyz_files_heteroatoms_take_a_named_set_as_on_the_command_line(tmp_path):
    path = tmp_path / "pyridine.xyz"
    path.write_text(PYRIDINE_XYZ)
    with pytest.raises(ValueError, match="element 'N'"):
        tavolen.calc(path)
    for params in ("streitwieser", "van-catledge"):
        from_xyz = tavolen.calc(path, params=params)
        from_smiles = tavolen.calc("c1ccncc1", params=params)
        np.testing.assert_allclose(from_xyz.x, from_smiles.x, atol=1e-12)


def test_a_sparse_matrix_takes_charge_and_refuses_the_dense_models_changes():
    ring = scipy.sparse.diags([np.ones(5), np.ones(5)], [1, -1], format="lil")
    ring[0, 5] = ring[5, 0] = 1.0
    matrix = ring.tocsr()
    assert tavolen.calc(matrix).document["pi_electrons"] == 6
    cation = tavolen.calc(matrix, charge=1)
    assert cation.document["pi_electrons"] == 5
    assert cation.occupations.sum() + 2 * cation.above == pytest.approx(5.0)
    for changes, reason in (({"omega": True}, "omega needs the dense"),
                            ({"twist": [(1, 2)]}, "twist needs the dense"),
                            ({"charge": 1, "electrons": 6}, "exclude each other")):
        with pytest.raises(ValueError, match=reason):
            tavolen.calc(matrix, **changes)
