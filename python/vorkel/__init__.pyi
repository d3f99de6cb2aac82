# Type stubs of the package vorkel: what editors complete.
import os
from typing import Any, Iterator, Literal, Mapping, NamedTuple, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

from ._vorkel import _Architecture
from .errors import (BusyError as BusyError, InputError as InputError, InputWarning as InputWarning,
                     LimitError as LimitError,
                     NoGridError as NoGridError, OverlapError as OverlapError, RangeError as RangeError,
                     VorkelError as VorkelError)

__version__: str

_Arrays = Union[Sequence[Sequence[int]], npt.ArrayLike]
_Site = Union[int, str]
_Points = Sequence[Tuple[int, int]]

class Layout(NamedTuple):
    """One layout of a VPR architecture file."""
    name: Optional[str]
    kind: Literal["fixed", "auto"]
    width: Optional[int]
    height: Optional[int]
    aspect_ratio: Optional[float]
    dies: Tuple[int, ...]
    line: str

class Architecture(_Architecture):
    """A placement architecture and, once built, its tile grid."""
    def __init__(self, sites: Sequence[Union[Tuple[str, _Arrays], Tuple[str, _Arrays, Tuple[int, int]]]],
                 label: str = "<architecture>") -> None: ...
    def build(self, band_rows: object = False, keep_empty_lines: object = False,
              merge_first_columns: object = False) -> None:
        """Build the tile grid (expandSiteLocs), releasing a grid still held first."""
    def release(self) -> None:
        """Release the grid (contractSiteLocs)."""
    def clear_placements(self) -> None:
        """Set every placement word of the matrix back to 0 (clrPlmtMatrix)."""
    def remove_site(self, site: _Site, x: int, y: int) -> None:
        """Cut the point (x, y) out of every array of one site type (removeSite)."""
    def cut_io(self, io_site: Optional[_Site]) -> bool:
        """Cut the locations of io_site out of the last "RegularIO" site type."""
    @overload
    def lookup(self, x: int, y: int) -> Tuple[int, int]: ...
    @overload
    def lookup(self, x: npt.ArrayLike, y: npt.ArrayLike) -> Tuple[npt.NDArray[np.int32], npt.NDArray[np.int32]]: ...
    @overload
    def lookup(self, x: Tuple[int, int]) -> Tuple[int, int]: ...
    @overload
    def lookup(self, x: npt.ArrayLike) -> npt.NDArray[np.int32]: ...
    @overload
    def row_of(self, y: int) -> int: ...
    @overload
    def row_of(self, y: npt.ArrayLike) -> npt.NDArray[np.int32]: ...
    @property
    def bounds(self) -> Tuple[int, int, int, int]:
        """(min_x, min_y, max_x, max_y) of the grid held."""
    @property
    def site_names(self) -> list[str]: ...
    @property
    def colours(self) -> dict[str, str]: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[tuple[str, npt.NDArray[np.int32]]]: ...
    def locations(self, site: _Site) -> npt.NDArray[np.int32]: ...
    def site_table(self, frame: bool = False) -> Any: ...
    def tile_table(self, frame: bool = False) -> Any: ...
    def plot(self, ax: Any = None, lookups: _Points = (), legend: bool = True) -> Any: ...
    def dumps(self) -> str: ...
    def save(self, path: Union[str, os.PathLike[str]]) -> None: ...
    def report(self, tiles: bool = False, check: bool = False, lookups: _Points = ()) -> dict[str, Any]:
        """The inspector's JSON report (format 3) as a dict."""
    def svg(self, lookups: _Points = (), region: Optional[Tuple[int, int, int, int]] = None,
            xy_region: Optional[Tuple[int, int, int, int]] = None) -> str:
        """The inspector's SVG picture of the grid held."""
    def html(self, lookups: _Points = ()) -> str:
        """The inspector's interactive page of the grid held."""
    def _repr_html_(self) -> Optional[str]: ...

_Format = Literal["json", "vpr", "icebox", "trellis", "oxide"]
_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

def load(path: _Path, format: Optional[_Format] = None, layout: Union[str, Layout, None] = None,
         size: Union[int, str, Tuple[int, int], None] = None, die: int = 0,
         site_map: Optional[Mapping[str, str]] = None, extra_cells: bool = False,
         max_bytes: int = ...) -> Architecture:
    """Read an architecture in any format the inspector reads, with its reader."""
def loads(text: Union[str, bytes], name: str = "<string>") -> Architecture:
    """An architecture description in the inspector's JSON format, already read."""
def list_layouts(path: _Path, format: Optional[_Format] = None, max_bytes: int = ...) -> list[Layout]:
    """The layouts of a VPR architecture file, one Layout record each."""

class Diff(dict):
    """The comparison of two built grids (diff format 1, docs/comparing.md)."""
    def __bool__(self) -> bool: ...
    def counts(self) -> dict: ...
    def _repr_html_(self) -> str: ...

def diff(a: Architecture, b: Architecture, align: bool = False) -> Diff: ...
