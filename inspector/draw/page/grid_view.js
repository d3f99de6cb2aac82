// GridView: the canvas of the page: the tiles at any zoom, tile row 0 at the bottom as
// on the picture, axes with the architecture coordinates (left, bottom) and
// the tile indices (top, right), the blocks of several tiles, the marks
// (overlap, lookups, the found tile or line, the pinned and the hovered
// tile), pan and zoom. Positions
// are in device pixels: one tile is `s` of them, tile column 0 starts at
// `ox` and tile row 0 ends, at its bottom, at `oy`. The page sets the marks
// and moves the view through its methods only.
const GridView = (() => {
'use strict';

function rgba32(hex) { // ImageData's bytes, read as one little-endian word
  const v = parseInt(hex.slice(1), 16);
  return ((255 << 24) | ((v & 0xff) << 16) | (v & 0xff00) | (v >> 16)) >>> 0;
}

// Label spacing: 1, 2, 5, 10, 20, 50, ... lines, the least that leaves room.
function niceStep(least) {
  for (let p = 1; ; p *= 10) for (const m of [1, 2, 5]) if (m * p >= least) return m * p;
}

// Marks the page may set: found and pinned ([tx, ty] or null), foundLine
// (['x' or 'y', line] or null) and lookups (the tiles of the --lookup
// locations); hover is the view's own.
const MARKS = ['found', 'foundLine', 'pinned', 'lookups'];

class View {
  // ink: the colours of empty, outside, line, frame, text, alarm, lookup,
  // block, found and pinned, as #rrggbb.
  constructor(canvas, model, ink, hooks) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d');
    this.model = model;
    this.ink = ink;
    // hover(tile or null), click(tile or null), siteColour(site), siteName(site), drawn(level)
    this.hooks = hooks;
    this.marks = { found: null, foundLine: null, pinned: null, hover: null, lookups: [] };
    this.s = 1; this.ox = 0; this.oy = 0;
    this.listen();
  }

  // Sets some of the marks, e.g. {found: [3, 4], foundLine: null}, and redraws.
  mark(changes) {
    for (const [name, value] of Object.entries(changes)) {
      if (!MARKS.includes(name)) throw new Error(`no mark ${name}`);
      this.marks[name] = value;
    }
    this.redraw();
  }

  hovered() { return this.marks.hover; }

  // CSS pixels per tile.
  get scale() { return this.s / this.dpr; }

  // Colours and ranks per tile value (site index + 1) for the shown site types.
  setVisible(colours, ranks) {
    this.colour32 = Uint32Array.from(colours, rgba32);
    this.ranks = Uint32Array.from(ranks);
    this.levels = new GridModel.BlockLevels(this.model, this.ranks);
    this.redraw();
  }

  layout() {
    const dpr = window.devicePixelRatio || 1, c = this.canvas;
    const old = this.plot;
    c.width = Math.max(1, Math.round(c.clientWidth * dpr));
    c.height = Math.max(1, Math.round(c.clientHeight * dpr));
    this.dpr = dpr;
    this.font = `${11 * dpr}px DejaVu Sans, Arial, sans-serif`;
    this.ctx.font = this.font;
    const m = this.model, wide = (t) => this.ctx.measureText(t).width;
    const left = Math.min(wide(`${m.maxY}\u2013${m.maxY}`), 160 * dpr) + 30 * dpr;
    const right = wide(String(Math.max(m.maxTileY, 0))) + 30 * dpr;
    // Rounded up, so that the widest label has all the room it was measured for.
    this.plot = { l: Math.ceil(left), t: Math.round(32 * dpr), w: 0, h: 0 };
    this.plot.w = Math.max(1, c.width - this.plot.l - Math.round(right));
    this.plot.h = Math.max(1, c.height - this.plot.t - Math.round(44 * dpr));
    if (old) { // keep what was in the middle in the middle
      this.ox += this.plot.l + this.plot.w / 2 - (old.l + old.w / 2);
      this.oy += this.plot.t + this.plot.h / 2 - (old.t + old.h / 2);
    }
  }

  get maxScale() { return 96 * this.dpr; }
  get minScale() { return Math.min(this.fitScale(), 1) / 4; }
  fitScale() {
    const m = this.model;
    return m.columns > 0 && m.rows > 0 ? Math.min(this.plot.w / m.columns, this.plot.h / m.rows) : 16 * this.dpr;
  }

  // Fits the whole grid into the plot. The view stays fitted, and fits itself
  // again whenever the plot changes size, until it is zoomed or panned.
  fit() {
    this.fitted = true;
    const m = this.model, P = this.plot;
    this.s = Math.min(this.fitScale(), this.maxScale);
    this.ox = P.l + (P.w - Math.max(m.columns, 0) * this.s) / 2;
    this.oy = P.t + P.h - (P.h - Math.max(m.rows, 0) * this.s) / 2;
    this.redraw();
  }

  // Centres tile (tx, ty) (or only its column, or its row, for a null
  // component), zooming in to at least `least` CSS pixels per tile.
  centreOn(tx, ty, least) {
    this.fitted = false;
    const P = this.plot;
    this.s = Math.min(Math.max(this.s, least * this.dpr), this.maxScale);
    if (tx !== null) this.ox = P.l + P.w / 2 - (tx + 0.5) * this.s;
    if (ty !== null) this.oy = P.t + P.h / 2 + (ty + 0.5) * this.s;
    this.redraw();
  }

  zoomAt(px, py, factor) {
    this.fitted = false;
    const s = Math.min(Math.max(this.s * factor, this.minScale), this.maxScale);
    const f = s / this.s;
    this.ox = px - (px - this.ox) * f;
    this.oy = py - (py - this.oy) * f;
    this.s = s;
    this.redraw();
  }

  zoomCentre(factor) { this.zoomAt(this.plot.l + this.plot.w / 2, this.plot.t + this.plot.h / 2, factor); }

  pan(dx, dy) { this.fitted = false; this.ox += dx; this.oy += dy; this.redraw(); }

  // After the canvas changed size: a page opened in a frame that gets its
  // size later (a notebook's output) fitted itself to no room at all.
  resized() {
    this.layout();
    if (this.fitted) this.fit();
    this.redraw();
  }

  // Pans by shares of the plot's smaller side.
  panShare(fx, fy) {
    const side = Math.min(this.plot.w, this.plot.h);
    this.pan(fx * side, fy * side);
  }

  // The tile under a point of the page, or null off the grid or the plot.
  tileAt(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect(), P = this.plot;
    const px = (clientX - r.left) * this.dpr, py = (clientY - r.top) * this.dpr;
    if (px < P.l || py < P.t || px >= P.l + P.w || py >= P.t + P.h) return null;
    const tx = Math.floor((px - this.ox) / this.s), ty = Math.floor((this.oy - py) / this.s);
    return this.model.hasTile(tx, ty) ? [tx, ty] : null;
  }

  // The centre of a tile in page coordinates (CSS pixels).
  screenOf(tx, ty) {
    const r = this.canvas.getBoundingClientRect();
    return { x: r.left + (this.ox + (tx + 0.5) * this.s) / this.dpr,
             y: r.top + (this.oy - (ty + 0.5) * this.s) / this.dpr };
  }

  redraw() {
    if (this.pending) return;
    this.pending = requestAnimationFrame(() => { this.pending = 0; this.draw(); });
  }

  // Draws at once, in place of a redraw still to come.
  drawNow() {
    if (this.pending) { cancelAnimationFrame(this.pending); this.pending = 0; }
    this.draw();
  }

  draw() {
    const ctx = this.ctx, c = this.canvas;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = this.ink.empty;
    ctx.fillRect(0, 0, c.width, c.height);
    if (this.model.columns > 0 && this.model.rows > 0) {
      this.drawTiles();
      ctx.save();
      ctx.beginPath();
      ctx.rect(this.plot.l, this.plot.t, this.plot.w, this.plot.h);
      ctx.clip();
      const blocks = this.blocksShown();
      this.drawCovered(blocks);
      this.drawLines();
      this.drawOutlines(blocks);
      this.drawNames();
      this.drawMarks();
      ctx.restore();
      this.drawAxes();
    } else {
      ctx.fillStyle = this.ink.text;
      ctx.font = this.font;
      ctx.fillText('no tiles: the architecture holds no location', this.plot.l, this.plot.t + 20 * this.dpr);
    }
    this.hooks.drawn(this.level);
  }

  // One pass over the plot's pixels. Zoomed in, a pixel shows the tile under
  // its middle, or the nearest one. Zoomed out, the view reads the finest
  // level whose blocks are at most a pixel wide, each block counting for the
  // pixel that holds its middle, and folds as the picture does: tiles counted
  // over their cover, a pixel shows the site type covering most of its one or
  // two blocks a side, and a site type holding a whole tile column (row) of
  // them is drawn there instead, as a line one pixel wide, unless it was drawn
  // on one of the pixels before it in the row (column) that stand for the
  // same tiles' width: a column of memories is a line wherever it stands, and
  // many of them close together take no more of the view than their tiles.
  drawTiles() {
    const P = this.plot, m = this.model;
    const L = this.s >= 1 ? 0 : Math.floor(Math.log2(1 / this.s) + 1e-9);
    const level = this.levels.level(L);
    this.level = this.levels.levels.indexOf(level);
    const b = this.s * 2 ** this.level; // a block's side in device pixels
    if (!this.image || this.image.width !== P.w || this.image.height !== P.h) {
      this.image = this.ctx.createImageData(P.w, P.h);
      this.pixels = new Uint32Array(this.image.data.buffer);
      this.columnA = new Float64Array(P.w);
      this.columnB = new Float64Array(P.w);
      this.rowA = new Float64Array(P.h);
      this.rowB = new Float64Array(P.h);
      this.rowLast = new Uint32Array(P.w);
      this.rowLastAt = new Float64Array(P.w);
      this.rareOf = new Uint32Array(P.w * P.h);
    }
    // The blocks of a pixel that starts `from` blocks into a side of n: the
    // first and the last into A[i] and B[i], -1 off the grid.
    const span = (from, n, A, B, i) => {
      const to = from + 1 / b;
      let k0 = Math.max(0, Math.ceil(from - 0.5)), k1 = Math.min(n - 1, Math.ceil(to - 0.5) - 1);
      if (this.s >= 1 || k0 > k1) {
        if (to <= 0 || from >= n) { A[i] = B[i] = -1; return; }
        k0 = k1 = Math.floor(Math.min(Math.max((from + to) / 2, 0), n - 1));
      }
      A[i] = k0;
      B[i] = k1;
    };
    for (let px = 0; px < P.w; ++px) span((P.l + px - this.ox) / b, level.columns, this.columnA, this.columnB, px);
    for (let py = 0; py < P.h; ++py) span((this.oy - P.t - py - 1) / b, level.rows, this.rowA, this.rowB, py);
    const out = this.pixels, colour = this.colour32, outside = rgba32(this.ink.outside), levels = this.levels;
    if (this.s >= 1) {
      const cells = m.cells;
      for (let py = 0, i = 0; py < P.h; ++py) {
        const r0 = this.rowA[py];
        if (r0 < 0) { out.fill(outside, i, i + P.w); i += P.w; continue; }
        for (let px = 0; px < P.w; ++px, ++i) {
          const c0 = this.columnA[px];
          out[i] = c0 < 0 ? outside : colour[cells.at(c0, r0)];
        }
      }
      this.ctx.putImageData(this.image, P.l, P.t);
      return;
    }
    // Pixels that stand for the width of one tile's line: a line drawn on a
    // pixel is not drawn again on the ones after it within this reach.
    const reach = 1 / this.s;
    const values = colour.length;
    if (!this.lastAt || this.lastAt.length !== values) {
      this.lastAt = new Float64Array(values);
      this.lastIn = new Float64Array(values);
    }
    const lastAt = this.lastAt, lastIn = this.lastIn, rowLast = this.rowLast, rowLastAt = this.rowLastAt;
    const ranks = this.ranks;
    rowLast.fill(0);
    lastIn.fill(-1);
    this.rareOf.fill(0);
    const painted = new Float64Array(values);
    let inGrid = 0;
    for (let py = 0, i = 0; py < P.h; ++py) {
      const r0 = this.rowA[py], r1 = this.rowB[py];
      if (r0 < 0) { out.fill(outside, i, i + P.w); i += P.w; continue; }
      for (let px = 0; px < P.w; ++px, ++i) {
        const c0 = this.columnA[px], c1 = this.columnB[px];
        if (c0 < 0) { out[i] = outside; continue; }
        levels.combine(level, c0, c1, r0, r1);
        // A line goes over a rarer site type than its own, never over a
        // commoner one: of a block half DSP and half core, DSP shows, not the
        // row of core beside it.
        let shown = levels.value;
        for (let k = 0; k < 2; ++k) {
          const v = k ? levels.colB : levels.colA;
          if (!v || ranks[v] <= ranks[shown]) continue;
          if (lastIn[v] !== py || px - lastAt[v] >= reach) {
            shown = v;
            lastIn[v] = py;
            lastAt[v] = px;
            break;
          }
        }
        const v = levels.row;
        if (shown === levels.value && v && ranks[v] > ranks[shown] &&
            (rowLast[px] !== v || py - rowLastAt[px] >= reach)) {
          shown = v;
          rowLast[px] = v;
          rowLastAt[px] = py;
        }
        out[i] = colour[shown];
        this.rareOf[i] = levels.rare;
        painted[shown] += 1;
        ++inGrid;
      }
    }
    // A site type too scattered to take a pixel or a line (a few pads, a
    // type strewn among others) is given pixels where it is the rarest of a
    // pixel's tiles, spread among them, until it has half its share.
    const all = m.columns * m.rows, rareOf = this.rareOf;
    const owed = new Float64Array(values), candidates = new Float64Array(values);
    let short = false;
    for (let v = 1; v < values; ++v) {
      const want = (levels.tiles[v] / all) * inGrid;
      if (levels.tiles[v] > 0 && painted[v] < want / 2) { owed[v] = Math.max(1, want - painted[v]); short = true; }
    }
    if (short) {
      for (let i = 0; i < P.w * P.h; ++i)
        if (owed[rareOf[i]] > 0 && out[i] !== colour[rareOf[i]] && out[i] !== outside) candidates[rareOf[i]] += 1;
      const given = new Float64Array(values).fill(0.5); // rounded: one owed pixel falls among the middle ones
      for (let i = 0; i < P.w * P.h; ++i) {
        const v = rareOf[i];
        if (!(owed[v] > 0) || out[i] === colour[v] || out[i] === outside) continue;
        given[v] += Math.min(1, owed[v] / candidates[v]);
        if (given[v] >= 1) { given[v] -= 1; out[i] = colour[v]; }
      }
    }
    this.ctx.putImageData(this.image, P.l, P.t);
  }

  // Visible tile columns and rows, clamped to the grid.
  visible() {
    const P = this.plot, m = this.model;
    return {
      x0: Math.max(0, Math.floor((P.l - this.ox) / this.s)),
      x1: Math.min(m.columns - 1, Math.floor((P.l + P.w - this.ox) / this.s)),
      y0: Math.max(0, Math.floor((this.oy - P.t - P.h) / this.s)),
      y1: Math.min(m.rows - 1, Math.floor((this.oy - P.t) / this.s)),
    };
  }

  tileRect(tx, ty) { return [this.ox + tx * this.s, this.oy - (ty + 1) * this.s, this.s, this.s]; }

  // Tiles x0..x1 by y0..y1 on whole pixels: the pixels drawTiles gave them.
  pixelRect(x0, y0, x1, y1) {
    const l = Math.round(this.ox + x0 * this.s), r = Math.round(this.ox + (x1 + 1) * this.s);
    const t = Math.round(this.oy - (y1 + 1) * this.s), b = Math.round(this.oy - y0 * this.s);
    return [l, t, r - l, b - t];
  }

  // The blocks over several tiles that reach into the view, of the site
  // types shown, while tiles are drawn one by one. Zoomed out, where a
  // pixel stands for a block of tiles, none (as on the picture's large views).
  blocksShown() {
    const cover = this.model.cover;
    if (!cover.any || this.level !== 0) return [];
    return cover.inView(this.visible()).filter((b) => this.ranks[b.site + 1] > 0);
  }

  // As on the picture, an empty tile that a block covers without standing
  // on it takes the block's colour at 0.45; of two blocks over it, the later.
  drawCovered(blocks) {
    if (!blocks.length) return;
    const m = this.model, v = this.visible(), ctx = this.ctx, by = new Map();
    for (const b of blocks)
      for (let x = Math.max(b.x0, v.x0); x <= Math.min(b.x1, v.x1); ++x)
        for (let y = Math.max(b.y0, v.y0); y <= Math.min(b.y1, v.y1); ++y)
          if ((x !== b.x0 || y !== b.y0) && m.siteAt(x, y) < 0) by.set(m.cell(x, y), [x, y, b.site]);
    const colours = new Map(); // colour -> tiles
    for (const [x, y, site] of by.values()) {
      const c = this.hooks.siteColour(site);
      if (!colours.has(c)) colours.set(c, []);
      colours.get(c).push(x, y);
    }
    ctx.globalAlpha = 0.45;
    for (const [colour, tiles] of colours) {
      ctx.beginPath();
      for (let i = 0; i < tiles.length; i += 2) ctx.rect(...this.pixelRect(tiles[i], tiles[i + 1], tiles[i], tiles[i + 1]));
      ctx.fillStyle = colour;
      ctx.fill();
    }
    ctx.globalAlpha = 1;
  }

  // Each block outlined and its root dotted, once a tile is 3 CSS pixels:
  // smaller, the outlines would hide the tiles they hold.
  drawOutlines(blocks) {
    if (!blocks.length || this.s < 3 * this.dpr) return;
    const ctx = this.ctx, dpr = this.dpr;
    ctx.beginPath();
    for (const b of blocks) ctx.rect(...this.pixelRect(b.x0, b.y0, b.x1, b.y1));
    ctx.strokeStyle = this.ink.block;
    ctx.lineWidth = 1.5 * dpr;
    ctx.stroke();
    const r = Math.min(Math.max(this.s / 6, 1.5 * dpr), this.s / 3);
    ctx.beginPath();
    for (const b of blocks) {
      const [x, y, w] = this.tileRect(b.x0, b.y0);
      ctx.moveTo(x + w / 2 + r, y + w / 2);
      ctx.arc(x + w / 2, y + w / 2, r, 0, 2 * Math.PI);
    }
    ctx.fillStyle = this.ink.block;
    ctx.fill();
  }

  // Each tile's site type by name once a tile is wide enough for a few
  // letters (cut to fit, with an ellipsis), as a placer's view labels its blocks.
  drawNames() {
    if (this.s < 40 * this.dpr || !this.hooks.siteName) return;
    const ctx = this.ctx, v = this.visible(), m = this.model, room = this.s - 6 * this.dpr;
    const size = Math.min(11 * this.dpr, this.s / 4);
    ctx.font = `${size}px DejaVu Sans, Arial, sans-serif`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = this.ink.text;
    const fitted = new Map();
    const fit = (name) => {
      let t = fitted.get(name);
      if (t !== undefined) return t;
      t = name;
      if (ctx.measureText(t).width > room) {
        let n = t.length;
        while (n > 1 && ctx.measureText(`${t.slice(0, n)}\u2026`).width > room) --n;
        t = `${t.slice(0, n)}\u2026`;
      }
      fitted.set(name, t);
      return t;
    };
    for (let tx = v.x0; tx <= v.x1; ++tx)
      for (let ty = v.y0; ty <= v.y1; ++ty) {
        const value = m.cells.at(tx, ty);
        if (!value || !(this.ranks[value] > 0)) continue;
        const [x, y, w] = this.tileRect(tx, ty);
        // In the tile's lower part: its middle stays its colour, where the marks go.
        ctx.fillText(fit(this.hooks.siteName(value - 1)), x + w / 2, y + w * 0.82);
      }
    ctx.textAlign = 'start';
    ctx.textBaseline = 'alphabetic';
  }

  // Tile borders once tiles are large enough to tell apart, and the grid's frame.
  drawLines() {
    const ctx = this.ctx, v = this.visible(), m = this.model;
    const gx0 = this.ox, gy0 = this.oy - m.rows * this.s, gx1 = this.ox + m.columns * this.s, gy1 = this.oy;
    if (this.s >= 8 * this.dpr) {
      ctx.beginPath();
      for (let x = v.x0; x <= v.x1 + 1; ++x) {
        const p = Math.round(this.ox + x * this.s) + 0.5;
        ctx.moveTo(p, gy0);
        ctx.lineTo(p, gy1);
      }
      for (let y = v.y0; y <= v.y1 + 1; ++y) {
        const p = Math.round(this.oy - y * this.s) + 0.5;
        ctx.moveTo(gx0, p);
        ctx.lineTo(gx1, p);
      }
      ctx.strokeStyle = this.ink.line;
      ctx.lineWidth = 1;
      ctx.stroke();
    }
    // Just outside the pixels the tiles took, so that it hides no edge line
    // (an I/O ring), nor a grid thinner than a pixel.
    const left = Math.floor(gx0), right = Math.ceil(gx1), top = Math.floor(gy0), bottom = Math.ceil(gy1);
    ctx.strokeStyle = this.ink.frame;
    ctx.lineWidth = 1;
    ctx.strokeRect(left - 0.5, top - 0.5, right - left + 1, bottom - top + 1);
  }

  ring(tx, ty, colour, width) {
    const [x, y, w] = this.tileRect(tx, ty), ctx = this.ctx;
    ctx.beginPath();
    ctx.arc(x + w / 2, y + w / 2, w * 0.7 + 10 * this.dpr, 0, 2 * Math.PI);
    ctx.strokeStyle = colour;
    ctx.lineWidth = width * this.dpr;
    ctx.stroke();
  }

  frame(tx, ty, colour, width) {
    const [x, y, w] = this.tileRect(tx, ty), ctx = this.ctx, lw = width * this.dpr;
    ctx.strokeStyle = this.ink.empty;
    ctx.lineWidth = lw + 2 * this.dpr;
    ctx.strokeRect(x - lw / 2, y - lw / 2, w + lw, w + lw);
    ctx.strokeStyle = colour;
    ctx.lineWidth = lw;
    ctx.strokeRect(x - lw / 2, y - lw / 2, w + lw, w + lw);
  }

  drawMarks() {
    const ctx = this.ctx, mk = this.marks, o = this.model.data.overlap, dpr = this.dpr;
    if (this.layer) this.layer.draw(this);
    if (mk.foundLine) { // a lookup that found only a row or only a column
      const [axis, line] = mk.foundLine, m = this.model, thick = Math.max(this.s, 2 * dpr);
      const middle = (line + 0.5) * this.s;
      ctx.fillStyle = this.ink.found;
      ctx.globalAlpha = 0.25;
      if (axis === 'x') ctx.fillRect(this.ox + middle - thick / 2, this.oy - m.rows * this.s, thick, m.rows * this.s);
      else ctx.fillRect(this.ox, this.oy - middle - thick / 2, m.columns * this.s, thick);
      ctx.globalAlpha = 1;
    }
    if (o) { // as on the picture: the holder's colour, the newcomer's corner, a red ring
      const [x, y, w] = this.tileRect(o.tile[0], o.tile[1]);
      ctx.fillStyle = this.hooks.siteColour(o.holder);
      ctx.fillRect(x, y, w, w);
      ctx.beginPath();
      ctx.moveTo(x + w, y); ctx.lineTo(x + w, y + w); ctx.lineTo(x, y + w); ctx.closePath();
      ctx.fillStyle = this.hooks.siteColour(o.site);
      ctx.fill();
      ctx.strokeStyle = this.ink.alarm;
      ctx.lineWidth = Math.max(2 * dpr, w / 8);
      ctx.strokeRect(x, y, w, w);
      this.ring(o.tile[0], o.tile[1], this.ink.alarm, 2);
    }
    ctx.font = `bold ${this.font}`;
    mk.lookups.forEach(([tx, ty], i) => {
      if (tx < 0 || ty < 0) return;
      const [x, y, w] = this.tileRect(tx, ty), r = Math.max(w * 0.6, 5 * dpr);
      ctx.beginPath();
      ctx.arc(x + w / 2, y + w / 2, r, 0, 2 * Math.PI);
      ctx.strokeStyle = this.ink.lookup;
      ctx.lineWidth = 1.5 * dpr;
      ctx.stroke();
      ctx.lineWidth = 3 * dpr;
      ctx.strokeStyle = this.ink.empty;
      ctx.strokeText(String(i + 1), x + w / 2 + r + dpr, y + w / 2 - r + 2 * dpr);
      ctx.fillStyle = this.ink.lookup;
      ctx.fillText(String(i + 1), x + w / 2 + r + dpr, y + w / 2 - r + 2 * dpr);
    });
    if (mk.found) {
      this.frame(mk.found[0], mk.found[1], this.ink.found, 3);
      this.ring(mk.found[0], mk.found[1], this.ink.found, 1.5);
    }
    if (mk.pinned) this.frame(mk.pinned[0], mk.pinned[1], this.ink.pinned, 2);
    if (mk.hover && this.s >= 3 * dpr) this.frame(mk.hover[0], mk.hover[1], this.ink.frame, 1);
  }

  // Every `step`-th line labelled on both sides, as on the picture: the
  // architecture coordinates of a line ("56-98" for a band, when there is
  // room) and its tile index. The labels keep to the grid's edges where the
  // grid is smaller than the view, and to the view's edges otherwise.
  drawAxes() {
    const ctx = this.ctx, P = this.plot, v = this.visible(), m = this.model, dpr = this.dpr;
    const wide = (t) => ctx.measureText(t).width;
    let top = Math.max(P.t, this.oy - m.rows * this.s), bottom = Math.min(P.t + P.h, this.oy);
    let left = Math.max(P.l, this.ox), right = Math.min(P.l + P.w, this.ox + m.columns * this.s);
    if (top >= bottom) [top, bottom] = [P.t, P.t + P.h]; // the grid panned out of sight
    if (left >= right) [left, right] = [P.l, P.l + P.w];
    ctx.font = this.font;
    ctx.fillStyle = this.ink.text;
    this.labels = { x: [], y: [] }; // [line, architecture label] as drawn, for a reader of the page
    const label = (table, line, room) => {
      const r = table.coordinatesOf(line);
      if (!r.length) return '';
      const full = PageText.range(r[0][0], r[r.length - 1][1]);
      return wide(full) <= room + 0.01 ? full : String(r[0][0]);
    };
    const xStep = niceStep((Math.max(wide(String(m.maxX)), wide(String(m.maxTileX))) + 8 * dpr) / this.s);
    ctx.textAlign = 'center';
    for (let x = Math.ceil(v.x0 / xStep) * xStep; x <= v.x1; x += xStep) {
      const cx = this.ox + (x + 0.5) * this.s;
      if (cx < P.l || cx > P.l + P.w) continue;
      ctx.textBaseline = 'top';
      const text = label(m.x, x, xStep * this.s - 6 * dpr);
      this.labels.x.push([x, text]);
      ctx.fillText(text, cx, bottom + 4 * dpr);
      ctx.textBaseline = 'bottom';
      ctx.fillText(String(x), cx, top - 4 * dpr);
    }
    const yStep = niceStep(16 * dpr / this.s);
    let widest = 0;
    ctx.textBaseline = 'middle';
    for (let y = Math.ceil(v.y0 / yStep) * yStep; y <= v.y1; y += yStep) {
      const cy = this.oy - (y + 0.5) * this.s;
      if (cy < P.t || cy > P.t + P.h) continue;
      const text = label(m.y, y, left - 30 * dpr);
      this.labels.y.push([y, text]);
      widest = Math.max(widest, wide(text));
      ctx.textAlign = 'right';
      ctx.fillText(text, left - 6 * dpr, cy);
      ctx.textAlign = 'left';
      ctx.fillText(String(y), right + 4 * dpr, cy);
    }
    ctx.textAlign = 'center';
    ctx.textBaseline = 'alphabetic';
    const middle = (left + right) / 2, height = (top + bottom) / 2;
    ctx.fillText('architecture x', middle, bottom + 36 * dpr);
    ctx.fillText('tile column', middle, top - 18 * dpr);
    const upwards = (text, x) => {
      ctx.save();
      ctx.translate(x, height);
      ctx.rotate(-Math.PI / 2);
      ctx.fillText(text, 0, 0);
      ctx.restore();
    };
    upwards('architecture y', Math.max(12 * dpr, left - widest - 14 * dpr));
    upwards('tile row', Math.min(this.canvas.width - 6 * dpr, right + wide(String(v.y1)) + 20 * dpr));
  }

  // Mouse, pen and touch alike, through pointer events captured by the
  // canvas: one pointer pans (or, unmoved, clicks), two pinch, zooming about
  // their middle and panning with it.
  listen() {
    const c = this.canvas, down = new Map(); // pointer id -> its last place, client pixels
    let gesture = null; // from the first pointer down to the last one up
    c.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      try { c.setPointerCapture(e.pointerId); } catch (_) { /* already gone */ }
      down.set(e.pointerId, { x: e.clientX, y: e.clientY });
      if (down.size === 1) gesture = { moved: false };
      else gesture.moved = true; // a pinch is no click
      e.preventDefault();
    });
    c.addEventListener('pointermove', (e) => {
      const p = down.get(e.pointerId);
      if (!p) {
        if (down.size === 0) this.hover(this.tileAt(e.clientX, e.clientY));
        return;
      }
      if (down.size === 1) {
        if (!gesture.moved && Math.hypot(e.clientX - p.x, e.clientY - p.y) <= 3) return;
        gesture.moved = true;
        this.pan((e.clientX - p.x) * this.dpr, (e.clientY - p.y) * this.dpr);
      } else if (down.size === 2) {
        const q = [...down.values()].find((o) => o !== p), r = c.getBoundingClientRect();
        const apart = Math.hypot(p.x - q.x, p.y - q.y);
        const mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        const nx = (e.clientX + q.x) / 2, ny = (e.clientY + q.y) / 2;
        this.pan((nx - mx) * this.dpr, (ny - my) * this.dpr);
        const now = Math.hypot(e.clientX - q.x, e.clientY - q.y);
        if (apart > 0 && now > 0) this.zoomAt((nx - r.left) * this.dpr, (ny - r.top) * this.dpr, now / apart);
      }
      p.x = e.clientX;
      p.y = e.clientY;
    });
    const up = (e) => {
      if (!down.delete(e.pointerId) || down.size > 0) return;
      const g = gesture;
      gesture = null;
      if (e.type === 'pointerup' && !g.moved) this.hooks.click(this.tileAt(e.clientX, e.clientY));
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('pointerleave', () => { if (down.size === 0) this.hover(null); });
    c.addEventListener('wheel', (e) => {
      e.preventDefault();
      const r = c.getBoundingClientRect(), unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 400 : 1;
      this.zoomAt((e.clientX - r.left) * this.dpr, (e.clientY - r.top) * this.dpr, Math.exp(-e.deltaY * unit * 0.002));
    }, { passive: false });
  }

  hover(tile) {
    const was = this.marks.hover;
    if (was === tile || (was && tile && was[0] === tile[0] && was[1] === tile[1])) return;
    this.marks.hover = tile;
    this.hooks.hover(tile);
    this.redraw();
  }
}

return { View };
})();
