# Type stubs of the compiled part of the package: the architecture's library
# members, attributes, views, lookups and the inspector's outputs.
from typing import Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

_IntArray = npt.ArrayLike
_Site = Union[int, str]

class _Architecture:
    def __init__(self, label: str,
                 sites: list[tuple[str, npt.NDArray[np.int32], tuple[int, int]]]) -> None: ...
    def build(self, band_rows: bool = False, keep_empty_lines: bool = False,
              merge_first_columns: bool = False) -> None:
        """Build the tile grid (expandSiteLocs), releasing a grid still held first."""
    def release(self) -> None:
        """Release the grid (contractSiteLocs); bounds, tile maxima and the site lists stay."""
    def clear_placements(self) -> None:
        """Set every placement word of the matrix back to 0 (clrPlmtMatrix)."""
    def remove_site(self, site: _Site, x: int, y: int) -> None:
        """Cut the point (x, y) out of every array of one site type (removeSite)."""
    def cut_io(self, io_site: Optional[_Site]) -> bool:
        """Cut the locations of io_site out of the last "RegularIO" site type."""
    @property
    def min_x(self) -> int: ...
    @property
    def min_y(self) -> int: ...
    @property
    def max_x(self) -> int: ...
    @property
    def max_y(self) -> int: ...
    @property
    def max_tile_x(self) -> int: ...
    @property
    def max_tile_y(self) -> int: ...
    @property
    def max_core_tile_y(self) -> int: ...
    @property
    def max_memory_dmux_tile_y(self) -> int: ...
    @property
    def grid_aux1(self) -> int: ...
    @property
    def grid_aux2(self) -> int: ...
    @property
    def has_grid(self) -> bool: ...
    @property
    def label(self) -> str: ...
    @property
    def sites(self) -> list[tuple[str, npt.NDArray[np.int32]]]:
        """The site types as they stand (after any cut): (name, N x 6 int32 array) copies."""
    @property
    def blocks(self) -> list[tuple[int, int]]:
        """(width, height) of each site type's blocks, (1, 1) unless given."""
    @property
    def x_to_tile(self) -> npt.NDArray[np.int32]:
        """Read-only view of xToTileX."""
    @property
    def y_to_tile(self) -> npt.NDArray[np.int32]:
        """Read-only view of yToTileY."""
    @property
    def placement(self) -> npt.NDArray[np.uint32]:
        """Writable view of the placement words, shape (max_tile_x + 1, max_tile_y + 1)."""
    @property
    def tile_location(self) -> npt.NDArray[np.int32]:
        """Read-only view of each tile's recorded location, shape (..., 2)."""
    @property
    def tile_site(self) -> npt.NDArray[np.int32]:
        """Each tile's site index, or -1 (a new array)."""
    @overload
    def lookup(self, x: int, y: int) -> Tuple[int, int]: ...
    @overload
    def lookup(self, x: _IntArray, y: _IntArray) -> Tuple[npt.NDArray[np.int32], npt.NDArray[np.int32]]: ...
    @overload
    def row_of(self, y: int) -> int: ...
    @overload
    def row_of(self, y: _IntArray) -> npt.NDArray[np.int32]: ...
    def _report_text(self, tiles: bool, check: bool, lookups: Sequence[Tuple[int, int]]) -> str: ...
    def svg(self, lookups: Sequence[Tuple[int, int]] = ...,
            region: Optional[Tuple[int, int, int, int]] = None) -> str:
        """The inspector's SVG picture of the grid."""
    def html(self, lookups: Sequence[Tuple[int, int]] = ...) -> str:
        """The inspector's interactive page of the grid."""

def _read_architecture(path: str, format: str, layout: str, width: Optional[int], height: Optional[int], die: int,
                       site_map: Sequence[Tuple[str, str]], extra_cells: bool,
                       max_bytes: int) -> tuple[list[tuple[str, npt.NDArray[np.int32]]], list[str]]: ...
def _list_layouts(path: str, format: str, max_bytes: int) -> list[str]: ...
def _read_text(name: str, text: str) -> list[tuple[str, npt.NDArray[np.int32]]]: ...

_default_max_input_bytes: int
def _diff(a: _Architecture, b: _Architecture, align: bool) -> tuple[str, list[npt.NDArray[np.int32]]]: ...
