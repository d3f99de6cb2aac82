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

import html as _html
import json as _json
import operator as _operator
import os as _os
import warnings as _warnings

import numpy as _np

from . import _reading, _vorkel
from ._diff import Diff, diff
from .errors import (BusyError, InputError, InputWarning, LimitError, NoGridError, OverlapError, RangeError,
                     VorkelError)

__all__ = ["Architecture", "load", "loads", "list_layouts", "diff", "Diff", "VorkelError", "OverlapError", "RangeError",
           "InputError", "InputWarning", "LimitError", "NoGridError", "BusyError"]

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

    One object serves one thread at a time (see :class:`BusyError`);
    distinct objects build side by side, the GIL released.
    """

    def __init__(self, sites, label="<architecture>"):
        super().__init__(str(label), _sites(sites))

    @property
    def bounds(self):
        """``(min_x, min_y, max_x, max_y)`` of the last build."""
        return (self.min_x, self.min_y, self.max_x, self.max_y)

    @property
    def site_names(self):
        """The site types' names, in order."""
        return [name for name, _ in self.sites]

    def report(self, tiles=False, check=False, lookups=()):
        """The inspector's JSON report (format 3) as a dict.

        Built over the site lists as they stand, with the last build's flags.
        ``tiles`` lists every occupied tile, ``check`` adds the round trip of
        every location, ``lookups`` answers these ``(x, y)`` locations.
        """
        return _json.loads(self._report_text(bool(tiles), bool(check), [tuple(map(_operator.index, xy))
                                                                       for xy in lookups]))

    def _repr_html_(self):
        try:
            page = self.html()
        except VorkelError:
            return None
        return ('<iframe style="width: 100%; height: 640px; border: 0" sandbox="allow-scripts" srcdoc="'
                + _html.escape(page, quote=True) + '"></iframe>')

    def __repr__(self):
        grid = (f"{self.max_tile_x + 1} x {self.max_tile_y + 1} tiles" if self.has_grid else "no grid")
        return f"<vorkel.Architecture {self.label!r}: {len(self.sites)} site types, {grid}>"


def load(path, format=None, layout=None, size=None, die=0, site_map=None, extra_cells=False,
         max_bytes=_vorkel._default_max_input_bytes, keep_repeated_blocks=False):
    """Read an architecture in any format the inspector reads, with its reader.

    ``format`` is ``"json"`` (the inspector's own), ``"vpr"`` (a VPR
    architecture file) or ``"icebox"`` (an iCE40 chip database), or None to
    tell it by the content. For a VPR file, ``layout`` names a fixed layout,
    ``size`` (``W``, or ``(W, H)``; H else from the aspect ratio) builds the
    auto layout and ``die`` chooses the die of a layered one. ``extra_cells``
    gives an iCE40 device one site type per extra cell name. ``site_map``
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
    return Architecture(sites, label=_os.fspath(path))


def list_layouts(path, format=None, max_bytes=_vorkel._default_max_input_bytes):
    """The layouts of a VPR architecture file, one str each, as ``vorkel-grid
    --list-layouts`` prints them: ``'auto, aspect ratio 1.5'``, ``'fixed
    "small" 10 x 8'``, ``'fixed "stacked" 6 x 6, dies 0 1'``.

    A file of another format raises :class:`InputError` with the tool's
    message; ``format="vpr"`` reads the file as VPR whatever its content.
    """
    return _reading.layouts(path, format, max_bytes)


def loads(text, name="<string>"):
    """An architecture description in the inspector's JSON format, already
    read; ``name`` names it in messages. The other formats are read from
    files, with :func:`load`."""
    if isinstance(text, bytes):
        text = text.decode("utf-8")
    return Architecture(_vorkel._read_text(name, text), label=name)
