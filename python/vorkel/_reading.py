"""How the arguments of ``load()`` and ``list_layouts()`` become a request to
the inspector's reader. Their types and ranges are checked here, so that a
mistaken call is a TypeError or ValueError naming the argument; what the file
holds, and which options fit it, the reader judges, in the tool's words."""

import operator as _operator
import os as _os

from . import _vorkel

FORMATS = ("json", "vpr", "icebox")
_INT32_MAX = 2**31 - 1


def _count(name, value, least):
    """An int in least..2**31 - 1 (not a bool, which would pass for 0 or 1)."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not bool")
    n = _operator.index(value)
    if not least <= n <= _INT32_MAX:
        raise ValueError(f"{name} {n}: expected an int from {least} to {_INT32_MAX}")
    return n


def _format(format):
    if format is None:
        return ""
    if format not in FORMATS:
        raise ValueError(f"format {format!r}: expected one of {', '.join(map(repr, FORMATS))}, or None to tell it "
                         "by the content")
    return format


def _size(size):
    """(width, height), each None when not given: W alone leaves the height to
    the layout's aspect ratio."""
    if size is None:
        return None, None
    if isinstance(size, tuple):
        if len(size) != 2:
            raise ValueError(f"size {size!r}: expected W or a pair (W, H)")
        return _count("size W", size[0], 1), _count("size H", size[1], 1)
    return _count("size", size, 1), None


def _site_map(site_map):
    if site_map is None:
        return []
    try:
        pairs = list(site_map.items())
    except AttributeError:
        raise TypeError(f"site_map must be a dict FROM -> TO, not {type(site_map).__name__}") from None
    for pair in pairs:
        for name in pair:
            if not isinstance(name, str):
                raise TypeError(f"site_map {pair!r}: names must be str, not {type(name).__name__}")
            if name == "" or "\0" in name:
                raise ValueError(f"site_map {pair!r}: a name must be non-empty and hold no NUL character")
    return pairs


def read(path, format, layout, size, die, site_map, extra_cells, max_bytes, keep_repeated_blocks=False):
    """The site types of the file and the reader's warnings."""
    if layout is not None and not isinstance(layout, str):
        raise TypeError(f"layout must be a str or None, not {type(layout).__name__}")
    if layout == "":
        raise ValueError("layout '': expected the name of a fixed layout, or None")
    width, height = _size(size)
    return _vorkel._read_architecture(_os.fspath(path), _format(format), layout or "", width, height,
                                      _count("die", die, 0), _site_map(site_map), bool(extra_cells),
                                      int(max_bytes), bool(keep_repeated_blocks))


def layouts(path, format, max_bytes):
    """The layouts of a VPR architecture, one line each."""
    return _vorkel._list_layouts(_os.fspath(path), _format(format), int(max_bytes))
