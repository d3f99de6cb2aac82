"""The exceptions of the vorkel package.

Every failure of the library arrives as one of these (or as MemoryError),
never as a crash; the architecture stays usable afterwards, holding what the
failed call left, exactly as the library leaves its C++ object.
"""


class VorkelError(Exception):
    """Base of the package's own exceptions.

    ``output`` holds everything the library wrote to standard output during
    the failed call (the text is not printed as well).
    """

    def __init__(self, message, output=""):
        super().__init__(message)
        self.output = output


class OverlapError(VorkelError, ValueError):
    """A second location fell on a tile already taken (unless both are "GlobalIO").

    ``str(error)`` is the library's four-line message. ``site`` and ``holder``
    name the site type being recorded and the one already on the tile
    (``site_index`` and ``holder_index`` are their positions in
    ``Architecture.sites``); ``location`` is the architecture location being
    recorded, ``held_location`` the one on the tile, ``tile`` the tile
    (each an ``(x, y)`` tuple). The grid stays held with everything recorded
    before the overlap; ``release()`` frees it.
    """

    def __init__(self, message, output="", *, site=None, holder=None, site_index=None, holder_index=None,
                 location=None, held_location=None, tile=None):
        super().__init__(message, output)
        self.site = site
        self.holder = holder
        self.site_index = site_index
        self.holder_index = holder_index
        self.location = location
        self.held_location = held_location
        self.tile = tile


class RangeError(VorkelError, ValueError):
    """The build met a location array its tables cannot hold.

    A negative start, a last line past 32 bits, or a negative top row of a
    "core" or "memoryDmux" array; ``str(error)`` is the library's message
    naming the site type and the array.
    """


class InputError(VorkelError, ValueError):
    """An architecture file that ``load``/``loads``/``list_layouts`` refuse,
    or an option that does not fit it; the message is the inspector's, naming
    the file and the place in it."""


class InputWarning(UserWarning):
    """A note of the reader about the file it read, as the inspector prints it
    on its standard error: a VPR tag skipped beyond the grid, blocks replaced
    or kept at an equal priority, site types of different block sizes joined
    by a site map. The file is read all the same."""


class LimitError(VorkelError):
    """An input longer than the reader accepts (``max_bytes``)."""


class NoGridError(VorkelError, RuntimeError):
    """The table or matrix asked for is not held: no build yet, after
    ``release()``, or after a build that failed before obtaining it."""


class BusyError(VorkelError, RuntimeError):
    """The architecture is in use by another thread.

    One object takes one writer (build, release, cuts, clearing) or any
    number of readers (lookups, views, attributes) at a time; a call that
    cannot have it at once raises this instead of waiting. Distinct objects
    never conflict.
    """
