"""The tile grid of a placement architecture, from Python.

An :class:`Architecture` holds site types (a name and stepped arrays of site
locations); ``build()`` turns them into a compact grid of tiles whose tables
and placement matrix are numpy views, looked up one location at a time or a
whole array at once. ``report()``, ``svg()`` and ``html()`` give the
inspector's outputs, and a notebook shows the page inline.

    >>> import vorkel
    >>> arch = vorkel.load("examples/fabric.json"); arch.build(band_rows=True)
    >>> arch.lookup(2, 56)
    (1, 1)
"""

import base64 as _base64
import gzip as _gzip
import html as _html
import json as _json
import operator as _operator
import os as _os
import warnings as _warnings

import numpy as _np

from . import _plot, _reading, _tables, _vorkel
from ._version import __version__
from ._diff import Diff, diff
from ._reading import Layout
from .errors import (BusyError, InputError, InputWarning, LimitError, NoGridError, OverlapError, RangeError,
                     VorkelError)

__all__ = ["__version__", "Architecture", "Layout", "load", "loads", "list_layouts", "diff", "Diff", "VorkelError",
           "OverlapError", "RangeError", "InputError", "InputWarning", "LimitError", "NoGridError", "BusyError"]

_INT32 = _np.iinfo(_np.int32)


def _arrays(name, arrays):
    """One site type's arrays as a C-ordered N x 6 int32 array, refusing
    what does not fit rather than wrapping it."""
    given = _np.asarray(arrays)
    if given.size == 0:
        return _np.zeros((0, 6), dtype=_np.int32)
    if given.dtype.kind not in "iu":
        raise TypeError(f'the arrays of site type "{name}" must be integers, not {given.dtype}')
    if given.ndim != 2 or given.shape[1] != 6:
        raise ValueError(f'the arrays of site type "{name}" must be 6-tuples '
                         f"(xStart, yStart, xStep, yStep, xCount, yCount), or an N x 6 array; got shape {given.shape}")
    if given.dtype != _np.int32:
        wide = given.astype(_np.int64) if given.dtype != _np.uint64 else given
        if (wide < _INT32.min).any() or (wide > _INT32.max).any():
            raise OverflowError(f'the arrays of site type "{name}" hold a value outside signed 32 bits')
    return _np.ascontiguousarray(given, dtype=_np.int32)


def _block(i, block):
    """(width, height), each an int from 1 to 2**31 - 1."""
    try:
        width, height = block
    except (TypeError, ValueError):
        raise TypeError(f"sites[{i}]: the block must be a pair (width, height)") from None
    sizes = []
    for what, n in (("width", width), ("height", height)):
        if isinstance(n, bool):
            raise TypeError(f"sites[{i}]: the block {what} must be an int, not bool")
        n = _operator.index(n)
        if not 1 <= n <= _INT32.max:
            raise ValueError(f"sites[{i}]: the block {what} {n}: expected an int from 1 to {_INT32.max}")
        sizes.append(n)
    return tuple(sizes)


def _sites(sites):
    out = []
    for i, entry in enumerate(sites):
        try:
            name, arrays, *rest = entry
        except (TypeError, ValueError):
            raise TypeError(f"sites[{i}] must be a pair (name, arrays) or a triple (name, arrays, (width, height))") \
                from None
        if len(rest) > 1:
            raise TypeError(f"sites[{i}] must be a pair (name, arrays) or a triple (name, arrays, (width, height))")
        if not isinstance(name, str):
            raise TypeError(f"sites[{i}]: the name must be a str, not {type(name).__name__}")
        if "\0" in name:
            raise ValueError(f"sites[{i}]: a site type name cannot hold a NUL character")
        _reading.text(f"sites[{i}]: the name", name)
        out.append((name, _arrays(name, arrays), _block(i, rest[0]) if rest else (1, 1)))
    return out


class Architecture(_vorkel._Architecture):
    """A placement architecture and, once built, its tile grid.

    ``sites`` is a sequence of ``(name, arrays)`` in the placement tool's
    order, where ``arrays`` is a sequence of 6-tuples ``(xStart, yStart,
    xStep, yStep, xCount, yCount)`` or an ``N x 6`` integer array; a third
    element ``(width, height)`` gives the cells each block of the site type
    covers from its location, its root (``(1, 1)`` when left out; the build
    never reads it, the report, picture and page show it). The object copies
    them; ``sites`` reads them back as they stand after any cut, ``blocks``
    the block sizes.
    ``label`` names the architecture in messages and reports.

    Arrays of the grid are indexed ``[column, row]`` (x first), so that
    ``imshow(a.tile_site.T, origin="lower")`` draws it as it stands;
    :meth:`plot` does that with the page's colours. With no grid held
    (before ``build()``, after ``release()``) every grid attribute, lookup,
    view and output raises :class:`NoGridError`.

    One object serves one thread at a time (see :class:`BusyError`);
    distinct objects build side by side, the GIL released.
    """

    def __init__(self, sites, label="<architecture>"):
        if self._initialised:
            raise TypeError("this vorkel.Architecture is initialised already; make a new one instead")
        super().__init__(_reading.text("label", str(label)), _sites(sites))

    def build(self, band_rows=False, keep_empty_lines=False, merge_first_columns=False):
        """Build the tile grid (expandSiteLocs), releasing a grid still held first.

        Cuts the "GlobalIO" locations out of the "RegularIO" arrays, numbers
        the tile columns and rows and records every location on its tile.
        ``band_rows`` merges rows within 42 of a band's first row (and empties
        "GlobalMUX" first, for good); ``keep_empty_lines`` gives every
        coordinate a line of its own; ``merge_first_columns`` lets x 1 share
        x 0's column. Each flag is read as Python reads a condition. The GIL
        is released while the library builds.

        Raises :class:`OverlapError` (the grid stays held with what was
        recorded), :class:`RangeError` (an array the tables cannot hold) or
        MemoryError (a table or the matrix not obtained; what was obtained
        stays held). What the library writes to standard output goes to
        sys.stdout, or onto the exception's ``output``.
        """
        self._build(bool(band_rows), bool(keep_empty_lines), bool(merge_first_columns))

    def release(self):
        """Release the grid (contractSiteLocs): every grid attribute, lookup,
        view and output then raises :class:`NoGridError` until the next
        ``build()``; the site lists stay. Views made before keep the memory
        they show alive until they are gone."""
        self._release()

    def clear_placements(self):
        """Set every placement word of the matrix back to 0 (clrPlmtMatrix)."""
        self._clear_placements()

    def remove_site(self, site, x, y):
        """Cut the point (x, y) out of every array of one site type (removeSite).

        ``site`` is an index into ``sites`` or a name that exactly one site
        type bears. Arrays keep their order; a zero step reads as 5 in x and
        32 in y and is written back. The "Error"/" Error" diagnostics go to
        sys.stdout. The grid held, if any, stays as it was built.
        """
        self._remove_site(site, x, y)

    def cut_io(self, io_site):
        """Cut the locations of ``io_site`` out of the last "RegularIO" site
        type (removeOverlapFromIOSites).

        ``io_site`` is an index, a unique name, or None. Returns False,
        changing nothing, for None or when there is no "RegularIO".
        """
        return self._cut_io(io_site)

    def lookup(self, x, y=None):
        """The tile ``(column, row)`` of architecture locations (getXY2TileXY).

        ``lookup(x, y)`` with two ints gives a tuple of two ints; with arrays
        (any integer dtype and byte order, shapes that broadcast), a tuple of
        two int32 arrays of the broadcast shape. ``lookup(points)`` takes one
        ``(x, y)`` pair, or an integer array of shape ``(..., 2)``: an
        ``(N, 2)`` array of points gives an ``(N, 2)`` int32 array of tiles,
        ready to index ``placement[t[:, 0], t[:, 1]]``.

        ``(-1, -1)`` outside the box min_x..max_x by min_y..max_y; -1 in one
        component whose line has no tile. Raises :class:`NoGridError` with
        no grid held. The GIL is released while arrays are looked up.
        """
        return self._lookup(x, y)

    def row_of(self, y):
        """The tile row of architecture y values (getY2TileY): an int for an
        int, an int32 array for an array. -1 above max_y, for a negative y or
        where the y has no row; only the upper bound is tested, so a y below
        min_y answers from the table. :class:`NoGridError` with no grid held."""
        return self._row_of(y)

    def svg(self, lookups=(), region=None, xy_region=None):
        """The inspector's SVG picture of the grid held, as it was built, as a str.

        ``lookups`` is a sequence of ``(x, y)`` locations to mark. ``region``
        ``(tx0, ty0, tx1, ty1)`` draws only those tile columns and rows, cut to
        the grid with a warning where it reaches past it; ``xy_region``
        ``(x0, y0, x1, y1)`` draws the tile lines that those architecture x and
        y hold, saying which in a warning (as ``--region xy:...`` does). A
        region starting past the grid, or coordinates holding no line, raise
        ValueError. :class:`NoGridError` with no grid held.
        """
        if region is not None and xy_region is not None:
            raise TypeError("svg() takes region or xy_region, not both")
        text, note = self._svg(lookups, xy_region if xy_region is not None else region, xy_region is not None)
        if note:
            _warnings.warn(note, stacklevel=2)
        return text

    def html(self, lookups=()):
        """The inspector's interactive page of the grid held: one
        self-contained HTML document. :class:`NoGridError` with no grid held."""
        return self._html(lookups)

    @property
    def bounds(self):
        """``(min_x, min_y, max_x, max_y)`` of the grid held (NoGridError with none)."""
        return (self.min_x, self.min_y, self.max_x, self.max_y)

    def __len__(self):
        """The number of site types."""
        return len(self.blocks)

    def __iter__(self):
        """The site types as ``sites`` gives them: ``(name, N x 6 array)``."""
        return iter(self.sites)

    @property
    def site_names(self):
        """The site types' names, in order."""
        return [name for name, _ in self.sites]

    def report(self, tiles=False, check=False, lookups=()):
        """The inspector's JSON report (format 3) as a dict.

        Of the grid held, as it was built (:class:`NoGridError` with none).
        ``tiles`` lists every occupied tile, ``check`` adds the round trip of
        every location, ``lookups`` answers these ``(x, y)`` locations.
        """
        return _json.loads(self._report_text(bool(tiles), bool(check), lookups))

    def locations(self, site):
        """The locations of one site type (an index or a unique name) as they
        stand, as an ``(N, 2)`` int32 array of ``(x, y)`` in the order the
        build records them: arrays in order, x outer, y inner."""
        return self._locations(site)

    @property
    def colours(self):
        """The colour of each site type's name as the picture and the page
        draw it, ``{name: "#rrggbb"}``, with the grid's other colours under
        ``"empty"``, ``"overlap"``, ``"lookup"``, ``"block"`` and
        ``"outside"``. :class:`NoGridError` with no grid held."""
        of_site, other = self._colours()
        table = {}
        for name, colour in zip(self.site_names, of_site):
            table.setdefault(name, colour)
        return {**table, **other}

    def site_table(self, frame=False):
        """The site types as a numpy structured array (index, name, arrays,
        locations, block_width, block_height), or a pandas DataFrame with
        ``frame=True`` (pandas is needed then only)."""
        return _tables.site_table(self, frame)

    def tile_table(self, frame=False):
        """The occupied tiles of the grid held as a numpy structured array
        (tx, ty, site, name, x, y), column by column, or a pandas DataFrame
        with ``frame=True``. :class:`NoGridError` with no grid held."""
        return _tables.tile_table(self, frame)

    def plot(self, ax=None, lookups=(), legend=True):
        """Draw the grid held with matplotlib (imported only now) in the
        page's colours: each block across the tiles it covers, outlined when
        it covers several, row 0 at the bottom, the axes labelled with the
        architecture coordinates of the tile lines, a legend of the site
        types, and the tiles of ``lookups`` marked. Draws into ``ax`` (a new
        figure's when None) and returns it."""
        return _plot.plot(self, ax, lookups, legend)

    def dumps(self):
        """The site types as they stand, in our JSON, as ``vorkel-grid
        --write-arch`` writes them; :func:`loads` reads it back."""
        return self._dumps()

    def save(self, path):
        """Write :meth:`dumps` to the file ``path`` (replacing it)."""
        text = self.dumps()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def __reduce__(self):
        # The label, the site types as they stand with their blocks, and the
        # last build's flags when a grid is held, so that the copy is built
        # again as the original was. Placement words are not kept.
        sites = [(name, arrays, block) for (name, arrays), block in zip(self.sites, self.blocks)]
        flags = self._last_flags if self.has_grid else None
        return (_restore, (sites, self.label, flags))

    def _repr_html_(self):
        # Without a grid the notebook shows the text repr, which says so.
        if not self._initialised or not self.has_grid:
            return None
        try:
            page = self.html()
        except VorkelError:
            return None
        return _inline_page(page)

    def __repr__(self):
        if not self._initialised:
            return "<vorkel.Architecture, not initialised>"
        grid = (f"{self.max_tile_x + 1} x {self.max_tile_y + 1} tiles" if self.has_grid else "no grid")
        return f"<vorkel.Architecture {self.label!r}: {len(self)} site types, {grid}>"


# The notebook's inline page: the whole page, gzipped and in base64, unpacked
# by a few lines of script inside the cell's own sandboxed frame. A frame
# shares no script with another cell, so each carries the page; packed, it
# is about a third of its size, and the cell still works when the notebook is
# reopened, as it needs nothing from outside.
_UNPACK = ("const b=Uint8Array.from(atob(document.getElementById(\"p\").textContent),c=>c.charCodeAt(0));"
           "new Response(new Blob([b]).stream().pipeThrough(new DecompressionStream(\"gzip\"))).text()"
           ".then(t=>{document.open();document.write(t);document.close();},()=>{document.body.textContent="
           "\"This browser cannot unpack the page; Architecture.html() gives it whole.\";});")


def _inline_page(page):
    # allow-forms: without it a sandboxed frame drops the submit of Find, which
    # the page handles itself (it navigates nowhere).
    packed = _base64.b64encode(_gzip.compress(page.encode("utf-8"), mtime=0)).decode("ascii")
    frame = ('<!doctype html><meta charset="utf-8"><body><script type="application/octet-stream" id="p">' + packed
             + "</script><script>" + _UNPACK + "</script></body>")
    return ('<iframe style="width: 100%; height: 640px; border: 0" sandbox="allow-scripts allow-forms" srcdoc="'
            + _html.escape(frame, quote=True) + '"></iframe>')


def _restore(sites, label, flags):
    arch = Architecture(sites, label=label)
    if flags is not None:
        try:
            arch.build(*flags)
        except OverlapError:
            pass  # the original held the grid up to its overlap, and so does the copy
    return arch


def load(path, format=None, layout=None, size=None, die=0, site_map=None, extra_cells=False,
         max_bytes=_vorkel._default_max_input_bytes, keep_repeated_blocks=False):
    """Read an architecture in any format the inspector reads, with its reader.

    ``format`` is ``"json"`` (the inspector's own), ``"vpr"`` (a VPR
    architecture file), ``"icebox"`` (an iCE40 chip database), ``"trellis"``
    or ``"oxide"`` (a part of the Lattice ECP5/MachXO or Nexus device
    database: its folder or its ``tilegrid.json``), or None to tell it by the
    content. For a VPR file, ``layout`` names a fixed layout,
    ``size`` (``W``, ``(W, H)`` or the text ``"WxH"``; H else from the aspect
    ratio) builds the auto layout and ``die`` chooses the die of a layered one. ``extra_cells``
    gives an iCE40 device one site type per extra cell name, a Lattice part
    one per other site kind. ``site_map``
    renames site types, ``{FROM: TO}``; several names onto one join their
    arrays. The options are the tool's ``--format``, ``--layout``, ``--size``,
    ``--die``, ``--extra-cells`` and ``--site-map``, with its rules;
    ``keep_repeated_blocks=True`` is ``--keep-repeated-blocks`` (a VPR type
    placed again at its own root keeps its block, where VPR empties it).
    Ctrl-C interrupts the building of a VPR layout with KeyboardInterrupt.

    The file and the options that do not fit it raise :class:`InputError`
    with the tool's message (:class:`LimitError` beyond ``max_bytes``); the
    reader's notes about the file are issued as :class:`InputWarning`.
    Arguments of the wrong type or range raise TypeError or ValueError.
    """
    sites, notes = _reading.read(path, format, layout, size, die, site_map, extra_cells, max_bytes,
                                 keep_repeated_blocks)
    for note in notes:
        _warnings.warn(note, InputWarning, stacklevel=2)
    return Architecture(sites, label=_reading.path_of(path)[1])


def list_layouts(path, format=None, max_bytes=_vorkel._default_max_input_bytes):
    """The layouts of a VPR architecture file, one :class:`Layout` record
    each: ``Layout(name='small', kind='fixed', width=10, height=8,
    aspect_ratio=None, dies=(0,), line='fixed "small" 10 x 8')``, or for the
    auto layout ``name=None, kind='auto', aspect_ratio=1.5``. A record's
    ``name`` (or the record) is what ``load(path, layout=...)`` takes; its
    ``str()`` is the line ``vorkel-grid --list-layouts`` prints.

    A file of another format raises :class:`InputError` with the tool's
    message; ``format="vpr"`` reads the file as VPR whatever its content.
    """
    return _reading.layouts(path, format, max_bytes)


def loads(text, name="<string>"):
    """An architecture description in the inspector's JSON format, already
    read; ``name`` names it in messages. The other formats are read from
    files, with :func:`load`."""
    if isinstance(text, (bytes, bytearray, memoryview)):
        try:
            text = bytes(text).decode("utf-8")
        except UnicodeDecodeError as e:
            raise InputError(f"{name}: not UTF-8 text ({e.reason} at byte {e.start})") from None
    if not isinstance(text, str):
        raise TypeError(f"text must be a str or bytes, not {type(text).__name__}")
    name = _reading.text("name", name)
    try:
        text.encode("utf-8")
    except UnicodeEncodeError as e:
        raise ValueError(f"text holds a lone surrogate at {e.start}, which no JSON text can") from None
    return Architecture(_vorkel._read_text(name, text), label=name)
