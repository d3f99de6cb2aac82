"""vorkel.diff: the same content as vorkel-grid A B --diff --json --tiles,
with the stepped arrays and points as numpy arrays; its errors; its repr."""
import json

import numpy as np
import pytest

import vorkel
from conftest import SOURCE, run_tool

SMALL = SOURCE / "tests/inspector/read/fixtures/small.xml"
CHIP = SOURCE / "tests/inspector/read/fixtures/tiny.chipdb"
CAPTURE = SOURCE / "tests/inspector/compare/fixtures/tiny_capture.json"
SITE_MAP = {"pio": "RegularIO", "gbuf": "GlobalIO", "plb": "core", "ebr": "memoryDmux"}


def built(arch):
    arch.build()
    return arch


def as_lists(value):
    """The diff with its arrays as lists, as the tool's JSON has them."""
    if isinstance(value, np.ndarray):
        return value.tolist()
    if isinstance(value, dict):
        return {k: as_lists(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_lists(v) for v in value]
    return value


@pytest.mark.parametrize("a, b, align, tool_args", [
    (lambda: vorkel.load(SMALL, size=6), lambda: vorkel.load(SMALL, size=8), False,
     [SMALL, SMALL, "--size", "6", "--diff", "--size", "8"]),
    (lambda: vorkel.load(CHIP), lambda: vorkel.load(CAPTURE, site_map=SITE_MAP), True,
     [CHIP, CAPTURE, "--diff", "--site-map", ",".join(f"{k}={v}" for k, v in SITE_MAP.items()), "--align"]),
], ids=["two sizes", "capture aligned"])
def test_diff_is_the_tools_json(a, b, align, tool_args):
    got = vorkel.diff(built(a()), built(b()), align=align)
    status, out, err = run_tool(tool_args[0], extra=[str(t) for t in tool_args[1:]] + ["--json", "--tiles"])
    assert status == 1, err
    expected = json.loads(out)
    assert as_lists(got) == expected
    for group in got["locations"]["onlyB"]["groups"] + got["locations"]["changed"]["groups"]:
        assert group["points"].dtype == np.int32 and group["points"].shape == (group["count"], 2)
        assert group["locs"].dtype == np.int32 and group["locs"].shape[1] == 6


def test_the_same_grid_is_no_difference_and_an_unbuilt_side_is_refused():
    a = built(vorkel.load(SOURCE / "examples/fabric.json"))
    same = vorkel.diff(a, a)
    assert same and same["same"] and same.counts() == {"onlyA": 0, "onlyB": 0, "changed": 0}
    assert "the same" in same._repr_html_() and "RegularIO" in same._repr_html_()
    with pytest.raises(vorkel.NoGridError):
        vorkel.diff(a, vorkel.load(SOURCE / "examples/fabric.json"))


def test_repr_names_the_counts():
    a = built(vorkel.Architecture([("core", [(0, 0, 1, 1, 2, 2)])]))
    b = built(vorkel.Architecture([("core", [(0, 0, 1, 1, 2, 1)])]))
    d = vorkel.diff(a, b)
    assert not d
    assert repr(d) == "<vorkel.Diff different: only in a 2, only in b 0, changed 0>"
    assert d["locations"]["onlyA"]["groups"][0]["points"].tolist() == [[0, 1], [1, 1]]
