# Type stubs of the package vorkel: what editors complete.
import os
from typing import Any, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

from ._vorkel import _Architecture
from .errors import (BusyError as BusyError, InputError as InputError, LimitError as LimitError,
                     NoGridError as NoGridError, OverlapError as OverlapError, RangeError as RangeError,
                     VorkelError as VorkelError)

_Arrays = Union[Sequence[Sequence[int]], npt.ArrayLike]

class Architecture(_Architecture):
    """A placement architecture and, once built, its tile grid."""
    def __init__(self, sites: Sequence[Tuple[str, _Arrays]], label: str = "<architecture>") -> None: ...
    @property
    def bounds(self) -> Tuple[int, int, int, int]:
        """(min_x, min_y, max_x, max_y) of the last build."""
    @property
    def site_names(self) -> list[str]: ...
    def report(self, tiles: bool = False, check: bool = False,
               lookups: Sequence[Tuple[int, int]] = ()) -> dict[str, Any]:
        """The inspector's JSON report (format 3) as a dict."""
    def _repr_html_(self) -> Optional[str]: ...

def load(path: Union[str, os.PathLike[str]], max_bytes: int = ...) -> Architecture:
    """Read an architecture description with the inspector's reader."""
def loads(text: Union[str, bytes], name: str = "<string>") -> Architecture:
    """The same for a description already read."""
