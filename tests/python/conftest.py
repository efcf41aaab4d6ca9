# What the Python tests share: the built renderer, run as a program the way a user runs it, to compare
# the module with, and 32-bit float WAV files written and read without the module or the renderer.
import os
import pathlib
import subprocess

import pytest

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def renderer():
    """Runs movanta-render with the given arguments in `cwd`; returns the finished process."""
    program = pathlib.Path(os.environ.get("MOVANTA_RENDER_PROGRAM", CHECKOUT / "build/tools/movanta-render"))
    if not program.exists():
        pytest.fail(f"movanta-render not found at {program}: build it, or set MOVANTA_RENDER_PROGRAM")

    def run(*arguments, cwd=None):
        return subprocess.run([str(program), *map(str, arguments)], cwd=cwd, capture_output=True, text=True,
                              timeout=600)

    return run
