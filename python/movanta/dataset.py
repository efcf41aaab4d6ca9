"""Renders a data set on a Dask cluster: one task per row of a settings table, each rendered by a
worker to its own files, the labels gathered into one file.

    python -m movanta.dataset [--scheduler ADDRESS | --workers N] RENDERER-OPTIONS...

RENDERER-OPTIONS are movanta-render's own: a table (--manifest FILE, or --count N with ranges and
lists to draw from), --labels FILE, --track FOLDER, --manifest-out FILE, and any option as the
rows' default. Without --scheduler, a LocalCluster of N single-threaded worker processes (by
default one per core) renders the rows. With --scheduler, the cluster's workers must see the table,
the inputs and the output folders at the same paths: give absolute paths on a shared file system.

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


def _command_line(argv):
    parser = argparse.ArgumentParser(
        prog="python -m movanta.dataset", allow_abbrev=False,
        description="Renders a settings table as Dask tasks, one per row; any other option is "
                    "movanta-render's (see movanta-render --help).")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running Dask scheduler, e.g. tcp://host:8786")
    where.add_argument("--workers", metavar="N", type=int,
                       help="worker processes of the LocalCluster started otherwise (default: one per core)")
    options, arguments = parser.parse_known_args(argv)
    for refused in _REFUSED:
        if any(argument == refused or argument.startswith(refused + "=") for argument in arguments):
            parser.error(f"{refused}: Dask schedules the rows; give --workers N or --scheduler ADDRESS")
    return options, arguments


def _client(options):
    from dask.distributed import Client, LocalCluster

    if options.scheduler:
        return Client(options.scheduler)
    # One thread per worker: a render keeps a core busy by itself.
    cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    return Client(cluster)


def render_table(arguments, table, client):
    """Renders every row of `table`, read from `arguments` (movanta-render's options), on `client`;
    writes the labels and the table as the renderer would, and returns how many rows failed."""
    if table.table_out:
        with open(table.table_out, "w", newline="", encoding="utf-8") as file:
            file.write(table.table_csv)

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
    except ValueError as error:
        print(f"movanta.dataset: {error}", file=sys.stderr)
        return 2
    with _client(options) as client:
        return 1 if render_table(arguments, table, client) else 0


if __name__ == "__main__":
    sys.exit(main())
