# Checks the Dask recipe: python -m movanta.dataset on a LocalCluster of two worker processes renders a
# drawn table (one task per row, written by the workers) to the same files, bit for bit, as
# movanta-render renders the same command line in one process: every output, every track, the drawn
# table and the labels gathered into one file. The program is the reference; the two runs work in
# folders of their own, so no file of one can stand in for the other's.
import filecmp
import os
import subprocess
import sys

import movanta

# A few short rows, drawn: sources, speeds, passes and microphones (stereo and 5.1) vary.
TABLE = ["--count", "4", "--seed", "7", "--source", "noise|buzz", "--speed", "20mph..90mph", "--time-to-peak",
         "0.3..0.6", "--duration", "0.5", "--mic", "ortf|5.1", "--output-folder", "out", "--track", "tracks",
         "--manifest-out", "table.csv", "--labels", "labels.csv"]


def test_dask_run_renders_what_the_program_renders(tmp_path, renderer):
    runs = {}
    for name in ("program", "dask"):
        folder = tmp_path / name
        (folder / "out").mkdir(parents=True)
        (folder / "tracks").mkdir()
        runs[name] = folder

    program = renderer(*TABLE, cwd=runs["program"])
    assert program.returncode == 0, program.stderr

    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [os.path.dirname(os.path.dirname(movanta.__file__)), os.environ.get("PYTHONPATH", "")]))
    dask = subprocess.run([sys.executable, "-m", "movanta.dataset", "--workers", "2", *TABLE], cwd=runs["dask"],
                          env=environment, capture_output=True, text=True, timeout=600)
    assert dask.returncode == 0, dask.stderr
    assert "rendered 4 of 4 rows; labels labels.csv" in dask.stdout

    files = sorted(str(path.relative_to(runs["program"])) for path in runs["program"].rglob("*") if path.is_file())
    assert len(files) == 4 + 4 + 2  # outputs, tracks, the table and the labels
    assert files == sorted(str(path.relative_to(runs["dask"])) for path in runs["dask"].rglob("*") if path.is_file())
    for file in files:
        assert filecmp.cmp(runs["program"] / file, runs["dask"] / file, shallow=False), file
