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
    ("small.xml", dict(size="9x7"), ["--size", "9x7"]),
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


def unpacked_part(tmp_path, database, folder):
    """A part of a Lattice database from the compressed fixtures, with the
    database's devices.json two folders above it."""
    import lzma
    source = FIXTURES / "lattice" / database
    for name in ["devices.json", f"{folder}/tilegrid.json", f"{folder}/iodb.json"]:
        target = tmp_path / database / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(lzma.decompress((source / f"{name}.xz").read_bytes()))
    return tmp_path / database / folder


@pytest.mark.parametrize("database, folder, options, tool", [
    ("trellis", "MachXO2/LCMXO2-1200", dict(), []),
    ("oxide", "LIFCL/LIFCL-17", dict(format="oxide", extra_cells=True), ["--format", "oxide", "--extra-cells"]),
])
def test_a_lattice_part_builds_the_tools_grid(tmp_path, database, folder, options, tool):
    part = unpacked_part(tmp_path, database, folder)
    # The Nexus part's pads on no side are a note; the MachXO2 part has none.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", vorkel.InputWarning)
        arch = built(part, **options)
    assert arch.site_names[:5] == ["RegularIO", "GlobalIO", "core", "memoryDmux", "dsp"]
    # The tool names the file it read in the folder; load() keeps the path it was given.
    mine, tools = arch.report(tiles=True), tool_report(str(part), options=tool)
    assert (mine.pop("architecture"), tools.pop("architecture")) == (str(part), str(part / "tilegrid.json"))
    assert mine == tools


def test_site_map_joins_names_and_the_readers_notes_are_warnings():
    path = str(FIXTURES / "small.xml")
    with pytest.warns(vorkel.InputWarning) as noted:
        arch = built(path, size=12, site_map={"clb": "core", "memory": "core"})
    assert arch.site_names == ["io", "core"]
    assert arch.report(tiles=True) == tool_report(path, options=["--size", "12", "--site-map", "clb=core,memory=core"])
    status, _, err = run_tool(path, (), ["--size", "12", "--site-map", "clb=core,memory=core"])
    assert status == 0
    # The tool's notes, its option said as the parameter.
    assert [str(w.message) for w in noted] == [line.replace("vorkel-grid: --site-map: ", "site_map: ", 1)
                                               for line in err.splitlines()]
    # Issued where load() was called.
    assert {w.filename for w in noted} == {__file__}


def test_a_warning_kind_comes_a_few_times_then_counted(tmp_path):
    singles = "".join(f'<single type="io" x="{x}" y="0" priority="1"/>\n' for x in range(5, 1005))
    path = tmp_path / "warn.xml"
    path.write_text('<architecture>\n<tiles><tile name="io"/></tiles>\n<layout><fixed_layout name="f" width="2" '
                    f'height="2">\n{singles}</fixed_layout></layout>\n</architecture>\n')
    with pytest.warns(vorkel.InputWarning) as noted:
        vorkel.load(str(path))
    assert len(noted) == 4
    assert str(noted[3].message).startswith(f"{path}: 997 more warnings like ")


def test_a_file_without_notes_warns_nothing():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vorkel.load(FIXTURES / "small.xml", size=12)


XML = '<architecture><tiles><tile name="a"/></tiles><layout>\n<fixed_layout name="f" width="4" height="2">\n{}\n' \
      '</fixed_layout></layout></architecture>\n'


# Each case: the tool's message, with its options said as load()'s parameters.
@pytest.mark.parametrize("what, text, options, tool, words", [
    ("not a known format", "hello\n", {}, [],
     [("a format vorkel-grid knows", "a format vorkel reads"),
      ("--format json|vpr|icebox|trellis|oxide forces one",
       'format="json", "vpr", "icebox", "trellis" or "oxide" forces one')]),
    ("a formula divided by zero", XML.format('<single type="a" x="W / (H - 2)" y="0" priority="1"/>'), {}, [], []),
    ("a formula that does not parse", XML.format('<single type="a" x="W +" y="0" priority="1"/>'), {}, [], []),
    ("an unknown tag", XML.format('<column type="a" startx="0" priority="1"/>'), {}, [], []),
    ("a layout the file does not have", XML.format(""), dict(layout="g"), ["--layout", "g"], []),
    ("a VPR option on a chip database", ".device d 2 2 1\n", dict(size=4), ["--size", "4"],
     [("--layout, --size and --die", "layout, size and die")]),
    ("a die of a JSON file", '{"sites": []}', dict(die=1), ["--die", "1"],
     [("--layout, --size and --die", "layout, size and die")]),
    ("extra cells of a VPR file", XML.format(""), dict(extra_cells=True), ["--extra-cells"],
     [("--extra-cells", "extra_cells=True")]),
    ("a site map naming no site type", XML.format(""), dict(site_map={"b": "core"}), ["--site-map", "b=core"],
     [("--site-map b=core: no site type named b", 'site_map {"b": "core"}: no site type named "b"')]),
    ("a forced format the file is not", '{"sites": []}', dict(format="vpr"), ["--format", "vpr"], []),
    ("a die the layout lacks", XML.format(""), dict(die=2), ["--die", "2"], [("--die 2", "die=2")]),
    ("a height of 0 from the aspect ratio", XML.replace('<fixed_layout name="f" width="4" height="2">',
                                                         '<auto_layout aspect_ratio="4">').replace(
        "</fixed_layout>", "</auto_layout>").format(""), dict(size=1), ["--size", "1"],
     [("--size 1x0", "size=(1, 0)")]),
    ("size on a file without an auto layout", XML.format(""), dict(size=3), ["--size", "3"],
     [("--size builds", "size= builds"), ("--layout NAME", "layout=NAME")]),
])
def test_a_file_the_tool_refuses_is_an_input_error_in_the_packages_words(tmp_path, what, text, options, tool, words):
    path = tmp_path / "arch.in"
    path.write_text(text)
    with pytest.raises(vorkel.InputError) as caught:
        vorkel.load(path, **options)
    expected = tool_message(path, tool)
    for said, ours in words:
        assert said in expected, what
        expected = expected.replace(said, ours)
    assert str(caught.value) == expected, what
    assert " --" not in str(caught.value), what


@pytest.mark.parametrize("call, name, options, words", [
    # two fixed layouts: a choice to make, and the list of them
    ("load", "two_layouts.xml", [],
     [("--layout NAME for a fixed layout, --size W or WxH", "layout=NAME for a fixed layout, size=W or size=(W, H)")]),
    ("load", "gridlocations.xml", [], []),  # the older form of placing blocks
    ("list_layouts", "tiny.chipdb", ["--list-layouts"], [("--list-layouts", "list_layouts()")]),
])
def test_the_importers_fixtures_refused_as_the_tool_refuses_them(call, name, options, words):
    path = FIXTURES / name
    with pytest.raises(vorkel.InputError) as caught:
        getattr(vorkel, call)(path)
    expected = tool_message(path, options)
    for said, ours in words:
        assert said in expected
        expected = expected.replace(said, ours)
    assert str(caught.value) == expected


@pytest.mark.parametrize("name", ["small.xml", "two_layouts.xml"])
def test_list_layouts_answers_as_the_tool_lists_them(name):
    status, out, err = run_tool(FIXTURES / name, (), ["--list-layouts"])
    assert status == 0, err
    assert [str(l) for l in vorkel.list_layouts(FIXTURES / name)] == out.splitlines()
    assert [str(l) for l in vorkel.list_layouts(str(FIXTURES / name), format="vpr")] == out.splitlines()


def test_list_layouts_gives_records_whose_names_load_takes():
    path = FIXTURES / "two_layouts.xml"
    layouts = vorkel.list_layouts(path)
    assert [(l.name, l.kind, l.width, l.height, l.aspect_ratio, l.dies) for l in layouts] == [
        ("small", "fixed", 6, 4, None, (0,)), ("stacked", "fixed", 5, 5, None, (0, 1))]
    for l in layouts:
        for choice in (l.name, l):
            arch = vorkel.load(path, layout=choice, die=l.dies[-1])
            assert arch.site_names == vorkel.load(path, layout=l.name, die=l.dies[-1]).site_names
    (auto,) = vorkel.list_layouts(FIXTURES / "small.xml")
    assert (auto.name, auto.kind, auto.aspect_ratio, auto.dies) == (None, "auto", 1.5, (0,))
    with pytest.raises(ValueError, match="size="):
        vorkel.load(FIXTURES / "small.xml", layout=auto)


@pytest.mark.parametrize("options, error", [
    (dict(format="xml"), ValueError),
    (dict(format="VPR"), ValueError),
    (dict(size=0), ValueError),
    (dict(size=(12, 0)), ValueError),
    (dict(size=(12,)), ValueError),
    (dict(size=2**31), ValueError),
    (dict(size="12y8"), ValueError),
    (dict(size="x8"), ValueError),
    (dict(size=12.0), TypeError),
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
