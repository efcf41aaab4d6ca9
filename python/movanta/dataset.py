"""Renders a data set on a Dask cluster: one task per row of a settings table, each rendered by a
worker to its own files, the labels gathered into one file.

    python -m movanta.dataset [--scheduler ADDRESS | --workers N] RENDERER-OPTIONS...

RENDERER-OPTIONS are movanta-render's own: a table (--manifest FILE, or --count N with ranges and
lists to draw from), --labels FILE, --track FOLDER, --manifest-out FILE, and any option as the
rows' default. Without --scheduler, a LocalCluster of N single-threaded worker processes (by
default one per core) renders the rows. With --scheduler, the cluster's workers must see the table,
the inputs and the output folders at the same paths, on a shared file system: the paths the options
give are made absolute here, against the folder this runs in, before they are sent (so the labels
name the outputs by their absolute paths); paths inside a manifest's columns are read by the
workers as they are, so give them absolute.

Every row is rendered exactly as ``movanta-render --manifest`` renders it, so the outputs and the
labels are the same, bit for bit, however many workers share the work.
"""

import argparse
import functools
import sys
import uuid

from . import _movanta

# Dask schedules the rows: the renderer's own ways of spreading them do not apply.
_REFUSED = ("--jobs", "--shard")


@functools.lru_cache(maxsize=1)
def _table(arguments, run):
    """The table, read once per worker and run: reading a large one costs as much as a render."""
    return _movanta.Table(list(arguments))


def render_row(arguments, run, row):
    """One task: renders row `row` of the table the renderer's `arguments` give; returns the
    renderer's one-line summary and the row's label. `run` names the run, so that a worker that
    outlives one (on a long-running cluster) reads the table anew for the next."""
    return _table(tuple(arguments), run).render_row(row)


def _given(arguments, option):
    return any(argument == option or argument.startswith(option + "=") for argument in arguments)


def _worker_count(text):
    count = int(text)
    if count < 1:
        raise argparse.ArgumentTypeError(f"'{text}' is not 1 or more")
    return count


def _command_line(argv):
    parser = argparse.ArgumentParser(
        prog="python -m movanta.dataset", allow_abbrev=False,
        description="Renders a settings table as Dask tasks, one per row; any other option is "
                    "movanta-render's (see movanta-render --help).")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running Dask scheduler, e.g. tcp://host:8786")
    where.add_argument("--workers", metavar="N", type=_worker_count,
                       help="worker processes of the LocalCluster started otherwise (default: one per core)")
    parser.add_argument("--connect-timeout", metavar="S", type=float, default=10.0,
                        help="how long to wait for the --scheduler to answer (default: 10 s)")
    options, arguments = parser.parse_known_args(argv)
    for refused in _REFUSED:
        if _given(arguments, refused):
            parser.error(f"{refused}: Dask schedules the rows; give --workers N or --scheduler ADDRESS")
    if not _given(arguments, "--manifest") and not _given(arguments, "--count"):
        parser.error("give a table: --manifest FILE, or --count N with ranges and lists to draw from")
    return options, arguments


def _client(options):
    from dask.distributed import Client, LocalCluster

    if options.scheduler:
        return Client(options.scheduler, timeout=options.connect_timeout)
    # One thread per worker: a render keeps a core busy by itself.
    cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    return Client(cluster)


def render_table(arguments, table, client):
    """Renders every row of `table`, read from `arguments` (movanta-render's options), on `client`;
    writes the labels as the renderer would, and returns how many rows failed."""
    failed = 0
    tasks = {}
    run = uuid.uuid4().hex
    for row, error in table.rows:
        if error:
            print(f"movanta.dataset: {error}", file=sys.stderr)
            failed += 1
        else:
            tasks[client.submit(render_row, arguments, run, row, pure=False)] = row

    from dask.distributed import as_completed

    labels = {}
    for task in as_completed(tasks):
        row = tasks[task]
        try:
            summary, label = task.result()
        except Exception as error:  # a row that fails leaves the others to finish
            print(f"movanta.dataset: row {row}: {error}", file=sys.stderr)
            failed += 1
            continue
        print(summary, flush=True)
        labels[row] = label

    if table.labels:
        _movanta.write_labels(table.labels, [labels[row] for row in sorted(labels)])
    count = len(table.rows)
    print(f"rendered {count - failed} of {count} rows" + (f"; {failed} failed" if failed else "")
          + (f"; labels {table.labels}" if table.labels else ""))
    return failed


def main(argv=None):
    options, arguments = _command_line(sys.argv[1:] if argv is None else argv)
    try:
        table = _movanta.Table(arguments)
        # A worker elsewhere, in a folder of its own, finds the files where they are from here.
        if options.scheduler:
            arguments = _movanta.absolute_arguments(arguments)
    except ValueError as error:
        print(f"movanta.dataset: {error}", file=sys.stderr)
        return 2
    try:
        table.prepare()
    except _movanta.RenderError as error:
        print(f"movanta.dataset: {error}", file=sys.stderr)
        return 1
    try:
        client = _client(options)
    except Exception as error:  # an address Dask cannot read, or a scheduler that does not answer
        print(f"movanta.dataset: cannot reach the scheduler at {options.scheduler}: {error}", file=sys.stderr)
        return 1
    with client:
        return 1 if render_table(arguments, table, client) else 0


if __name__ == "__main__":
    # Run as a module (python -m), this file is __main__, whose functions Dask would send by value to
    # workers that have no such module: the tasks name the imported module's instead.
    from movanta.dataset import main as imported_main

    sys.exit(imported_main())
