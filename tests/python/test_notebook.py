"""What a numpy, pandas or matplotlib user reaches for: the blocks across
their tiles, a site type's locations, the tables, the colours, JSON out,
pickling and copies, len() and iteration, and the plot."""
import copy
import os
import pickle
import sys

import numpy as np
import pytest

import vorkel
from conftest import SOURCE, run_tool

#   row 1 | ram^ .  core
#   row 0 | ram  io core       a 1 x 2 memory whose upper cell is a tile row of its own
MEMORY = [("core", [(4, 0, 1, 1, 1, 2)]), ("ram", [(0, 0, 1, 1, 1, 1)], (1, 2)), ("RegularIO", [(2, 0, 1, 1, 1, 1)])]


@pytest.fixture
def memory():
    arch = vorkel.Architecture(MEMORY, label="memory")
    arch.build()
    return arch


def test_a_block_covers_its_tiles_in_tile_cover_and_block_tiles(memory):
    assert memory.tile_site.T[::-1].tolist() == [[-1, -1, 0], [1, 2, 0]], "the upper cell is empty as recorded"
    assert memory.tile_cover.T[::-1].tolist() == [[1, -1, 0], [1, 2, 0]], "and covered by the memory"
    assert sorted(map(tuple, memory.block_tiles.tolist())) == [(0, 2, 0, 2, 0), (0, 2, 1, 2, 1), (1, 0, 0, 0, 1),
                                                               (2, 1, 0, 1, 0)]


def test_locations_round_trip_through_lookup_of_points():
    arch = vorkel.load(SOURCE / "examples/fabric.json")
    arch.build(band_rows=True)
    for i, (name, arrays) in enumerate(arch):
        points = arch.locations(i)
        assert points.shape == (arch.site_table()["locations"][i], 2), name
        tiles = arch.lookup(points)
        assert tiles.shape == points.shape and (tiles >= 0).all(), name
        # Each location is the one recorded on its tile, of its site type ("GlobalIO" may share).
        np.testing.assert_array_equal(arch.tile_location[tiles[:, 0], tiles[:, 1]], points)
    assert len(arch) == len(arch.sites) == 5
    with pytest.raises(ValueError, match="locations: no site type"):
        arch.locations("nothing")


def test_the_tables_are_the_reports(memory):
    sites = memory.site_table()
    assert sites.dtype.names == ("index", "name", "arrays", "locations", "block_width", "block_height")
    assert sites.tolist() == [(0, "core", 1, 2, 1, 1), (1, "ram", 1, 1, 1, 2), (2, "RegularIO", 1, 1, 1, 1)]
    tiles = memory.tile_table()
    occupied = np.array(memory.report(tiles=True)["occupied"]).reshape(-1, 5)
    assert sorted(zip(tiles["tx"], tiles["ty"], tiles["site"], tiles["x"], tiles["y"])) == \
        sorted(map(tuple, occupied.tolist()))
    assert set(tiles["name"]) == {"core", "ram", "RegularIO"}


def test_frames_need_pandas_and_say_so(memory, monkeypatch):
    try:
        import pandas
    except ImportError:
        pandas = None
    if pandas is not None:
        frame = memory.tile_table(frame=True)
        assert list(frame.columns) == ["tx", "ty", "site", "name", "x", "y"] and len(frame) == 4
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match="needs pandas"):
        memory.site_table(frame=True)


def test_dumps_writes_what_write_arch_writes_and_reads_back(memory, tmp_path):
    path = tmp_path / "written.json"
    memory.save(path)
    assert path.read_text() == memory.dumps()
    again = vorkel.loads(memory.dumps())
    assert again.blocks == memory.blocks and again.site_names == memory.site_names
    assert all((a == b).all() for (_, a), (_, b) in zip(again, memory))
    source = tmp_path / "source.json"
    source.write_text(memory.dumps())
    status, _, err = run_tool(source, (), ["--write-arch", str(tmp_path / "tool.json"), "-q"])
    assert status == 0, err
    assert (tmp_path / "tool.json").read_text() == memory.dumps()


@pytest.mark.parametrize("copier", [lambda a: pickle.loads(pickle.dumps(a)), copy.deepcopy, copy.copy])
def test_copies_keep_the_label_sites_blocks_and_the_built_grid(copier):
    arch = vorkel.load(SOURCE / "examples/fabric.json")
    fresh = copier(arch)
    assert not fresh.has_grid and fresh.label == arch.label
    arch.build(band_rows=True, merge_first_columns=True)
    arch.remove_site("core", 2, 56)  # a cut since the build: the copy takes the lists as they stand
    built = copier(arch)
    assert built.has_grid and built._last_flags == (True, False, True)
    assert built.blocks == arch.blocks and built.site_names == arch.site_names
    assert all((a == b).all() for (_, a), (_, b) in zip(built, arch))
    tile = arch.lookup(2, 56)
    assert arch.tile_site[tile] == arch.site_names.index("core")
    assert built.tile_site[built.lookup(2, 56)] == -1, "built again from the cut lists"
    clash = vorkel.load(SOURCE / "examples/fabric-overlap.json")
    with pytest.raises(vorkel.OverlapError):
        clash.build()
    held = copier(clash)
    assert held.has_grid
    np.testing.assert_array_equal(held.tile_site, clash.tile_site)


def test_the_colours_are_the_pictures(memory):
    colours = memory.colours
    assert {"core", "ram", "RegularIO", "empty", "block"} <= set(colours)
    svg = memory.svg()
    assert all(colours[name] in svg for name in memory.site_names)


def test_plot_draws_the_grid_in_the_pictures_colours(memory):
    matplotlib = pytest.importorskip("matplotlib", reason="matplotlib is missing (Debian: python3-matplotlib)")
    matplotlib.use("Agg")
    import matplotlib.colors

    ax = memory.plot(lookups=[(0, 1), (99, 99)])
    image = ax.get_images()[0].get_array()
    assert image.shape == (2, 3), "rows first, as imshow draws"
    assert ax.get_images()[0].origin == "lower"
    legend = {t.get_text() for t in ax.get_legend().get_texts()}
    assert legend == {"core", "ram", "RegularIO"}
    # The memory's two tiles in its colour, outlined as one block.
    rgba = ax.get_images()[0].to_rgba(image)
    assert matplotlib.colors.to_hex(rgba[0, 0]) == matplotlib.colors.to_hex(rgba[1, 0]) == memory.colours["ram"]
    outlines = [p for p in ax.patches if p.get_height() == 2]
    assert len(outlines) == 1
    assert [t.get_text() for t in ax.get_xticklabels()] == ["0", "2", "4"]
    assert len(ax.lines[0].get_xdata()) == 1, "the lookup outside the grid is not marked"


def test_plot_needs_matplotlib_and_says_so(memory, monkeypatch):
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    monkeypatch.setitem(sys.modules, "matplotlib.pyplot", None)
    with pytest.raises(ImportError, match="needs matplotlib"):
        memory.plot()


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="the browser and its driver inherit the preloaded sanitizer runtime, and stop")
def test_inline_pages_unpack_and_work_in_a_browser(tmp_path):
    # Two cells of a notebook, as it stands reopened: each frame unpacks its own page and answers Find.
    sys.path.insert(0, str(SOURCE / "scripts/lib"))
    try:
        import chromium
    finally:
        sys.path.pop(0)
    if chromium.missing():
        pytest.skip(f"no browser: {chromium.missing()}")
    fabric = vorkel.load(SOURCE / "examples/fabric.json")
    fabric.build()
    memory = vorkel.Architecture(MEMORY, label="memory")
    memory.build()
    notebook = tmp_path / "notebook.html"
    notebook.write_text("<!doctype html><html><body>" + fabric._repr_html_() + memory._repr_html_() + "</body></html>")
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    with chromium.browser() as driver:
        driver.get(notebook.as_uri())
        frames = driver.find_elements(By.TAG_NAME, "iframe")
        assert len(frames) == 2
        for frame, arch, (x, y) in zip(frames, (fabric, memory), ((11, 68), (0, 1))):
            driver.switch_to.frame(frame)
            title = WebDriverWait(driver, 20).until(lambda d: d.find_elements(By.ID, "title"))[0]
            assert title.text.startswith(arch.label), title.text
            box = driver.find_element(By.ID, "find")
            box.send_keys(f"{x},{y}\n")
            found = driver.find_element(By.ID, "find-result")
            WebDriverWait(driver, 20).until(lambda d: found.text)
            assert found.get_attribute("data-tile") == "{},{}".format(*arch.lookup(x, y)), found.text
            assert driver.execute_script("return performance.getEntriesByType('resource').length") == 0
            driver.switch_to.default_content()
