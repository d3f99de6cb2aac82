"""Two architectures' grids compared: :func:`diff` and what it returns."""

import html as _html
import json as _json

import numpy as _np

from . import _vorkel


class Diff(dict):
    """The comparison of two built grids: the keys of ``vorkel-grid A B
    --diff --json`` (diff format 1, docs/comparing.md), with every group's
    ``locs`` an ``N x 6`` int32 array of stepped arrays and its ``points`` an
    ``N x 2`` int32 array, sorted by x, then y. True when the grids are the
    same; a notebook shows the site table and the counts."""

    def __bool__(self):
        return bool(self["same"])

    def counts(self):
        """``{"onlyA": n, "onlyB": n, "changed": n}`` of the locations."""
        return {k: v["count"] for k, v in self["locations"].items()}

    def _repr_html_(self):
        esc = _html.escape
        rows = []
        for s in self["sites"]:
            cells = []
            for key in ("locsAfter", "tiles"):
                a = s["a"][key] if s["a"] else None
                b = s["b"][key] if s["b"] else None
                cells += [a, b]
            mark = "" if s["same"] else ' style="font-weight: bold"'
            rows.append(f"<tr{mark}><td>{esc(s['name'])}</td>"
                        + "".join(f"<td>{'-' if c is None else c}</td>" for c in cells) + "</tr>")
        counts = self.counts()
        head = ("the same" if self["same"] else "different") + (
            f", b moved by {tuple(self['offset'])}" if self["align"] else "")
        return (f"<p><b>{esc(self['a']['architecture'])}</b> against <b>{esc(self['b']['architecture'])}</b>: "
                f"{esc(head)}; locations only in a {counts['onlyA']}, only in b {counts['onlyB']}, "
                f"changed {counts['changed']}</p>"
                "<table><tr><th>site type</th><th>locations a</th><th>b</th><th>tiles a</th><th>b</th></tr>"
                + "".join(rows) + "</table>")

    def __repr__(self):
        c = self.counts()
        return (f"<vorkel.Diff {'same' if self['same'] else 'different'}: only in a {c['onlyA']}, "
                f"only in b {c['onlyB']}, changed {c['changed']}>")


def _groups(part):
    for key in ("onlyA", "onlyB", "changed"):
        yield from part[key]["groups"]


def diff(a, b, align=False):
    """Compare the grids two built architectures hold, as ``vorkel-grid A B
    --diff`` does: site types matched by name, the locations (and, where both
    number their tiles alike, the tiles) only in a, only in b, or in both with
    another site type. ``align`` first moves b by the offset that makes the
    most locations agree (``"align"`` says which). Returns a :class:`Diff`.
    Raises :class:`NoGridError` when a side holds no grid."""
    text, points = _vorkel._diff(a, b, bool(align))
    out = Diff(_json.loads(text))
    groups = list(_groups(out["locations"]))
    if out["tiles"] is not None:
        groups += list(_groups(out["tiles"]))
    for group, held in zip(groups, points):
        group["locs"] = _np.asarray(group["locs"], dtype=_np.int32).reshape(-1, 6)
        group["points"] = held
    return out
