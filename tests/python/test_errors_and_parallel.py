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


def busy_fraction(run):
    """CPU time of the process over the wall time of run()."""
    start, cpu = time.perf_counter(), time.process_time()
    run()
    return (time.process_time() - cpu) / (time.perf_counter() - start)


@pytest.mark.skipif((os.cpu_count() or 1) < 4, reason="needs four cores")
def test_calc_many_uses_several_cores():
    sources = ["c1ccc2cc3ccccc3cc2c1"] * 3000
    # On one thread the fraction stays at 1; the best of three rounds, on a shared machine.
    fractions = [busy_fraction(lambda: list(tavolen.calc_many(sources, processes=8)))
                 for _ in range(3)]
    assert max(fractions) > 1.25


@pytest.mark.skipif((os.cpu_count() or 1) < 4, reason="needs four cores")
def test_calculations_on_python_threads_overlap():
    # A 50-atom ring takes a fraction of a millisecond on the classic solver, which runs on one
    # thread. Held, the GIL would make eight threads take as long as one doing all the calls.
    n = 50
    ring = np.zeros((n, n))
    for i in range(n):
        ring[i, (i + 1) % n] = ring[(i + 1) % n, i] = 1.0
    threads, calls = 8, 20

    def work(count):
        for _ in range(count):
            tavolen.calc(ring, electrons=n)

    def on_threads():
        running = [threading.Thread(target=work, args=(calls,)) for _ in range(threads)]
        for thread in running:
            thread.start()
        for thread in running:
            thread.join()

    serial = min(wall_time(lambda: work(threads * calls)) for _ in range(3))
    parallel = min(wall_time(on_threads) for _ in range(3))
    assert serial > 1.25 * parallel


def wall_time(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start

