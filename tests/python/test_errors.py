"""Every failure as a Python exception, with the library's text on it and
nowhere else, and the object usable afterwards as the C++ object would be."""
import os
import subprocess
import sys

import numpy as np
import pytest

import vorkel
from conftest import SOURCE, run_tool, tool_report, write_arch


def test_overlap_carries_the_message_the_sites_the_location_and_the_tile(capfd):
    path = SOURCE / "examples/fabric-overlap.json"
    expected = tool_report(path)
    arch = vorkel.load(path)
    with pytest.raises(vorkel.OverlapError) as caught:
        arch.build()
    e = caught.value
    o = expected["overlap"]
    assert str(e) + "\n" == expected["diagnostics"] == e.output
    assert str(e).startswith("Internal Error: overlapping tiles in architecture file\n   ")
    assert (e.site_index, e.holder_index) == (o["site"], o["holder"])
    assert (e.location, e.tile, e.held_location) == (tuple(o["loc"]), tuple(o["tile"]), tuple(o["held"]))
    assert arch.site_names[e.site_index] == e.site and arch.site_names[e.holder_index] == e.holder
    assert isinstance(e, ValueError)
    # Returned on the exception, so printed nowhere: neither Python's stdout nor the process's.
    out, err = capfd.readouterr()
    assert out == "" and err == ""


def test_after_an_overlap_the_grid_holds_what_was_recorded_and_builds_again():
    arch = vorkel.Architecture([("a", [(0, 0, 1, 1, 2, 2)]), ("b", [(1, 1, 1, 1, 1, 1)])])
    with pytest.raises(vorkel.OverlapError) as caught:
        arch.build()
    e = caught.value
    assert (e.site, e.holder, e.location, e.tile, e.held_location) == ("b", "a", (1, 1), (1, 1), (1, 1))
    assert str(e).splitlines() == ["Internal Error: overlapping tiles in architecture file", "   b and a",
                                   "location in the architecture file: (1, 1)", "tile coordinates : (1, 1)"]
    assert arch.has_grid
    np.testing.assert_array_equal(arch.tile_site, [[0, 0], [0, 0]])
    arch.release()
    with pytest.raises(vorkel.OverlapError):
        arch.build()


@pytest.mark.parametrize("array, what", [
    ((-1, 0, 1, 1, 1, 1), "a negative start"),
    ((0, 0, 1, 2**30, 1, 3), "a last row past 32 bits"),
])
def test_an_array_the_grid_cannot_hold_is_a_range_error(array, what):
    arch = vorkel.Architecture([("core", [array])])
    with pytest.raises(vorkel.RangeError) as caught:
        arch.build()
    lines = str(caught.value).splitlines()
    assert lines[0] == "Internal Error: location array out of range in architecture file", what
    assert lines[1] == "   core"
    assert lines[2].endswith("(" + ", ".join(map(str, array)) + ")")
    assert not arch.has_grid
    with pytest.raises(vorkel.NoGridError):
        arch.lookup(0, 0)


def test_a_table_that_cannot_be_obtained_is_a_memory_error_and_the_object_stays_usable():
    # A last x of 2^31 - 1 asks for a table of 2^31 entries, which the build never requests.
    arch = vorkel.Architecture([("core", [(2**31 - 1, 0, 1, 1, 1, 1)])])
    with pytest.raises(MemoryError) as caught:
        arch.build()
    assert caught.value.output == ""
    assert not arch.has_grid
    for name in ("x_to_tile", "max_x"):
        with pytest.raises(vorkel.NoGridError):
            getattr(arch, name)
    arch.release()
    arch.remove_site("core", 2**31 - 1, 0)
    arch.build()
    assert arch.max_tile_x == -1


def test_a_table_obtained_before_the_memory_error_stays_held_and_viewable():
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 2, 1), (0, 2**31 - 1, 1, 1, 1, 1)])])
    with pytest.raises(MemoryError):
        arch.build()
    assert arch.has_grid and arch.x_to_tile.shape == (2,)
    for name in ("y_to_tile", "placement"):
        with pytest.raises(vorkel.NoGridError):
            getattr(arch, name)
    arch.release()
    assert not arch.has_grid


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="under AddressSanitizer its own allocator meets the address-space limit, and aborts")
def test_out_of_memory_while_a_list_grows_is_a_memory_error():
    # In a child with little address space to spare: cutting a point out of
    # two million arrays that hold it must grow a list that has no room left.
    script = r"""
import resource, sys
import numpy as np
import vorkel
arch = vorkel.Architecture([("core", np.tile([0, 0, 1, 1, 3, 3], (2_000_000, 1)))])
with open("/proc/self/statm") as f:
    used = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (32 << 20), resource.getrlimit(resource.RLIMIT_AS)[1]))
try:
    arch.remove_site("core", 1, 1)
except MemoryError as e:
    print("memory error:", e)
    sys.exit(0)
print("cut without running out")
sys.exit(1)
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "memory error" in done.stdout


@pytest.mark.parametrize("text", [
    '{"sites": [}',
    '{"sites": [{"name": "a", "locs": [[0, 0, 1, 1, 1]]}]}',
    '{"sites": [{"name": "a", "locs": [[-1, 0, 1, 1, 1, 1]]}]}',
    '{"sites": [{"name": "a", "locs": [[0, 0, 1, 1, 1, 4294967296]]}]}',
    '{"sites": [{"name": "a\\u0001", "locs": []}]}',
    '{"sites": [], "sites": []}',
])
def test_load_refuses_what_the_inspector_refuses_with_its_message(tmp_path, text):
    path = tmp_path / "bad.json"
    path.write_text(text)
    status, _, err = run_tool(path)
    assert status == 2
    with pytest.raises(vorkel.InputError) as caught:
        vorkel.load(path)
    assert err == f"vorkel-grid: {caught.value}\n"
    with pytest.raises(vorkel.InputError):
        vorkel.loads(text)


def test_load_limits_and_missing_files(tmp_path):
    path = write_arch(tmp_path, [("core", [(0, 0, 1, 1, 1, 1)])])
    with pytest.raises(vorkel.LimitError):
        vorkel.load(path, max_bytes=10)
    with pytest.raises(vorkel.InputError, match="missing.json"):
        vorkel.load(tmp_path / "missing.json")
    assert vorkel.loads(path.read_bytes()).site_names == ["core"]
