"""What the module's tests share: the command line and the source tree they
compare the module with, both named by ctest in the environment."""

import os
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("TRANSKIT_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TRANSKIT = os.environ.get("TRANSKIT_BINARY", "transkit")
SAMPLES = SOURCE_DIR / "samples"


class Cli:
    """The transkit command line, run as a process."""

    def run(self, *args, check=False):
        result = subprocess.run([TRANSKIT, *map(str, args)], capture_output=True)
        if check and result.returncode != 0:
            raise AssertionError(result.stderr.decode(errors="replace"))
        return result

    def translate(self, source, out, *settings, to=None):
        args = ["translate"]
        if to:
            args += ["--to", to]
        for setting in settings:
            args += ["--set", setting]
        return self.run(*args, source, out)

    def failure_words(self, result):
        """The message after "transkit: " on the last line of standard error."""
        line = result.stderr.decode(errors="replace").strip().splitlines()[-1]
        assert line.startswith("transkit: "), line
        return line[len("transkit: "):]


@pytest.fixture
def cli():
    return Cli()


@pytest.fixture
def samples():
    return SAMPLES


@pytest.fixture
def source_dir():
    return SOURCE_DIR
