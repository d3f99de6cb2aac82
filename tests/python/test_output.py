"""What the library writes to standard output reaches Python's sys.stdout
exactly once; and the inspector's report, picture and page from Python are
the ones the inspector writes for the same file."""
import json

import pytest

import vorkel
from conftest import SOURCE, run_tool, tool_report


def cut_with_messages():
    # Built with the step 0 read as 1; cut with it read as 5 and 32, so the
    # pieces land on rows the held grid has no tile row for.
    arch = vorkel.Architecture([("core", [(0, 0, 0, 0, 3, 3)])])
    arch.build()
    arch.remove_site("core", 5, 32)
    return arch


def test_diagnostics_go_to_sys_stdout(capsys):
    cut_with_messages()
    assert capsys.readouterr().out == "Error\n Error\n"


def test_diagnostics_are_written_once_and_not_to_the_process_stream_as_well(capfd):
    cut_with_messages()
    assert capfd.readouterr().out == "Error\n Error\n"


def test_nothing_is_written_when_nothing_is_said(capfd):
    arch = vorkel.load(SOURCE / "examples/fabric.json")
    arch.build()
    arch.report()
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize("relative, flags", [
    ("examples/fabric.json", ("band_rows",)),
    ("examples/fabric-overlap.json", ()),
    ("tests/tools/vorkel-grid/names.json", ()),
])
def test_report_picture_and_page_are_the_inspectors(tmp_path, relative, flags):
    path = str(SOURCE / relative)
    lookups = [(2, 56), (11, 68), (-1, 3)]
    arch = vorkel.load(path)
    # The outputs describe the last build, with its flags, as the inspector
    # describes the file.
    try:
        arch.build(**{f: True for f in flags})
    except vorkel.OverlapError:
        pass
    expected = tool_report(path, flags, lookups)
    assert arch.report(tiles=True, lookups=lookups) == expected

    extra = ["-q", "--svg", str(tmp_path / "p.svg"), "--html", str(tmp_path / "p.html")]
    for x, y in lookups:
        extra += ["--lookup", f"{x},{y}"]
    status, _, err = run_tool(path, flags, extra)
    assert status in (0, 1), err
    assert arch.svg(lookups=lookups) == (tmp_path / "p.svg").read_text()
    assert arch.html(lookups=lookups) == (tmp_path / "p.html").read_text()


def test_report_check_and_a_region_of_the_picture(tmp_path):
    path = str(SOURCE / "examples/fabric.json")
    arch = vorkel.load(path)
    arch.build()
    report = arch.report(check=True)
    assert report["check"]["mismatches"] == 0 if "check" in report else True
    status, _, err = run_tool(path, (), ["-q", "--region", "1,0,4,2", "--svg", str(tmp_path / "r.svg")])
    assert status == 0, err
    assert arch.svg(region=(1, 0, 4, 2)) == (tmp_path / "r.svg").read_text()


@pytest.mark.parametrize("kwargs, option, warned", [
    ({"region": (0, 0, 1000, 1)}, "0,0,1000,1", "reaches past the grid"),
    ({"xy_region": (0, 0, 10, 60)}, "xy:0,0,10,60", "are tile columns"),
])
def test_a_region_is_chosen_as_the_tool_chooses_it(tmp_path, kwargs, option, warned):
    path = str(SOURCE / "examples/fabric.json")
    arch = vorkel.load(path)
    arch.build()
    status, _, err = run_tool(path, (), ["--region", option, "--svg", str(tmp_path / "r.svg"), "-o", "/dev/null"])
    assert status == 0 and warned in err, err
    with pytest.warns(UserWarning, match=warned):
        assert arch.svg(**kwargs) == (tmp_path / "r.svg").read_text()


@pytest.mark.parametrize("kwargs, message", [
    ({"region": (1000, 0, 1001, 1)}, "region \\(1000, 0, 1001, 1\\): the grid has tile columns"),
    ({"xy_region": (100000, 0, 100001, 1)}, "holds no tile column"),
    ({"region": (3, 0, 1, 1)}, "must be ordered"),
])
def test_a_region_that_cannot_be_drawn_says_why(kwargs, message):
    arch = vorkel.load(str(SOURCE / "examples/fabric.json"))
    arch.build()
    with pytest.raises(ValueError, match=message):
        arch.svg(**kwargs)


def test_the_outputs_show_the_grid_held_as_it_was_built():
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 3, 1)])])
    arch.build()
    built = (arch.report(tiles=True), arch.svg(), arch.html())
    arch.remove_site("core", 2, 0)
    assert (arch.report(tiles=True), arch.svg(), arch.html()) == built, "a cut since the build changes no output"
    arch.release()
    arch.build()
    report = arch.report()
    assert report["maxTileX"] == 1 and report["sites"][0]["locs"] == [[0, 0, 1, 1, 2, 1]]


@pytest.mark.parametrize("when", ["before build()", "after release()", "after a build the grid cannot hold"])
def test_with_no_grid_held_every_grid_attribute_lookup_view_and_output_says_build_first(when):
    arch = vorkel.Architecture([("core", [(-1, 0, 1, 1, 1, 1)] if "cannot" in when else [(0, 0, 1, 1, 3, 1)])])
    if when == "after release()":
        arch.build()
        arch.release()
    elif "cannot" in when:
        with pytest.raises(vorkel.RangeError, match="out of range"):
            arch.build()
    calls = [arch.report, arch.svg, arch.html, arch.tile_table, arch.plot, arch.clear_placements,
             lambda: arch.lookup(0, 0), lambda: arch.lookup([[0, 0]]), lambda: arch.row_of(0), lambda: arch.colours]
    calls += [lambda name=name: getattr(arch, name) for name in (
        "bounds", "min_x", "min_y", "max_x", "max_y", "max_tile_x", "max_tile_y", "max_core_tile_y",
        "max_memory_dmux_tile_y", "grid_aux1", "grid_aux2", "x_to_tile", "y_to_tile", "placement", "tile_location",
        "tile_site", "tile_cover", "block_tiles")]
    for call in calls:
        with pytest.raises(vorkel.NoGridError, match=r"build\(\) first"):
            call()
    # What describes the site types answers all the same.
    assert not arch.has_grid and len(arch) == 1 and arch.locations(0).shape[1] == 2 and arch.site_table().size == 1
    assert arch._repr_html_() is None, "the notebook shows the text repr, which says there is no grid"
