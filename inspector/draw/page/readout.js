// Readout: the side panel's account of the hovered or the pinned tile: its
// lines' coordinates (and why a line holds more than one), its site type
// (with the size of a block of several cells, or for an empty tile the
// block that covers it), the location it records, and the overlap or the
// lookups that lie on it.
const Readout = (() => {
'use strict';
const { words, $, text, pos, range, size } = PageText;

const FIELDS = ['ro-tile', 'ro-x', 'ro-y', 'ro-site', 'ro-loc', 'ro-note'];
const same = (a, b) => a === b || (a && b && a[0] === b[0] && a[1] === b[1]);

class Readout {
  // page: data, model, view, names and legend (isShown(type)).
  constructor(page) {
    this.page = page;
    this.pinned = null;
    this.how = '';
  }

  describeLine(table, line, axis) {
    const { data } = this.page, span = table.coordinatesOf(line);
    if (!span.length) return words.none;
    const r = span.map(([a, b]) => range(a, b));
    const many = r.length > 4 ? `${r[0]} \u2026 ${r[r.length - 1]} (${r.length} pieces)` : r.join(', ');
    const n = span.reduce((t, [a, b]) => t + b - a + 1, 0);
    if (n === 1) return many;
    const merged = data.flags.mergeFirstColumns && span[0][0] <= 1;
    const why = axis === 'x' ? (merged ? 'x 1 merged into the column of x 0' : `${n} columns`)
      : data.flags.bandRows ? `${n} rows, banded within ${data.rules.bandReach} of y ${span[0][0]}` : `${n} rows`;
    return `${many} (${why})`;
  }

  show(tile, how) {
    const { data, model, names, legend } = this.page;
    $('readout').dataset.tile = tile ? `${tile[0]},${tile[1]}` : '';
    this.how = how;
    text($('ro-state'), how);
    if (!tile) {
      for (const id of FIELDS) text($(id), '');
      return;
    }
    const [tx, ty] = tile, s = model.siteAt(tx, ty), rec = model.recordedAt(tx, ty);
    text($('ro-tile'), `column ${tx}, row ${ty}`);
    text($('ro-x'), this.describeLine(model.x, tx, 'x'));
    text($('ro-y'), this.describeLine(model.y, ty, 'y'));
    text($('ro-site'), this.siteText(tx, ty, s));
    text($('ro-loc'), rec ? pos(rec.x, rec.y) : words.none);
    const notes = [];
    const o = data.overlap;
    if (o && same(o.tile, tile))
      notes.push(`Overlap: ${names.ofSite(o.site)} ${pos(...o.loc)} came to this tile, which holds ` +
                 `${names.ofSite(o.holder)} ${pos(...o.held)}; the build stopped there.`);
    model.lookups.forEach((l, i) => { if (same(l.tile, tile)) notes.push(`Lookup ${i + 1}: ${pos(...l.loc)}.`); });
    if (this.page.layer) notes.push(...this.page.layer.notesAt(tx, ty, s >= 0 ? names.ofSite(s) : null));
    text($('ro-note'), notes.join(' '));
  }

  // As the picture's tooltip has it: "memoryDmux, block 1 x 2", or "empty,
  // covered by the 1 x 2 block of memoryDmux (6, 3) on tile (6, 3)".
  siteText(tx, ty, s) {
    const { data, model, names, legend } = this.page;
    const hidden = (site) => (legend.isShown(data.sites[site].type) ? '' : ' (hidden in the legend)');
    if (s < 0) {
      const b = model.cover.covering(tx, ty);
      return b ? `${words.empty}, covered by the ${size(b.size)} block of ${names.ofSite(b.site)} ${pos(...b.loc)} ` +
        `on tile ${pos(...b.tile)}${hidden(b.site)}` : words.empty;
    }
    const [w, h] = model.cover.sizes[s];
    return names.ofSite(s) + (w > 1 || h > 1 ? `, block ${size([w, h])}` : '') + hidden(s);
  }

  hover(tile) { if (!this.pinned) this.show(tile, tile ? words.hovered : words.idle); }

  // A click pins the tile, or releases it when it is the pinned one.
  click(tile) {
    this.pinned = tile && !same(this.pinned, tile) ? tile : null;
    this.page.view.mark({ pinned: this.pinned });
    this.show(this.pinned || this.page.view.hovered(), this.pinned ? words.pinned : words.hovered);
  }

  pin(tile, how) {
    this.pinned = tile;
    this.page.view.mark({ pinned: tile });
    this.show(tile, how);
  }

  release() { this.pin(null, words.idle); }

  // Again, after the legend changed what is shown.
  refresh() { if (this.pinned) this.show(this.pinned, this.how); }
}

return { Readout };
})();
