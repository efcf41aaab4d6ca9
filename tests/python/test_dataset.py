# Checks the Dask recipe, python -m movanta.dataset, as a user runs it: on a LocalCluster of two worker
# processes, and on a cluster started apart (a `dask scheduler` and a `dask worker` process working
# in a folder of their own, as on other machines), it renders a drawn table (one task per row,
# written by the workers) to the same files, bit for bit, as movanta-render renders the same command
# line in one process: every output, every track, the drawn table and the labels gathered into one
# file. The paths are relative, so a worker that resolved them in its own folder would write the
# files there instead. The program is the reference; the runs work in folders of their own, so no
# file of one can stand in for the other's. And the recipe refuses, in one line and before anything
# renders, what cannot work: unusable output paths (with movanta-render's own messages), a worker
# count under one, a command line that is no table, a scheduler it cannot reach.
import filecmp
import os
import queue
import subprocess
import sys
import threading

import pytest

import movanta

# A few short rows, drawn: sources, speeds, passes and microphones (stereo and 5.1) vary.
TABLE = ["--count", "4", "--seed", "7", "--source", "noise|buzz", "--speed", "20mph..90mph", "--time-to-peak",
         "0.3..0.6", "--duration", "0.5", "--mic", "ortf|5.1", "--output-folder", "out", "--track", "tracks",
         "--manifest-out", "table.csv", "--labels", "labels.csv"]

ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join(
    [os.path.dirname(os.path.dirname(movanta.__file__)), os.environ.get("PYTHONPATH", "")]))


def run_recipe(*arguments, cwd):
    return subprocess.run([sys.executable, "-m", "movanta.dataset", *map(str, arguments)], cwd=cwd,
                          env=ENVIRONMENT, capture_output=True, text=True, timeout=600)


def started(*command, cwd, ready):
    """Starts a Dask program and waits for the line of its log that holds `ready`; returns the
    process and that line. The log is read on a thread, so that a program that never says it is
    ready fails the test instead of hanging it."""
    process = subprocess.Popen([sys.executable, "-m", *command], cwd=cwd, env=ENVIRONMENT, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(line) for line in process.stderr] + [lines.put("")],
                     daemon=True).start()
    while True:
        line = lines.get(timeout=120)
        if ready in line:
            return process, line
        if not line:
            pytest.fail(f"{command[0]} ended before it was ready (exit {process.wait()})")


@pytest.fixture
def cluster(tmp_path):
    """A scheduler on a free port of 127.0.0.1 and one single-threaded worker, each a process of its
    own working in a folder of its own; yields the scheduler's address, and stops both."""
    processes = []
    try:
        (tmp_path / "scheduler").mkdir()
        (tmp_path / "worker").mkdir()
        scheduler, line = started("distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0",
                                  "--no-dashboard", cwd=tmp_path / "scheduler", ready="Scheduler at:")
        processes.append(scheduler)
        address = line.split("Scheduler at:")[1].strip()
        worker, _ = started("distributed.cli.dask_worker", address, "--nworkers", "1", "--nthreads", "1",
                            "--no-dashboard", "--no-nanny", cwd=tmp_path / "worker", ready="Registered to:")
        processes.append(worker)
        yield address
    finally:
        for process in reversed(processes):
            process.terminate()
        for process in reversed(processes):
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def files_in(folder):
    return sorted(str(path.relative_to(folder)) for path in folder.rglob("*") if path.is_file())


@pytest.mark.parametrize("where", ["local", "scheduler"])
def test_dask_run_renders_what_the_program_renders(tmp_path, renderer, request, where):
    runs = {}
    for name in ("program", "dask"):
        folder = tmp_path / name
        (folder / "out").mkdir(parents=True)
        (folder / "tracks").mkdir()
        runs[name] = folder

    program = renderer(*TABLE, cwd=runs["program"])
    assert program.returncode == 0, program.stderr

    cluster = ["--workers", "2"] if where == "local" else ["--scheduler", request.getfixturevalue("cluster")]
    dask = run_recipe(*cluster, *TABLE, cwd=runs["dask"])
    assert dask.returncode == 0, dask.stderr
    assert "rendered 4 of 4 rows; labels " in dask.stdout

    files = files_in(runs["program"])
    assert len(files) == 4 + 4 + 2  # outputs, tracks, the table and the labels
    assert files == files_in(runs["dask"])
    for file in files:
        if where == "scheduler" and file == "labels.csv":
            # Sent to the cluster, the paths are absolute: the labels name the outputs so.
            labels = (runs["dask"] / file).read_text().replace(f"{runs['dask']}/", "")
            assert labels == (runs["program"] / file).read_text()
        else:
            assert filecmp.cmp(runs["program"] / file, runs["dask"] / file, shallow=False), file
    if where == "scheduler":
        assert not [name for name in files_in(tmp_path / "worker") if name.endswith((".wav", ".csv"))]


# Output paths the renderer refuses before it renders: the recipe's message is the program's own.
UNUSABLE_OUTPUTS = [
    ["--labels", "missing/labels.csv"],
    ["--track", "missing"],
]


@pytest.mark.parametrize("options", UNUSABLE_OUTPUTS, ids=["labels", "track"])
def test_unusable_outputs_are_refused_before_rendering(tmp_path, renderer, options):
    table = ["--count", "2", "--source", "sine", "--duration", "0.1", "--output-folder", ".", *options]
    program = renderer(*table, cwd=tmp_path)
    assert program.returncode == 1
    dask = run_recipe("--workers", "1", *table, cwd=tmp_path)
    assert dask.returncode == 1
    assert dask.stderr.strip() == program.stderr.strip().replace("movanta-render:", "movanta.dataset:")
    assert not list(tmp_path.glob("*.wav"))


@pytest.mark.parametrize("arguments, status, message", [
    (["--workers", "0", *TABLE], 2, "--workers: '0' is not 1 or more"),
    (["--workers", "-2", *TABLE], 2, "--workers: '-2' is not 1 or more"),
    (["--output-folder", "out"], 2, "give a table: --manifest FILE, or --count N"),
    (["--scheduler", "nonsense://nowhere", *TABLE], 1, "movanta.dataset: cannot reach the scheduler at nonsense://"),
    # A port of this machine that nothing listens on, found by binding it and letting it go.
    (["--connect-timeout", "2", "--scheduler", "tcp://127.0.0.1:{free_port}", *TABLE], 1,
     "movanta.dataset: cannot reach the scheduler at tcp://127.0.0.1:"),
], ids=["no workers", "negative workers", "no table", "malformed address", "nobody listening"])
def test_what_cannot_run_is_refused_in_one_line(tmp_path, arguments, status, message):
    import socket

    (tmp_path / "out").mkdir()
    (tmp_path / "tracks").mkdir()
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        free_port = probe.getsockname()[1]
    run = run_recipe(*(argument.format(free_port=free_port) for argument in arguments), cwd=tmp_path)
    assert run.returncode == status, run.stderr
    assert message in run.stderr
    assert "Traceback" not in run.stderr
    assert not list(tmp_path.rglob("*.wav"))
