// Find: the header's box, where "x,y" is an architecture location, looked up
// as the library does, and "t tx,ty" a tile; the answer is marked, centred
// and pinned, and the address keeps the question.
const Find = (() => {
'use strict';
const { words, $, text, pos } = PageText;

const TILE_QUERY = /^t\s*(-?\d+)\s*[,\s]\s*(-?\d+)$/i;
const LOCATION_QUERY = /^\(?\s*(-?\d+)\s*[,\s]\s*(-?\d+)\s*\)?$/;
const CLOSE_UP = 16; // CSS pixels a tile at least, once found

const int32 = (t) => {
  const n = Number(t);
  return Number.isInteger(n) && n >= -2147483648 && n <= 2147483647 ? n : null;
};

class Find {
  // page: model, view, names, readout.
  constructor(page) {
    this.page = page;
    $('find-form').addEventListener('submit', (e) => { e.preventDefault(); this.ask($('find').value); });
    $('find').addEventListener('keydown', (e) => { if (e.key === 'Escape') e.target.blur(); }); // back to the keys
  }

  // The question typed into the box and asked.
  type(query) {
    $('find').value = query;
    this.ask(query);
  }

  focus() { $('find').focus(); }

  ask(query) {
    const { model, view, readout } = this.page;
    const out = $('find-result'), q = query.trim();
    out.className = '';
    delete out.dataset.tile;
    view.mark({ found: null, foundLine: null });
    const tileQuery = TILE_QUERY.exec(q);
    const m = tileQuery || LOCATION_QUERY.exec(q);
    const a = m && int32(m[1]), b = m && int32(m[2]);
    if (!m || a === null || b === null) {
      readout.release();
      out.className = 'bad';
      return text(out, 'Type x,y (an architecture location) or t tx,ty (a tile), each a signed 32-bit integer.');
    }
    // The address as one would type it: #x,y or #t tx,ty, nothing escaped.
    try { history.replaceState(null, '', `#${tileQuery ? 't' : ''}${a},${b}`); } catch (e) { /* no history */ }
    return text(out, tileQuery ? this.tile(a, b) : this.location(a, b, out));
  }

  found(tile, how) {
    this.page.view.mark({ found: tile });
    this.page.view.centreOn(tile[0], tile[1], CLOSE_UP);
    this.page.readout.pin(tile, how);
  }

  tile(tx, ty) {
    const { model, readout } = this.page;
    if (!model.hasTile(tx, ty)) {
      readout.release();
      return `No tile ${pos(tx, ty)}: the grid has tile columns 0..${model.maxTileX} and rows 0..${model.maxTileY}.`;
    }
    this.found([tx, ty], `found: tile ${pos(tx, ty)}`);
    return `Tile ${pos(tx, ty)}: ${readout.siteText(tx, ty, model.siteAt(tx, ty))}.`;
  }

  location(x, y, out) {
    const { model, view, names, readout } = this.page;
    const [tx, ty] = model.lookup(x, y);
    out.dataset.tile = `${tx},${ty}`;
    const head = `${pos(x, y)} ${words.arrow} ${pos(tx, ty)}`;
    if (tx >= 0 && ty >= 0) {
      this.found([tx, ty], `found: ${pos(x, y)}`);
      const rec = model.recordedAt(tx, ty);
      // An empty tile a block covers says which, in the readout's words.
      const what = !rec ? `an empty tile${readout.siteText(tx, ty, -1).slice(words.empty.length)}`
        : rec.x === x && rec.y === y ? `${names.ofSite(rec.site)}, recorded here`
        : `a tile that records ${names.ofSite(rec.site)} ${pos(rec.x, rec.y)}`;
      return `${head}: ${what}.`;
    }
    readout.release(); // nothing found: the previous tile is not the answer
    if (tx < 0 && ty < 0) {
      const box = `outside the box x ${model.minX}..${model.maxX}, y ${model.minY}..${model.maxY}`;
      return `${head}: ${model.held ? box : 'the grid holds no location'}.`;
    }
    // One line found: the lookup gives -1 for the coordinate without one.
    view.mark({ foundLine: tx >= 0 ? ['x', tx] : ['y', ty] });
    view.centreOn(tx >= 0 ? tx : null, ty >= 0 ? ty : null, 0);
    const none = tx < 0 ? `x ${x} has no tile column` : `y ${y} has no tile row`;
    return `${head}: ${none}; the ${tx < 0 ? 'row' : 'column'} is shaded.`;
  }
}

return { Find };
})();
