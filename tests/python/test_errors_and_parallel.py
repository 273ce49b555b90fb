"""Bad input raises the command line's message as the right exception; calc_many keeps order,
reports refusals in place and calculates on several cores; calculations leave the GIL."""

import os
import pathlib
import threading
import time

import numpy as np
import pytest
from rdkit import Chem

import tavolen


@pytest.mark.parametrize("smiles", ["C1CC", "xx", "[Fe]c1ccccc1", "CCCC", "C=C=C"])
def test_a_refused_smiles_raises_the_command_lines_message(tavolen_program, smiles):
    stderr = tavolen_program("calc", "--smiles", smiles, check=False).stderr.decode()
    with pytest.raises(ValueError) as raised:
        tavolen.calc(smiles)
    assert stderr.rstrip("\n").endswith(": " + str(raised.value))


@pytest.mark.parametrize("source, electrons, exception, message", [
    (pathlib.Path("no-such-file.mol"), None, FileNotFoundError, "cannot read 'no-such-file.mol'"),
    (np.zeros((2, 3)), 2, ValueError, "not square"),
    (np.array([[0, 1], [0.5, 0]]), 2, ValueError, "not symmetric at (1, 2)"),
    (np.array([[0, 1], [1, 0]]), None, ValueError, "needs electrons"),
    (np.array([[0, 1], [1, 0]]), 5, ValueError, "no orbital is left empty"),
    ("C=C", -1, ValueError, "electrons"),
    (42, None, TypeError, "not int"),
])
def test_bad_input_raises(source, electrons, exception, message):
    with pytest.raises(exception, match=None) as raised:
        tavolen.calc(source, electrons=electrons)
    assert message in str(raised.value)


@pytest.mark.parametrize("atoms", [50, 51, 400])
def test_an_overflowing_pi_energy_raises_at_every_size(atoms):
    matrix = np.zeros((atoms, atoms))
    matrix[0, 0], matrix[1, 1] = 1.7e308, 1.6e308
    with pytest.raises(ValueError, match="not a finite number"):
        tavolen.calc(matrix, electrons=4)


def test_a_file_of_several_molecules_is_refused_by_calc(tmp_path):
    several = tmp_path / "two.smi"
    several.write_text("C=C\nC=CC=C\n")
    with pytest.raises(ValueError, match="holds more than one molecule"):
        tavolen.calc(str(several))


def test_a_parameter_file_is_read_anew_at_every_call(tmp_path):
    params = tmp_path / "mine.tsv"
    for h in (0.5, 1.5):
        params.write_text(f"set\tmine\natom\tN\u00b7\t{h}\t1.0\n")
        pyridine = tavolen.calc("c1ccncc1", params=str(params))
        assert pyridine.params == "mine"
        assert pyridine.matrix[3, 3] == h  # the nitrogen's Coulomb integral, as the file has it


def test_a_folder_is_a_file_error(tmp_path):
    with pytest.raises(OSError, match="is a directory"):
        tavolen.calc(str(tmp_path))


@pytest.mark.parametrize("params, exception", [("nonesuch", ValueError),
                                                ("missing.tsv", OSError)])
def test_a_bad_parameter_set_raises(tavolen_program, params, exception):
    stderr = tavolen_program("calc", "--smiles", "C=C", "--params", params,
                             check=False).stderr.decode()
    with pytest.raises(exception) as raised:
        tavolen.calc("C=C", params=params)
    assert str(raised.value) in stderr


def test_calc_many_keeps_order_and_reports_errors_in_place():
    sources = ["C=C" * (1 + i % 7) for i in range(500)]
    sources[17] = "C1CC"
    sources[301] = 3.5
    # One RDKit molecule read by several threads at once.
    pyridine = Chem.MolFromSmiles("c1ccncc1")
    sources[400:480] = [pyridine] * 80
    results = list(tavolen.calc_many(iter(sources), processes=4))
    assert len(results) == len(sources)
    for i, (source, result) in enumerate(zip(sources, results)):
        if 400 <= i < 480:
            assert result.source == "rdkit" and len(result.x) == 6
        elif i == 17:
            assert "unclosed ring" in result.error
        elif i == 301:
            assert "not float" in result.error
            with pytest.raises(ValueError):
                result.x
        else:
            assert result.error is None and result.title == source


def test_calc_many_gives_calcs_results():
    sources = ["c1ccncc1", "C=CC=O", str(pathlib.Path(__file__).parents[2] / "examples" /
                                        "azulene.dat")]
    for one, many in zip(map(tavolen.calc, sources), tavolen.calc_many(sources, processes=2)):
        assert one.to_json() == many.to_json()


def ring(n):
    matrix = np.zeros((n, n))
    for i in range(n):
        matrix[i, (i + 1) % n] = matrix[(i + 1) % n, i] = 1.0
    return matrix


def ticks_during(run):
    """How often another Python thread got to run while run() was working."""
    ticks, stop = [0], threading.Event()

    def tick():
        while not stop.is_set():
            ticks[0] += 1
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    time.sleep(0.01)
    before = ticks[0]
    run()
    during = ticks[0] - before
    stop.set()
    ticker.join()
    return during


# A calculation that held the GIL would leave the other thread a tick or two, at the edges of the
# call; one that lets it go leaves it one a millisecond for the whole calculation. How many
# cores calc_many keeps busy is a figure of bench/python_calc.py.
@pytest.mark.parametrize("run", [
    lambda: tavolen.calc(ring(1200), electrons=1200),
    lambda: list(tavolen.calc_many([ring(700)] * 4, electrons=700, processes=2)),
], ids=["calc", "calc_many"])
def test_calculations_let_other_python_threads_run(run):
    assert ticks_during(run) >= 20


def test_a_refusal_names_the_keyword_not_the_option():
    with pytest.raises(ValueError) as raised:
        tavolen.calc("c1ccsc1")  # thiophene's S has no parameters in the default set
    assert "params='van-catledge'" in str(raised.value)
    assert "--params" not in str(raised.value)


def test_a_refused_result_keeps_its_name_and_title():
    good, refused = tavolen.calc_many(["C=C", "CC"])
    assert good.error is None and refused.error
    assert refused.name == "CC" and refused.title == "CC"
    with pytest.raises(ValueError):
        refused.homo_lumo_gap
