"""load() and list_layouts() over the formats the inspector reads: the grid
from Python is the tool's for the same file and options, the tool's refusals
are InputError with its message, its notes InputWarning, and a mistaken
argument a TypeError or ValueError before any file is read."""
import pathlib
import warnings

import pytest

import vorkel
from conftest import SOURCE, run_tool, tool_report

FIXTURES = SOURCE / "tests/inspector/read/fixtures"
CHIPDB_1K = pathlib.Path("/usr/share/fpga-icestorm/chipdb/chipdb-1k.txt")
RECOGNISED = {"io": "RegularIO", "clb": "core", "memory": "memoryDmux"}


def tool_message(path, options):
    """The tool's message on a file it refuses as bad input (exit status 2),
    as load() would carry it: unprefixed, its line breaks unescaped."""
    status, _, err = run_tool(path, (), list(options))
    assert status == 2, err
    assert err.startswith("vorkel-grid: ") and err.endswith("\n"), err
    return err[len("vorkel-grid: "):-1].replace("\\x0a", "\n")


def built(path, **options):
    arch = vorkel.load(path, **options)
    try:
        arch.build()
    except vorkel.OverlapError:
        pass  # the report describes the grid up to the overlap, as the tool's does
    return arch


@pytest.mark.parametrize("name, options, tool", [
    ("small.xml", dict(size=12, site_map=RECOGNISED), ["--size", "12", "--site-map",
                                                       "io=RegularIO,clb=core,memory=memoryDmux"]),
    ("small.xml", dict(size=(9, 7), format="vpr"), ["--size", "9x7", "--format", "vpr"]),
    ("repeated.xml", dict(size=3), ["--size", "3"]),
    ("repeated.xml", dict(size=3, keep_repeated_blocks=True), ["--size", "3", "--keep-repeated-blocks"]),
    ("two_layouts.xml", dict(layout="stacked", die=1), ["--layout", "stacked", "--die", "1"]),
    # The PLL stands on an I/O tile: an overlap, in both.
    ("tiny.chipdb", dict(extra_cells=True), ["--extra-cells"]),
    # The renaming is simultaneous: ipcon joins what was core, not GlobalMUX.
    ("tiny.chipdb", dict(format="icebox", site_map={"ipcon": "core", "core": "GlobalMUX"}),
     ["--format", "icebox", "--site-map", "ipcon=core,core=GlobalMUX"]),
])
def test_the_grid_of_an_imported_file_is_the_tools(name, options, tool):
    path = str(FIXTURES / name)
    assert built(path, **options).report(tiles=True) == tool_report(path, options=tool)


def test_ctrl_c_interrupts_a_long_layout(tmp_path):
    # Sixty fills of a 3000 x 3000 grid take seconds; the interrupt, raised
    # as a signal would be, stops the build at the reader's next poll.
    import _thread
    import threading
    tags = "".join(f'<fill type="{"ab"[i % 2]}" priority="{i}"/>' for i in range(60))
    path = tmp_path / "long.xml"
    path.write_text('<architecture><tiles><tile name="a"/><tile name="b"/></tiles><layout>'
                    f'<auto_layout>{tags}</auto_layout></layout></architecture>')
    timer = threading.Timer(0.2, _thread.interrupt_main)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            vorkel.load(str(path), size=3000)
    finally:
        timer.cancel()


def test_a_real_chip_database_builds_the_tools_grid():
    if not CHIPDB_1K.exists():
        pytest.skip(f"{CHIPDB_1K} is missing (Debian: apt-get install fpga-icestorm-chipdb)")
    arch = built(str(CHIPDB_1K))
    assert arch.site_names == ["RegularIO", "GlobalIO", "core", "memoryDmux", "dsp", "ipcon"]
    assert arch.report(tiles=True) == tool_report(str(CHIPDB_1K))


def test_site_map_joins_names_and_the_readers_notes_are_warnings():
    path = str(FIXTURES / "small.xml")
    with pytest.warns(vorkel.InputWarning) as noted:
        arch = built(path, size=12, site_map={"clb": "core", "memory": "core"})
    assert arch.site_names == ["io", "core"]
    assert arch.report(tiles=True) == tool_report(path, options=["--size", "12", "--site-map", "clb=core,memory=core"])
    status, _, err = run_tool(path, (), ["--size", "12", "--site-map", "clb=core,memory=core"])
    assert status == 0
    assert [f"vorkel-grid: {w.message}" for w in noted] == err.splitlines()
    # Issued where load() was called.
    assert {w.filename for w in noted} == {__file__}


def test_a_file_without_notes_warns_nothing():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vorkel.load(FIXTURES / "small.xml", size=12)


XML = '<architecture><tiles><tile name="a"/></tiles><layout>\n<fixed_layout name="f" width="4" height="2">\n{}\n' \
      '</fixed_layout></layout></architecture>\n'


@pytest.mark.parametrize("what, text, options, tool", [
    ("not a known format", "hello\n", {}, []),
    ("a formula divided by zero", XML.format('<single type="a" x="W / (H - 2)" y="0" priority="1"/>'), {}, []),
    ("a formula that does not parse", XML.format('<single type="a" x="W +" y="0" priority="1"/>'), {}, []),
    ("an unknown tag", XML.format('<column type="a" startx="0" priority="1"/>'), {}, []),
    ("a layout the file does not have", XML.format(""), dict(layout="g"), ["--layout", "g"]),
    ("a VPR option on a chip database", ".device d 2 2 1\n", dict(size=4), ["--size", "4"]),
    ("a die of a JSON file", '{"sites": []}', dict(die=1), ["--die", "1"]),
    ("extra cells of a VPR file", XML.format(""), dict(extra_cells=True), ["--extra-cells"]),
    ("a site map naming no site type", XML.format(""), dict(site_map={"b": "core"}), ["--site-map", "b=core"]),
    ("a forced format the file is not", '{"sites": []}', dict(format="vpr"), ["--format", "vpr"]),
])
def test_a_file_the_tool_refuses_is_an_input_error_with_its_message(tmp_path, what, text, options, tool):
    path = tmp_path / "arch.in"
    path.write_text(text)
    with pytest.raises(vorkel.InputError) as caught:
        vorkel.load(path, **options)
    assert str(caught.value) == tool_message(path, tool), what


@pytest.mark.parametrize("call, name, options", [
    ("load", "two_layouts.xml", []),            # two fixed layouts: a choice to make, and the list of them
    ("load", "gridlocations.xml", []),          # the older form of placing blocks
    ("list_layouts", "tiny.chipdb", ["--list-layouts"]),
])
def test_the_importers_fixtures_refused_as_the_tool_refuses_them(call, name, options):
    path = FIXTURES / name
    with pytest.raises(vorkel.InputError) as caught:
        getattr(vorkel, call)(path)
    assert str(caught.value) == tool_message(path, options)


@pytest.mark.parametrize("name", ["small.xml", "two_layouts.xml"])
def test_list_layouts_answers_as_the_tool_lists_them(name):
    status, out, err = run_tool(FIXTURES / name, (), ["--list-layouts"])
    assert status == 0, err
    assert vorkel.list_layouts(FIXTURES / name) == out.splitlines()
    assert vorkel.list_layouts(str(FIXTURES / name), format="vpr") == out.splitlines()


@pytest.mark.parametrize("options, error", [
    (dict(format="xml"), ValueError),
    (dict(format="VPR"), ValueError),
    (dict(size=0), ValueError),
    (dict(size=(12, 0)), ValueError),
    (dict(size=(12,)), ValueError),
    (dict(size=2**31), ValueError),
    (dict(size="12x8"), TypeError),
    (dict(size=True), TypeError),
    (dict(die=-1), ValueError),
    (dict(die=1.0), TypeError),
    (dict(layout=""), ValueError),
    (dict(layout=3), TypeError),
    (dict(site_map=[("io", "RegularIO")]), TypeError),
    (dict(site_map={"io": 1}), TypeError),
    (dict(site_map={"": "core"}), ValueError),
    (dict(site_map={"io": "a\0b"}), ValueError),
])
def test_a_mistaken_argument_is_refused_before_the_file_is_read(tmp_path, options, error):
    with pytest.raises(error) as caught:
        vorkel.load(tmp_path / "missing.xml", **options)
    assert not isinstance(caught.value, vorkel.VorkelError)
