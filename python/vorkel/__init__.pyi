# Type stubs of the package vorkel: what editors complete.
import os
from typing import Any, Literal, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

from ._vorkel import _Architecture
from .errors import (BusyError as BusyError, InputError as InputError, InputWarning as InputWarning,
                     LimitError as LimitError,
                     NoGridError as NoGridError, OverlapError as OverlapError, RangeError as RangeError,
                     VorkelError as VorkelError)

_Arrays = Union[Sequence[Sequence[int]], npt.ArrayLike]

class Architecture(_Architecture):
    """A placement architecture and, once built, its tile grid."""
    def __init__(self, sites: Sequence[Union[Tuple[str, _Arrays], Tuple[str, _Arrays, Tuple[int, int]]]],
                 label: str = "<architecture>") -> None: ...
    @property
    def bounds(self) -> Tuple[int, int, int, int]:
        """(min_x, min_y, max_x, max_y) of the last build."""
    @property
    def site_names(self) -> list[str]: ...
    def report(self, tiles: bool = False, check: bool = False,
               lookups: Sequence[Tuple[int, int]] = ()) -> dict[str, Any]:
        """The inspector's JSON report (format 3) as a dict."""
    def _repr_html_(self) -> Optional[str]: ...

_Format = Literal["json", "vpr", "icebox"]

def load(path: Union[str, os.PathLike[str]], format: Optional[_Format] = None, layout: Optional[str] = None,
         size: Union[int, Tuple[int, int], None] = None, die: int = 0, site_map: Optional[Mapping[str, str]] = None,
         extra_cells: bool = False, max_bytes: int = ...) -> Architecture:
    """Read an architecture in any format the inspector reads, with its reader."""
def loads(text: Union[str, bytes], name: str = "<string>") -> Architecture:
    """An architecture description in the inspector's JSON format, already read."""
def list_layouts(path: Union[str, os.PathLike[str]], format: Optional[_Format] = None,
                 max_bytes: int = ...) -> list[str]:
    """The layouts of a VPR architecture file, as vorkel-grid --list-layouts prints them."""

class Diff(dict):
    """The comparison of two built grids (diff format 1, docs/comparing.md)."""
    def __bool__(self) -> bool: ...
    def counts(self) -> dict: ...
    def _repr_html_(self) -> str: ...

def diff(a: Architecture, b: Architecture, align: bool = False) -> Diff: ...
