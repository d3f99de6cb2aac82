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

import numpy as _np

from . import _vorkel
from .errors import (BusyError, InputError, LimitError, NoGridError, OverlapError, RangeError, VorkelError)

__all__ = ["Architecture", "load", "loads", "VorkelError", "OverlapError", "RangeError", "InputError",
           "LimitError", "NoGridError", "BusyError"]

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


def _sites(sites):
    out = []
    for i, entry in enumerate(sites):
        try:
            name, arrays = entry
        except (TypeError, ValueError):
            raise TypeError(f"sites[{i}] must be a pair (name, arrays)") from None
        if not isinstance(name, str):
            raise TypeError(f"sites[{i}]: the name must be a str, not {type(name).__name__}")
        if "\0" in name:
            raise ValueError(f"sites[{i}]: a site type name cannot hold a NUL character")
        out.append((name, _arrays(name, arrays)))
    return out


class Architecture(_vorkel._Architecture):
    """A placement architecture and, once built, its tile grid.

    ``sites`` is a sequence of ``(name, arrays)`` in the placement tool's
    order, where ``arrays`` is a sequence of 6-tuples ``(xStart, yStart,
    xStep, yStep, xCount, yCount)`` or an ``N x 6`` integer array. The object
    copies them; ``sites`` reads them back as they stand after any cut.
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


def load(path, max_bytes=_vorkel._default_max_input_bytes):
    """Read an architecture description (the inspector's JSON format) with the
    inspector's reader: it refuses the same inputs with the same messages
    (:class:`InputError`, :class:`LimitError` beyond ``max_bytes``)."""
    path = _os.fspath(path)
    return Architecture(_vorkel._read_file(path, int(max_bytes)), label=path)


def loads(text, name="<string>"):
    """The same for a description already read; ``name`` names it in messages."""
    if isinstance(text, bytes):
        text = text.decode("utf-8")
    return Architecture(_vorkel._read_text(name, text), label=name)
