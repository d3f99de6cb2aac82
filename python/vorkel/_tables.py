"""The architecture's tables as numpy structured arrays, or as pandas
DataFrames when asked (pandas imported only then)."""

import numpy as _np


def _frame(table, frame):
    if not frame:
        return table
    try:
        import pandas
    except ImportError:
        raise ImportError("frame=True needs pandas (Debian: apt-get install python3-pandas; "
                          "pip: pip install vorkel[tables])") from None
    return pandas.DataFrame(table)


def site_table(arch, frame=False):
    sites = arch.sites
    width = max([len(name) for name, _ in sites] + [1])
    table = _np.zeros(len(sites), dtype=[("index", "i4"), ("name", f"U{width}"), ("arrays", "i8"),
                                         ("locations", "i8"), ("block_width", "i4"), ("block_height", "i4")])
    for i, ((name, arrays), (bw, bh)) in enumerate(zip(sites, arch.blocks)):
        a = arrays.astype(_np.int64)
        counts = _np.where((a[:, 4] > 0) & (a[:, 5] > 0), a[:, 4] * a[:, 5], 0) if len(a) else _np.zeros(0)
        table[i] = (i, name, len(a), int(counts.sum()), bw, bh)
    return _frame(table, frame)


def tile_table(arch, frame=False):
    site = arch.tile_site
    location = arch.tile_location
    tx, ty = _np.nonzero(site >= 0)
    names = arch.site_names
    width = max([len(n) for n in names] + [1])
    table = _np.zeros(len(tx), dtype=[("tx", "i4"), ("ty", "i4"), ("site", "i4"), ("name", f"U{width}"),
                                      ("x", "i4"), ("y", "i4")])
    table["tx"], table["ty"] = tx, ty
    table["site"] = site[tx, ty]
    table["name"] = _np.array(names + [""], dtype=object)[table["site"]] if len(tx) else []
    table["x"], table["y"] = location[tx, ty, 0], location[tx, ty, 1]
    return _frame(table, frame)
