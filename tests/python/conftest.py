"""Shared fixtures of the Python package's tests: where the sources and the
inspector are, the inspector's answers on an architecture, and small
architecture files written on the fly."""
import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

SOURCE = pathlib.Path(os.environ.get("VORKEL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
TOOL = os.environ.get("VORKEL_GRID")

FLAG_OPTIONS = {"band_rows": "--band-rows", "keep_empty_lines": "--keep-empty-lines",
                "merge_first_columns": "--merge-first-columns"}


@pytest.fixture(scope="session")
def source():
    return SOURCE


def run_tool(path, flags=(), extra=()):
    """vorkel-grid on a file: its exit status, standard output and error."""
    if not TOOL:
        pytest.skip("VORKEL_GRID names no inspector (run through CTest)")
    done = subprocess.run([TOOL, str(path), *[FLAG_OPTIONS[f] for f in flags], *extra],
                          capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def tool_report(path, flags=(), lookups=(), options=()):
    """The inspector's --json --tiles report, with these lookups answered and
    these options of its readers."""
    extra = ["--json", "--tiles", "-q", *options]
    for x, y in lookups:
        extra += ["--lookup", f"{x},{y}"]
    status, out, err = run_tool(path, flags, extra)
    assert status in (0, 1), err
    return json.loads(out)


def write_arch(directory, sites, name="arch.json"):
    path = pathlib.Path(directory) / name
    path.write_text(json.dumps({"sites": [{"name": n, "locs": [list(a) for a in locs]} for n, locs in sites]}))
    return path


def tables_from_runs(report):
    """The two tables as the report's series of runs give them, -1 between runs."""
    def table(series, top):
        t = np.full(top + 1, -1, dtype=np.int32)
        for s in series:
            for q in range(s["repeat"]):
                for first, line, count in s["runs"]:
                    start = first + q * s["step"]
                    t[start:start + count] = line + q * s["lines"]
        return t
    b = report["bounds"]
    return table(report["xToTileXSeries"], b["maxX"]), table(report["yToTileYSeries"], b["maxY"])
