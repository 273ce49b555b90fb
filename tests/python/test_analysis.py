"""The analyses beyond the indices through the Python module, and its charge=, twist= and
omega= arguments."""

import json
import math

import pytest

import tavolen

from conftest import EXAMPLES


def test_allyl_radical_spin_and_somo():
    result = tavolen.calc("C=C[CH2]")
    assert result.spin_densities.tolist() == pytest.approx([0.5, 0.0, 0.5], abs=1e-12)
    assert result.somo.orbital == 2
    assert result.superdelocalizabilities is None
    assert any("superdelocalizabilities" in w for w in result.warnings)


def test_benzene_published_values():
    result = tavolen.calc("c1ccccc1")
    assert result.localization_energies["electrophilic"][0] == pytest.approx(2.536, abs=5e-4)
    assert result.aromaticity["tre"] == pytest.approx(0.2726, abs=6e-5)
    assert result.aromaticity["percent_tre"] == pytest.approx(3.528, abs=6e-4)
    assert result.aromaticity["repe"] == pytest.approx(0.065, abs=6e-4)
    assert result.matching_polynomial == [1, 0, -6, 0, 9, 0, -2]
    assert result.frontier_densities["homo"].tolist() == pytest.approx([1 / 3] * 6, abs=1e-12)
    assert [bond.length for bond in result.bonds] == pytest.approx([1.388] * 6, abs=5e-4)
    assert result.somo is None and result.omega is None


def test_butadiene_bond_orders_keep_their_sign():
    assert tavolen.calc("C=CC=C").bond_orders[0, 3] == pytest.approx(-0.447, abs=5e-4)


def test_charge_makes_the_radical_cation():
    cation = tavolen.calc("c1ccccc1", charge=1)
    assert cation.pi_electrons == 5
    assert cation.spin_densities.sum() == pytest.approx(1.0, abs=1e-12)
    assert cation.somo is not None
    assert any("open shell" in w for w in cation.warnings)
    assert cation.aromaticity["repe"] is None


def test_twist_gives_the_moebius_ring():
    moebius = tavolen.calc("c1ccccc1", twist=[(1, 6)])
    assert sorted(moebius.x.tolist()) == pytest.approx(
        [-math.sqrt(3)] * 2 + [0.0] * 2 + [math.sqrt(3)] * 2, abs=1e-12)
    assert [level.degeneracy for level in moebius.levels] == [2, 2, 2]
    assert moebius.bonds[1].k == -1.0  # bond 1-6, second in the list


def test_omega_converges_and_reports_itself():
    result = tavolen.calc("C=CC=O", omega=True)
    assert result.omega["w"] == 1.4 and result.omega["iterations"] > 0
    assert result.matrix.diagonal().tolist() == result.omega["h"]
    document = json.loads(result.to_json())
    assert document["omega"] == result.omega


def test_calc_many_takes_the_same_arguments():
    results = list(tavolen.calc_many(["c1ccccc1", "C=CC=C"], charge=-1, processes=2))
    assert [r.pi_electrons for r in results] == [7, 5]


@pytest.mark.parametrize("arguments, error", [
    ({"charge": 1, "electrons": 5}, ValueError),
    ({"twist": [(1, 3)]}, ValueError),
    ({"twist": [(1, 1)]}, ValueError),
    ({"twist": ["1-2"]}, TypeError),
    ({"charge": 1.5}, TypeError),
    ({"omega": "yes"}, TypeError),
    ({"omega": -1.0}, ValueError),
])
def test_bad_arguments_are_refused(arguments, error):
    with pytest.raises(error):
        tavolen.calc("c1ccccc1", **arguments)


def test_omega_needs_atom_types():
    with pytest.raises(ValueError, match="classic input file"):
        tavolen.calc(str(EXAMPLES[0]), omega=True)
    with pytest.raises(ValueError, match="classic input file"):
        tavolen.calc([[0, 1], [1, 0]], electrons=2, omega=True)
