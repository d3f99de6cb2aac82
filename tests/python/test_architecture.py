"""The architecture's members and attributes on the bundled examples and the
inspector's fixtures, against the inspector's own report of the same file."""
import base64
import gzip
import html
import re

import numpy as np
import pytest

import vorkel
from conftest import SOURCE, tool_report, write_arch

EXAMPLES = [
    ("examples/fabric.json", ()),
    ("examples/fabric.json", ("band_rows",)),
    ("examples/fabric.json", ("keep_empty_lines", "merge_first_columns")),
    ("tests/tools/vorkel-grid/tiny.json", ()),
    ("tests/tools/vorkel-grid/tiny.json", ("keep_empty_lines", "merge_first_columns")),
    ("tests/tools/vorkel-grid/names.json", ()),
    ("tests/tools/vorkel-grid/empty.json", ()),
]


@pytest.mark.parametrize("relative, flags", EXAMPLES)
def test_build_matches_the_inspector(relative, flags):
    path = SOURCE / relative
    expected = tool_report(path, flags)
    arch = vorkel.load(path)
    arch.build(**{f: True for f in flags})

    b = expected["bounds"]
    assert arch.bounds == (b["minX"], b["minY"], b["maxX"], b["maxY"])
    assert (arch.max_tile_x, arch.max_tile_y) == (expected["maxTileX"], expected["maxTileY"])
    for attribute, key in [("max_core_tile_y", "maxCoreTileY"), ("max_memory_dmux_tile_y", "maxMemoryDmuxTileY")]:
        assert getattr(arch, attribute) == expected[key]
    assert arch.grid_aux1 == arch.grid_aux2 == 0
    assert arch.site_names == [s["name"] for s in expected["sites"]]
    for (name, arrays), s in zip(arch.sites, expected["sites"]):
        assert arrays.dtype == np.int32 and arrays.tolist() == s["locs"], name

    occupied = np.array(expected["occupied"], dtype=np.int64).reshape(-1, 5)
    site = np.full((arch.max_tile_x + 1, arch.max_tile_y + 1), -1)
    location = np.full(site.shape + (2,), -1)
    site[occupied[:, 0], occupied[:, 1]] = occupied[:, 2]
    location[occupied[:, 0], occupied[:, 1]] = occupied[:, 3:5]
    np.testing.assert_array_equal(arch.tile_site, site)
    np.testing.assert_array_equal(arch.tile_location, location)


def test_arrays_as_tuples_or_numpy_build_the_same_grid():
    arrays = [(2, 1, 2, 3, 3, 2), (0, 0, 0, 0, 1, 1)]
    from_tuples = vorkel.Architecture([("core", arrays)])
    for given in (np.array(arrays, dtype=np.int64), np.array(arrays, dtype=np.uint16), np.array(arrays, dtype=np.int32)):
        from_numpy = vorkel.Architecture([("core", given)])
        from_tuples.build(), from_numpy.build()
        np.testing.assert_array_equal(from_tuples.tile_location, from_numpy.tile_location)
    assert vorkel.Architecture([("core", [])]).sites[0][1].shape == (0, 6)


@pytest.mark.parametrize("sites, error, words", [
    ([("core", [(1, 2, 3)])], ValueError, "6-tuples"),
    ([("core", [(0, 0, 1, 1, 1, 2**31)])], OverflowError, "32 bits"),
    ([("core", [(0.5, 0, 1, 1, 1, 1)])], TypeError, "integers"),
    ([("co\0re", [(0, 0, 1, 1, 1, 1)])], ValueError, "NUL"),
    # The names a file may give: the JSON reader's rule, with the place.
    ([("io", []), ("red\x1b[31m", [])], ValueError, r"sites\[1\]\.name: the name contains the control character \\u001b"),
    ([("a\x85", [])], ValueError, r"control character \\u0085"),
    ([("a\ufdd0", [])], ValueError, "noncharacter U\\+FDD0"),
    ([(3, [(0, 0, 1, 1, 1, 1)])], TypeError, "str"),
    (["core"], TypeError, "pair"),
    ([("ram", [], (1,))], TypeError, "the block must be a pair"),
    ([("ram", [], (1, 0))], ValueError, "block height 0"),
    ([("ram", [], (2**31, 1))], ValueError, "block width 2147483648"),
    ([("ram", [], (True, 2))], TypeError, "not bool"),
    ([("ram", [], (1, 2), "more")], TypeError, "triple"),
])
def test_constructor_refuses_what_the_records_cannot_hold(sites, error, words):
    with pytest.raises(error, match=words):
        vorkel.Architecture(sites)


def test_a_release_leaves_no_grid_and_a_second_one_changes_nothing():
    arch = vorkel.load(SOURCE / "examples/fabric.json")
    arch.build()
    kept = (arch.bounds, arch.max_tile_x, arch.max_tile_y, arch.max_core_tile_y)
    for _ in range(2):
        arch.release()
        assert not arch.has_grid
        with pytest.raises(vorkel.NoGridError):
            arch.bounds
        with pytest.raises(vorkel.NoGridError):
            arch.clear_placements()
    arch.build()
    assert (arch.bounds, arch.max_tile_x, arch.max_tile_y, arch.max_core_tile_y) == kept


def test_an_empty_build_has_no_cells():
    arch = vorkel.Architecture([])
    arch.build()
    assert arch.bounds == (10000, 10000, -1, -1) and (arch.max_tile_x, arch.max_tile_y) == (-1, -1)
    assert arch.placement.shape == (0, 0) and arch.x_to_tile.shape == (0,)
    assert arch.lookup(0, 0) == (-1, -1)
    assert arch.max_core_tile_y is None and arch.max_memory_dmux_tile_y is None


@pytest.mark.parametrize("sites, core, memory", [
    ([("core", [(0, 0, 1, 1, 2, 1)])], 0, None),  # 0 is a row: the core's top row is the bottom one
    ([("core", [(0, 0, 1, 1, 2, 3)]), ("memoryDmux", [(5, 0, 1, 1, 1, 1)])], 2, 0),
    ([("clb", [(0, 0, 1, 1, 2, 2)])], None, None),
    ([("core", [])], None, None),                 # named, but no location
])
def test_a_top_row_noted_for_no_core_is_none(sites, core, memory):
    arch = vorkel.Architecture(sites)
    arch.build()
    assert (arch.max_core_tile_y, arch.max_memory_dmux_tile_y) == (core, memory)
    report = arch.report()
    assert (report["maxCoreTileY"], report["maxMemoryDmuxTileY"]) == (core, memory)


def test_build_cuts_global_io_out_of_regular_io_and_band_rows_empties_global_mux():
    arch = vorkel.load(SOURCE / "examples/fabric.json")
    before = dict(arch.sites)
    arch.build(band_rows=True)
    after = dict(arch.sites)
    assert after["GlobalMUX"].shape == (0, 6) and before["GlobalMUX"].shape == (1, 6)
    assert len(after["RegularIO"]) > len(before["RegularIO"])
    # Nothing of "GlobalIO" is left in "RegularIO": its tiles hold "GlobalIO" only.
    names = arch.site_names
    io = names.index("GlobalIO")
    for x, y in [(0, 160), (26, 160), (15, 0), (16, 0)]:
        tx, ty = arch.lookup(x, y)
        assert arch.tile_site[tx, ty] == io


def test_remove_site_and_cut_io_change_the_lists_in_place():
    arch = vorkel.Architecture([("RegularIO", [(0, 0, 1, 1, 3, 1)]), ("GlobalIO", [(1, 0, 1, 1, 1, 1)]),
                                ("P", [(0, 0, 0, 0, 1, 1)]), ("P", [(5, 5, 1, 1, 1, 1)])])
    assert arch.cut_io("GlobalIO") is True
    assert arch.sites[0][1].tolist() == [[0, 0, 1, 1, 1, 1], [2, 0, 1, 1, 1, 1]]
    assert arch.cut_io(None) is False
    arch.remove_site(0, 2, 0)
    assert arch.sites[0][1].tolist() == [[0, 0, 1, 1, 1, 1]]
    arch.remove_site(2, 3, 3)  # a zero step is written back as 5 and 32
    assert arch.sites[2][1].tolist() == [[0, 0, 5, 32, 1, 1]]
    with pytest.raises(ValueError, match="several"):
        arch.remove_site("P", 0, 0)
    with pytest.raises(ValueError, match="no site type"):
        arch.cut_io("nothing")
    with pytest.raises(IndexError):
        arch.remove_site(4, 0, 0)


def test_clear_placements_zeroes_the_words_and_keeps_the_records(tmp_path):
    arch = vorkel.load(write_arch(tmp_path, [("core", [(0, 0, 1, 1, 3, 2)])]))
    arch.build()
    locations = arch.tile_location.copy()
    arch.placement[:] = 0xDEADBEEF
    assert (arch.placement == 0xDEADBEEF).all()
    arch.clear_placements()
    assert (arch.placement == 0).all()
    np.testing.assert_array_equal(arch.tile_location, locations)


def test_a_rebuild_after_a_cut_sees_the_cut_lists():
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 3, 1)])])
    arch.build()
    arch.remove_site("core", 2, 0)
    arch.build()
    assert arch.max_tile_x == 1


def test_repr_and_notebook_page():
    arch = vorkel.load(SOURCE / "examples/fabric.json")
    # Before a build the two agree: no grid, and no page (the notebook shows the text).
    assert "no grid" in repr(arch) and arch._repr_html_() is None
    arch.build()
    assert f"{arch.max_tile_x + 1} x {arch.max_tile_y + 1} tiles" in repr(arch)
    page = arch._repr_html_()
    assert page.startswith("<iframe") and 'sandbox="allow-scripts allow-forms"' in page and "<script" not in page
    # The frame carries the whole page, packed: well under half its size, and unpacked byte for byte.
    frame = html.unescape(re.search(r'srcdoc="([^"]*)"', page).group(1))
    packed = re.search(r'<script type="application/octet-stream" id="p">([^<]*)</script>', frame).group(1)
    assert gzip.decompress(base64.b64decode(packed)).decode() == arch.html()
    assert len(page) < len(arch.html()) / 2
    assert vorkel.Architecture([("core", [(-1, 0, 1, 1, 1, 1)])])._repr_html_() is None


def test_block_sizes_travel_with_the_site_types_into_every_output():
    text = """{"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2]]},
                         {"name": "ram", "locs": [[2, 0, 1, 1, 1, 1]], "block": [1, 2]}]}"""
    read = vorkel.loads(text)
    given = vorkel.Architecture([("core", [(0, 0, 1, 1, 2, 2)]), ("ram", [(2, 0, 1, 1, 1, 1)], (1, 2))],
                                label="<string>")
    assert read.blocks == given.blocks == [(1, 1), (1, 2)]
    assert [name for name, _ in read.sites] == ["core", "ram"], "sites stay pairs"
    for arch in (read, given):
        arch.build()
        assert [s["block"] for s in arch.report()["sites"]] == [[1, 1], [1, 2]]
        assert 'covered by the 1 x 2 block of ram (2, 0) on tile (2, 0)' in arch.svg()
    assert given.report() == read.report()
    assert given.html() == read.html()
