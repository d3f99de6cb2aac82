"""The package through its allocating paths, numpy imported first, for a run
under Valgrind memcheck: builds (a complete one, an overlap, a range error),
views kept past release, cuts that regrow lists, lookups, the inspector's
outputs and loads of our JSON, a VPR file (its XML parser a shared library
of its own) and a chip database. Exit 0 when every answer is the expected one."""
import os
import numpy as np  # the C++ runtime is loaded by numpy's extensions first

import vorkel

source = os.environ.get("VORKEL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
arch = vorkel.load(os.path.join(source, "examples", "fabric.json"))
arch.build(band_rows=True)
x_view, placement = arch.x_to_tile, arch.placement
x_copy = x_view.copy()
placement[:] = 7
tx, ty = arch.lookup(np.arange(30), np.full(30, 56))
assert (tx[2:10] >= 0).all() and (ty[2:10] == ty[2]).all()
arch.release()
assert placement.sum() == 7 * placement.size and (x_view == x_copy).all()
arch.remove_site("core", 3, 56)
arch.build(band_rows=True)
assert arch.lookup(np.array([[2, 56], [3, 56]])).shape == (2, 2)
assert "<svg" in arch.svg() and "<html" in arch.html().lower()
assert arch.report(tiles=True, check=True)["outcome"] == "complete"

clash = vorkel.Architecture([("a", [(0, 0, 1, 1, 2, 2)]), ("b", [(1, 1, 1, 1, 1, 1)])])
try:
    clash.build()
except vorkel.OverlapError as e:
    assert e.tile == (1, 1), e.tile
else:
    raise AssertionError("no overlap")
try:
    vorkel.Architecture([("a", [(-1, 0, 1, 1, 1, 1)])]).build()
except vorkel.RangeError:
    pass
else:
    raise AssertionError("no range error")
fixtures = os.path.join(source, "tests", "inspector", "read", "fixtures")
vpr = vorkel.load(os.path.join(fixtures, "small.xml"), size=12, site_map={"clb": "core", "memory": "memoryDmux"})
vpr.build()
assert vpr.max_tile_x == 11 and [str(l) for l in vorkel.list_layouts(os.path.join(fixtures, "small.xml"))] == ["auto, aspect ratio 1.5"]
try:
    vorkel.load(os.path.join(fixtures, "gridlocations.xml"))
except vorkel.InputError:
    pass
else:
    raise AssertionError("no input error")
assert vorkel.load(os.path.join(fixtures, "tiny.chipdb")).site_names[0] == "RegularIO"
del arch, clash, vpr
print("guest smoke: ok")
