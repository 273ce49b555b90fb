"""The walk-through runs as a script, and the help explains every argument."""

import inspect
import os
import pathlib
import subprocess
import sys

import pytest

import tavolen

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def test_notebook_runs_as_a_script():
    done = subprocess.run([sys.executable, str(SOURCE / "examples" / "notebook.py")],
                          capture_output=True, text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert "naphthalene" in done.stdout


@pytest.mark.parametrize("function", [tavolen.calc, tavolen.calc_many])
def test_help_explains_every_argument(function):
    for name in inspect.signature(function).parameters:
        assert f"\n    {name} :" in function.__doc__, name


def test_the_version_is_the_programs(tavolen_program):
    printed = tavolen_program("--version").stdout.decode().splitlines()[0]
    assert printed == f"tavolen {tavolen.__version__}"
