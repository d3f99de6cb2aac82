"""Drawing a built grid with matplotlib, which is imported only here, when
``Architecture.plot`` is called: the package needs it for nothing else."""

import numpy as _np


def _first_coordinates(table, lines):
    """The lowest architecture coordinate of each tile line (its label)."""
    first = _np.full(lines, -1, dtype=_np.int64)
    if lines == 0:
        return first
    coords = _np.arange(len(table))
    held = table >= 0
    # Reversed, so that the lowest coordinate of a line is written last.
    first[table[held][::-1]] = coords[held][::-1]
    return first


def _ticks(first, most=12):
    """At most `most` tile lines, evenly spread, labelled by their coordinate."""
    n = len(first)
    if n == 0:
        return [], []
    at = _np.unique(_np.linspace(0, n - 1, min(n, most)).round().astype(int))
    return at.tolist(), [str(first[i]) for i in at]


def plot(arch, ax=None, lookups=(), legend=True):
    # The grid first: with none held, NoGridError whether or not matplotlib is there.
    of_site, other = arch._colours()
    cover = arch.tile_cover
    try:
        import matplotlib.pyplot as plt
        from matplotlib.colors import ListedColormap
        from matplotlib.patches import Patch, Rectangle
    except ImportError:
        raise ImportError("Architecture.plot needs matplotlib (Debian: apt-get install python3-matplotlib; "
                          "pip: pip install vorkel[plot])") from None
    names = arch.site_names
    if ax is None:
        _, ax = plt.subplots()
    # Colour k + 1 is site k; 0 is the empty tile.
    cmap = ListedColormap([other["empty"]] + of_site if of_site else [other["empty"]])
    columns, rows = cover.shape
    ax.imshow(cover.T + 1, origin="lower", cmap=cmap, vmin=0, vmax=max(len(of_site), 1), interpolation="nearest",
              extent=(-0.5, columns - 0.5, -0.5, rows - 0.5))
    for site, x0, y0, x1, y1 in arch.block_tiles:
        if x1 > x0 or y1 > y0:
            ax.add_patch(Rectangle((x0 - 0.5, y0 - 0.5), x1 - x0 + 1, y1 - y0 + 1, fill=False,
                                   edgecolor=other["block"], linewidth=0.8))
    marked = [arch.lookup(x, y) for x, y in lookups]
    hit = [(tx, ty) for tx, ty in marked if tx >= 0 and ty >= 0]
    if hit:
        ax.plot([t[0] for t in hit], [t[1] for t in hit], "x", color=other["lookup"], markersize=8)
    xt, xl = _ticks(_first_coordinates(arch.x_to_tile, columns))
    yt, yl = _ticks(_first_coordinates(arch.y_to_tile, rows))
    ax.set_xticks(xt)
    ax.set_xticklabels(xl)
    ax.set_yticks(yt)
    ax.set_yticklabels(yl)
    ax.set_xlabel("x (tile columns, labelled by their first x)")
    ax.set_ylabel("y (tile rows, labelled by their first y)")
    ax.set_title(f"{arch.label}: {columns} x {rows} tiles")
    if legend:
        present = set(_np.unique(cover[cover >= 0]).tolist())
        shown = {}
        for i, (name, colour) in enumerate(zip(names, of_site)):
            if i in present:
                shown.setdefault(name, colour)
        ax.legend(handles=[Patch(facecolor=c, edgecolor="#999999", label=n) for n, c in shown.items()],
                  loc="upper left", bbox_to_anchor=(1.01, 1), fontsize="small", frameon=False)
    return ax
