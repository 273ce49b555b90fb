"""Bad input of the Python module as a table: each raises its exception with the command line's
message, before the work it would cost; RDKit molecules edited on another thread cannot crash
the interpreter, and Ctrl+C stops calc_many."""

import os
import signal
import threading

import numpy as np
import pytest
from rdkit import Chem

import tavolen

# Thirty rings without a Kekulé structure: 150 atoms surely in the pi system.
UNKEKULIZABLE = ".".join(["c1cccc1"] * 30)


def many(sources, **options):
    return list(tavolen.calc_many(sources, **options))


@pytest.mark.parametrize("call, exception, message", [
    (lambda: many(["C=C"], processes=100000), ValueError, "processes 100000 is more threads"),
    (lambda: many(["C=C"], processes=2**32 - 1), ValueError, "is more threads"),
    (lambda: many(["C=C"], processes=0), ValueError, "bad value '0' for processes"),
    (lambda: tavolen.calc("C=C", params="sets/"), OSError, "it is a directory"),
    (lambda: tavolen.calc("C=C", max_atoms=0), ValueError, "bad value '0' for max_atoms"),
    # Refused by its rows, before the 968 MB of the matrix are converted or copied.
    (lambda: tavolen.calc(np.zeros((11000, 11000)), electrons=2), ValueError,
     "11000 pi atoms are more than max_atoms=10000"),
    (lambda: tavolen.calc(np.zeros((300, 300)), electrons=2, max_atoms=100), ValueError,
     "300 pi atoms are more than max_atoms=100"),
    (lambda: tavolen.calc(UNKEKULIZABLE, max_atoms=100), ValueError,
     "150 pi atoms are more than max_atoms=100"),
    (lambda: tavolen.calc(Chem.MolFromSmiles(UNKEKULIZABLE, sanitize=False), max_atoms=100),
     ValueError, "150 pi atoms are more than max_atoms=100"),
    (lambda: tavolen.calc("C=C[C-2]C=C"), ValueError, "atom 3 (C) has no pi type in the model"),
    (lambda: tavolen.calc("*C=C"), ValueError, "query or dummy atom"),
    (lambda: tavolen.calc("c1ccccc1\0C(=O)O"), ValueError, "NUL byte at position 9"),
])
def test_bad_input_raises_before_the_work(tmp_path, monkeypatch, call, exception, message):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "sets").mkdir()
    with pytest.raises(exception) as raised:
        call()
    assert message in str(raised.value)


def test_a_refusal_in_calc_many_names_max_atoms():
    [result] = many([np.zeros((300, 300))], electrons=2, max_atoms=100)
    assert "more than max_atoms=100" in result.error


def test_molecules_edited_on_another_thread_are_read_whole():
    molecule = Chem.RWMol(Chem.MolFromSmiles("c1ccc2ccccc2c1"))
    stop = threading.Event()
    failures = []

    def edit():
        while not stop.is_set():
            # An atom of its own, added and removed: the atom and bond lists are reallocated.
            molecule.RemoveAtom(molecule.AddAtom(Chem.Atom(6)))

    def compute():
        try:
            for _ in range(200):
                assert len(tavolen.calc(molecule).x) == 10
            for result in tavolen.calc_many([molecule] * 200, processes=2):
                assert result.error is None and len(result.x) == 10
        except Exception as error:  # noqa: BLE001 - reported below
            failures.append(error)

    editor = threading.Thread(target=edit)
    readers = [threading.Thread(target=compute) for _ in range(2)]
    editor.start()
    for reader in readers:
        reader.start()
    for reader in readers:
        reader.join()
    stop.set()
    editor.join()
    assert failures == []


def test_ctrl_c_stops_calc_many():
    # Each chunk of polyenes of 400 atoms keeps the threads busy well past the signal.
    chain = "C=C" * 200
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    taken = 0
    with pytest.raises(KeyboardInterrupt):
        for _ in tavolen.calc_many([chain] * 100000, processes=2):
            taken += 1
    timer.cancel()
    assert taken < 100000
