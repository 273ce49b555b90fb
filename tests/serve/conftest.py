"""The started server the API tests share, and the calc program to compare its answers with."""

import os
import subprocess
import sys
import pathlib

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from lab import Lab, tavolen_binary  # noqa: E402


@pytest.fixture(scope="session")
def lab():
    if not os.access(tavolen_binary(), os.X_OK):
        pytest.skip("no tavolen program: set TAVOLEN_BINARY")
    server = Lab("-j", "4")
    yield server
    assert server.stop() == 0


@pytest.fixture(scope="session")
def calc_json():
    """The document `tavolen calc --json -` writes, or its exit status and standard error."""

    def run(*args):
        done = subprocess.run([tavolen_binary(), "calc", *args, "--json", "-"],
                              capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr

    return run
