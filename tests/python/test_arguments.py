"""Every mistake a caller can make from Python, in the package's own words:
each exception names the parameter, none names a command-line option or
dumps a binding's signature, an __index__ that raises keeps its exception,
arrays of either byte order answer alike, and an object that __init__ never
made raises everywhere rather than crashing the interpreter."""
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import vorkel
from conftest import SOURCE, write_arch

SMALL = SOURCE / "tests/inspector/read/fixtures/small.xml"


class Boom(Exception):
    pass


class RaisingIndex:
    def __index__(self):
        raise Boom("the caller's own __index__")


@pytest.fixture(scope="module")
def built():
    arch = vorkel.Architecture([("core", [(0, 0, 2, 1, 3, 2)]), ("RegularIO", [(0, 5, 1, 1, 2, 1)])])
    arch.build()
    return arch


# (what is called, the exception, words its message holds). Calls take the
# built architecture and a small JSON file.
MISTAKES = [
    # The constructor and loads().
    (lambda a, f: vorkel.Architecture([("co\udc80re", [])]), ValueError, "sites[0]: the name"),
    (lambda a, f: vorkel.Architecture([("core", [])], label="l\udc80"), ValueError, "label"),
    (lambda a, f: vorkel.loads(b"\xff{}"), vorkel.InputError, "not UTF-8"),
    (lambda a, f: vorkel.loads(3), TypeError, "text must be a str or bytes"),
    (lambda a, f: vorkel.loads("{}", name="n\0"), ValueError, "name"),
    (lambda a, f: a.__init__([]), TypeError, "initialised already"),
    # load() and list_layouts().
    (lambda a, f: vorkel.load(str(f) + "\0junk"), ValueError, "path"),
    (lambda a, f: vorkel.load(3.5), TypeError, "path must be"),
    (lambda a, f: vorkel.load(f, max_bytes=0), ValueError, "max_bytes 0"),
    (lambda a, f: vorkel.load(f, max_bytes=-1), ValueError, "max_bytes -1"),
    (lambda a, f: vorkel.load(f, max_bytes=2**70), ValueError, "max_bytes"),
    (lambda a, f: vorkel.load(f, max_bytes=1.5), TypeError, "max_bytes must be an int"),
    (lambda a, f: vorkel.list_layouts(SMALL, max_bytes=0), ValueError, "max_bytes 0"),
    (lambda a, f: vorkel.load(f, layout="l\udc80"), ValueError, "layout"),
    (lambda a, f: vorkel.load(f, site_map={"c\udc80": "core"}), ValueError, "site_map"),
    (lambda a, f: vorkel.load(f, size="30y30"), ValueError, "size '30y30'"),
    (lambda a, f: vorkel.load(SMALL), vorkel.InputError, "layout=NAME"),
    (lambda a, f: vorkel.load(SMALL, size=4, site_map={"nothing": "core"}), vorkel.InputError,
     'site_map {"nothing": "core"}'),
    (lambda a, f: vorkel.load(f, size=4), vorkel.InputError, "layout, size and die choose"),
    (lambda a, f: vorkel.load(f, keep_repeated_blocks=True), vorkel.InputError, "keep_repeated_blocks=True reads"),
    (lambda a, f: vorkel.load(f, max_bytes=5), vorkel.LimitError, "max_bytes= raises it"),
    # The members.
    (lambda a, f: a.cut_io(10**20), IndexError, "cut_io: site index 100000000000000000000"),
    (lambda a, f: a.cut_io(True), TypeError, "cut_io: a site type is an index"),
    (lambda a, f: a.cut_io("c\udc80"), ValueError, "cut_io: the site name"),
    (lambda a, f: a.remove_site(0, 2**40, 0), ValueError, "remove_site: x"),
    (lambda a, f: a.remove_site(0, 0, "1"), TypeError, "remove_site: y must be an int"),
    (lambda a, f: a.build(band_rows=True, bands=True), TypeError, "unexpected keyword argument 'bands'"),
    # Lookups.
    (lambda a, f: a.lookup(2.0, 1.0), TypeError, "lookup: x and y must be integers"),
    (lambda a, f: a.lookup(1, 1.0), TypeError, "lookup: y must be"),
    (lambda a, f: a.lookup(np.zeros((3, 3), dtype=int)), ValueError, "shape (3, 3)"),
    (lambda a, f: a.lookup("12"), TypeError, "lookup: points must be"),
    (lambda a, f: a.row_of([1.5]), TypeError, "row_of: y must be"),
    # The outputs.
    (lambda a, f: a.report(lookups=[(1,)]), TypeError, "lookups[0] must be an (x, y) pair"),
    (lambda a, f: a.report(lookups=[(0, 0), (2**40, 0)]), ValueError, "lookups[1] x"),
    (lambda a, f: a.svg(region=(0, 0, 1)), TypeError, "region must be"),
    (lambda a, f: a.svg(region=(0, 0, 2**40, 1)), ValueError, "region tx1"),
]


@pytest.mark.parametrize("call, error, words", MISTAKES)
def test_a_mistake_names_the_parameter_in_the_packages_words(built, tmp_path, call, error, words):
    f = write_arch(tmp_path, [("core", [(0, 0, 1, 1, 1, 1)])])
    with pytest.raises(error) as caught:
        call(built, f)
    message = str(caught.value)
    assert words in message
    for foreign in ("incompatible function arguments", "Unable to cast", "--layout", "--size", "--site-map",
                    "--die", "--format", "--extra-cells", "--max-cells", "--max-input-bytes", "--keep-repeated-blocks",
                    "--max-layout-work", "vorkel-grid"):
        assert foreign not in message


@pytest.mark.parametrize("call", [
    lambda a, f: vorkel.load(f, die=RaisingIndex()),
    lambda a, f: vorkel.load(SMALL, size=(RaisingIndex(), 4)),
    lambda a, f: vorkel.load(f, max_bytes=RaisingIndex()),
    lambda a, f: a.remove_site(RaisingIndex(), 0, 0),
    lambda a, f: a.remove_site(0, RaisingIndex(), 0),
    lambda a, f: a.cut_io(RaisingIndex()),
    lambda a, f: a.lookup(RaisingIndex(), 0),
    lambda a, f: a.row_of(RaisingIndex()),
    lambda a, f: a.report(lookups=[(0, RaisingIndex())]),
    lambda a, f: a.svg(region=(0, 0, RaisingIndex(), 0)),
    lambda a, f: vorkel.Architecture([("ram", [], (RaisingIndex(), 1))]),
])
def test_an_index_that_raises_keeps_its_exception(built, tmp_path, call):
    f = write_arch(tmp_path, [("core", [(0, 0, 1, 1, 1, 1)])])
    with pytest.raises(Boom):
        call(built, f)


def test_arguments_the_package_takes_as_python_would(built, tmp_path):
    f = write_arch(tmp_path, [("core", [(0, 0, 1, 1, 1, 1)])])
    assert vorkel.load(f, max_bytes=np.int64(1000)).site_names == ["core"]
    assert vorkel.load(str(f).encode()).label == str(f)
    assert built.lookup((2, 0)) == built.lookup(2, 0) == (2, 0)
    assert built.lookup([2, 0]) == (2, 0) and built.lookup(np.array([2, 0], dtype='>i4')) == (2, 0)
    assert built.remove_site is not None and built.cut_io(np.int32(1)) is False


@pytest.mark.parametrize("order", ["<", ">"])
@pytest.mark.parametrize("width", [2, 4, 8])
def test_arrays_of_either_byte_order_answer_alike(built, order, width):
    xs = np.array([0, 2, 4, 5, 40], dtype=f"{order}i{width}")
    ys = np.array([0, 1, 1, 0, 0], dtype=f"{order}i{width}")
    tx, ty = built.lookup(xs, ys)
    assert tx.tolist() == [0, 2, 3, -1, -1] and ty.tolist() == [0, 1, 1, -1, -1]
    assert built.row_of(ys).tolist() == [0, 1, 1, 0, 0]
    points = np.stack([xs, ys], axis=-1)
    np.testing.assert_array_equal(built.lookup(points), np.stack([tx, ty], axis=-1))
    # The constructor reads them as the numbers they stand for too.
    arch = vorkel.Architecture([("core", np.array([[0, 0, 1, 1, 300, 2]], dtype=f"{order}i{width}"))]
                               if width > 2 else [("core", [(0, 0, 1, 1, 300, 2)])])
    assert arch.sites[0][1].tolist() == [[0, 0, 1, 1, 300, 2]]


def test_an_object_that_init_never_made_raises_everywhere():
    # In a child: a regression here would take the interpreter down with it.
    script = textwrap.dedent("""
        import vorkel
        a = vorkel.Architecture.__new__(vorkel.Architecture)
        assert repr(a) == "<vorkel.Architecture, not initialised>", repr(a)
        assert a._repr_html_() is None
        calls = {
            "label": lambda: a.label, "sites": lambda: a.sites, "bounds": lambda: a.bounds,
            "has_grid": lambda: a.has_grid, "x_to_tile": lambda: a.x_to_tile, "tile_site": lambda: a.tile_site,
            "placement": lambda: a.placement, "max_core_tile_y": lambda: a.max_core_tile_y,
            "build": lambda: a.build(), "release": lambda: a.release(), "lookup": lambda: a.lookup(1, 1),
            "row_of": lambda: a.row_of(1), "report": lambda: a.report(), "svg": lambda: a.svg(),
            "html": lambda: a.html(), "cut_io": lambda: a.cut_io(None), "remove_site": lambda: a.remove_site(0, 0, 0),
            "len": lambda: len(a), "base method": lambda: vorkel._vorkel._Architecture._build(5),
        }
        for name, call in calls.items():
            try:
                call()
            except TypeError as e:
                assert "never initialised" in str(e) or "expected a vorkel.Architecture" in str(e), (name, e)
            else:
                raise AssertionError(name + " answered")
        print("ok")
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0 and done.stdout == "ok\n", done.stdout + done.stderr
