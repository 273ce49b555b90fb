"""Where the tests find the command-line program and the source tree's examples."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = sorted((SOURCE / "examples").glob("*.dat"))


@pytest.fixture(scope="session")
def tavolen_program():
    program = os.environ.get("TAVOLEN_BINARY", str(SOURCE / "build" / "tavolen"))
    if not os.access(program, os.X_OK):
        pytest.skip("no tavolen program: set TAVOLEN_BINARY")

    def run(*args, check=True, cwd=None):
        return subprocess.run([program, *map(str, args)], capture_output=True, check=check,
                              cwd=cwd)

    return run
