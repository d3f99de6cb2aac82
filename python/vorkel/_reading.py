"""How the arguments of ``load()`` and ``list_layouts()`` become a request to
the inspector's reader. Their types and ranges are checked here, so that a
mistaken call is a TypeError or ValueError naming the argument; what the file
holds, and which options fit it, the reader judges, in the tool's words."""

import collections as _collections
import operator as _operator
import os as _os

from . import _vorkel

FORMATS = ("json", "vpr", "icebox", "trellis", "oxide")
_INT32_MAX = 2**31 - 1
_INT64_MAX = 2**63 - 1


class Layout(_collections.namedtuple("Layout", "name kind width height aspect_ratio dies line")):
    """One layout of a VPR architecture file. ``kind`` is ``"fixed"`` (a
    ``name``, ``width`` and ``height``) or ``"auto"`` (an ``aspect_ratio``,
    width / height; name, width and height None). ``dies`` are the die
    numbers, ``(0,)`` unless layered. ``load(path, layout=record.name)``
    builds a fixed one (the record itself serves as well), ``size=`` the
    auto one; ``line`` (and ``str()``) is the line ``vorkel-grid
    --list-layouts`` prints for it."""

    __slots__ = ()

    def __str__(self):
        return self.line


def _layout_name(layout):
    if isinstance(layout, Layout):
        if layout.kind == "auto":
            raise ValueError("layout: the auto layout is not chosen by name; give size=W or size=(W, H) instead")
        return layout.name
    return layout


def _count(name, value, least, most=_INT32_MAX):
    """An int in least..most (not a bool, which would pass for 0 or 1). What
    an __index__ raises is the caller's to see."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not bool")
    if not hasattr(type(value), "__index__"):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    n = _operator.index(value)
    if not least <= n <= most:
        raise ValueError(f"{name} {n}: expected an int from {least} to {most}")
    return n


def text(name, value):
    """A str that the reader can take: UTF-8 (no lone surrogate), no NUL."""
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError(f"{name} {value!r} is not text that UTF-8 can hold (a lone surrogate)") from None
    if "\0" in value:
        raise ValueError(f"{name} {value!r} holds a NUL character")
    return value


def path_of(path):
    """The file's name as the system takes it (bytes, so that a name that is
    no UTF-8 text still opens), and as messages show it."""
    try:
        given = _os.fspath(path)
    except TypeError:
        raise TypeError(f"path must be a str, bytes or os.PathLike, not {type(path).__name__}") from None
    if ("\0" if isinstance(given, str) else b"\0") in given:
        raise ValueError(f"path {given!r} holds a NUL character, which no file name can")
    if given in ("", b""):
        raise ValueError("path '': expected the name of a file")
    raw = _os.fsencode(given)
    return raw, raw.decode("utf-8", "backslashreplace")


def max_bytes_of(max_bytes):
    return _count("max_bytes", max_bytes, 1, _INT64_MAX)


def _format(format):
    if format is None:
        return ""
    if format not in FORMATS:
        raise ValueError(f"format {format!r}: expected one of {', '.join(map(repr, FORMATS))}, or None to tell it "
                         "by the content")
    return format


def _size(size):
    """(width, height), each None when not given: W alone leaves the height to
    the layout's aspect ratio. W, (W, H), [W, H], "W" or "WxH"."""
    if size is None:
        return None, None
    if isinstance(size, str):
        parts = size.lower().split("x")
        if len(parts) > 2 or not all(p.strip().isdigit() for p in parts):
            raise ValueError(f"size {size!r}: expected W or a pair (W, H), or the text \"W\" or \"WxH\"")
        size = tuple(int(p) for p in parts) if len(parts) == 2 else int(parts[0])
    if isinstance(size, (tuple, list)):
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
            text(f"site_map {pair!r}: the name", name)
    return pairs


def read(path, format, layout, size, die, site_map, extra_cells, max_bytes, keep_repeated_blocks=False):
    """The site types of the file and the reader's warnings."""
    raw, _ = path_of(path)
    layout = _layout_name(layout)
    if layout is not None and not isinstance(layout, str):
        raise TypeError(f"layout must be a str or None, not {type(layout).__name__}")
    if layout == "":
        raise ValueError("layout '': expected the name of a fixed layout, or None")
    if layout is not None:
        text("layout", layout)
    width, height = _size(size)
    return _vorkel._read_architecture(raw, _format(format), layout or "", width, height, _count("die", die, 0),
                                      _site_map(site_map), bool(extra_cells), max_bytes_of(max_bytes),
                                      bool(keep_repeated_blocks))


def layouts(path, format, max_bytes):
    """The layouts of a VPR architecture, one line each."""
    raw, _ = path_of(path)
    return [Layout(*fields) for fields in _vorkel._list_layouts(raw, _format(format), max_bytes_of(max_bytes))]
