// GridModel: the grid of one build, decoded from the page's data: the two
// tables from their series of runs, the library's lookup, the tiles replayed
// from the location arrays in the build's order, the location a tile
// records, the tiles a site type's block of several cells covers, and the
// levels of coarser blocks that a zoomed-out view is drawn from. Pure logic,
// without the page: a test runs it alone.
const GridModel = (() => {
'use strict';

// Tiles column by column, row 0 first in each, as the library's matrix holds
// its cells: the one place that knows how a tile's cell is found.
class Cells {
  constructor(values, columns, rows) {
    this.values = values;
    this.columns = columns;
    this.rows = rows;
  }

  index(x, y) { return x * this.rows + y; }

  at(x, y) { return this.values[this.index(x, y)]; }
}

// A coordinate table as series of runs, flat: k, repeat, step, lines, then
// first, line and count of each of the k runs of a group. Copy q of a group
// lies q * step coordinates and q * lines lines after the first; copies share
// no coordinate and no line, and both grow from series to series, so either
// direction is a binary search over the series and then within a group.
class LineTable {
  constructor(flat) {
    const series = [], first = [], firstLine = [], lastLine = [];
    for (let i = 0; i < flat.length;) {
      const k = flat[i], runs = new Float64Array(flat.slice(i + 4, i + 4 + 3 * k));
      const s = { k, repeat: flat[i + 1], step: flat[i + 2], lines: flat[i + 3], runs };
      series.push(s);
      first.push(runs[0]);
      firstLine.push(runs[1]);
      lastLine.push(runs[3 * k - 2] + (s.repeat - 1) * s.lines);
      i += 4 + 3 * k;
    }
    this.series = series;
    this.first = Float64Array.from(first);
    this.firstLine = Float64Array.from(firstLine);
    this.lastLine = Float64Array.from(lastLine);
    this.n = series.length;
  }

  // The last index i of sorted `keys` with keys[i] <= v, or -1.
  static below(keys, v, n) {
    let lo = 0, hi = n - 1, at = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (keys(mid) <= v) { at = mid; lo = mid + 1; } else hi = mid - 1;
    }
    return at;
  }

  // The table's entry for coordinate c: its line, or -1.
  lineOf(c) {
    const at = LineTable.below((i) => this.first[i], c, this.n);
    if (at < 0) return -1;
    const s = this.series[at], r = s.runs;
    const q = s.repeat > 1 ? Math.min(Math.floor((c - r[0]) / s.step), s.repeat - 1) : 0;
    const offset = c - q * s.step;
    const j = LineTable.below((i) => r[3 * i], offset, s.k);
    if (j < 0 || offset >= r[3 * j] + r[3 * j + 2]) return -1;
    return r[3 * j + 1] + q * s.lines;
  }

  // The last line whose first coordinate is at most c, or -1: the line of
  // the highest coordinate up to c that has one, as the lines follow the
  // coordinates in order. The same two searches as lineOf, so that no table
  // of first coordinates per line is needed, however many lines there are.
  lastLineUpTo(c) {
    const at = LineTable.below((i) => this.first[i], c, this.n);
    if (at < 0) return -1;
    const s = this.series[at], r = s.runs;
    const q = s.repeat > 1 ? Math.min(Math.floor((c - r[0]) / s.step), s.repeat - 1) : 0;
    return r[3 * LineTable.below((i) => r[3 * i], c - q * s.step, s.k) + 1] + q * s.lines;
  }

  // A line's one coordinate, or null when it has none or several.
  onlyCoordinate(line) {
    const r = this.coordinatesOf(line);
    return r.length === 1 && r[0][0] === r[0][1] ? r[0][0] : null;
  }

  // The coordinates of a line, as ranges [from, to] in ascending order: one
  // for a column or a band without holes, several where coordinates without
  // a line lie inside a band.
  coordinatesOf(line) {
    let lo = 0, hi = this.n - 1, at = this.n;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (this.lastLine[mid] >= line) { at = mid; hi = mid - 1; } else lo = mid + 1;
    }
    const ranges = [];
    for (let i = at; i < this.n && this.firstLine[i] <= line; ++i) {
      const s = this.series[i], r = s.runs;
      const q = s.repeat > 1 ? Math.min(Math.floor((line - r[1]) / s.lines), s.repeat - 1) : 0;
      const want = line - q * s.lines;
      for (let j = LineTable.below((m) => r[3 * m + 1], want - 1, s.k) + 1; j < s.k && r[3 * j + 1] === want; ++j) {
        const from = r[3 * j] + q * s.step, to = from + r[3 * j + 2] - 1;
        if (ranges.length && ranges[ranges.length - 1][1] + 1 === from) ranges[ranges.length - 1][1] = to;
        else ranges.push([from, to]);
      }
    }
    return ranges;
  }
}

class Grid {
  constructor(data) {
    this.data = data;
    [this.minX, this.minY, this.maxX, this.maxY] = data.bounds;
    [this.maxTileX, this.maxTileY] = data.maxTile;
    this.columns = this.maxTileX + 1;
    this.rows = this.maxTileY + 1;
    this.x = new LineTable(data.x);
    this.y = new LineTable(data.y);
    this.held = data.tables && this.maxX >= this.minX && this.maxY >= this.minY;
    this.limit = data.overlap ? data.overlap.before : Infinity;
    this.arrays = this.listArrays();
    this.replay();
    this.cover = new BlockCover(this);
    // The --lookup locations, each with the tile the lookup gives it.
    this.lookups = [];
    for (let i = 0; i < data.lookups.length; i += 2) {
      const loc = [data.lookups[i], data.lookups[i + 1]];
      this.lookups.push({ loc, tile: this.lookup(...loc) });
    }
  }

  // getXY2TileXY: (-1, -1) outside the box minX..maxX by minY..maxY, else
  // each table's entry, -1 in a component whose line has no tile.
  lookup(x, y) {
    if (this.held && x >= this.minX && x <= this.maxX && y >= this.minY && y <= this.maxY)
      return [this.x.lineOf(x), this.y.lineOf(y)];
    return [-1, -1];
  }

  hasTile(tx, ty) { return tx >= 0 && ty >= 0 && tx < this.columns && ty < this.rows; }

  cell(tx, ty) { return this.cells.index(tx, ty); }

  // Every array with its place in the build's order: `base` locations come
  // before its first one. The data holds the steps as the build reads them.
  listArrays() {
    const arrays = [];
    let base = 0;
    this.data.sites.forEach((site, s) => {
      const l = site.locs;
      for (let j = 0; j < l.length; j += 6) {
        const a = { site: s, x0: l[j], y0: l[j + 1], sx: l[j + 2], sy: l[j + 3],
                    nx: l[j + 4], ny: l[j + 5], base };
        const n = a.nx > 0 && a.ny > 0 ? a.nx * a.ny : 0;
        if (n > 0) arrays.push(a);
        base += n;
      }
    });
    return arrays;
  }

  // The tile line of each x (or y) of an array, -1 outside the box.
  linesOf(table, start, step, n, low, high) {
    const lines = new Float64Array(n);
    for (let k = 0; k < n; ++k) {
      const c = start + k * step;
      lines[k] = this.held && c >= low && c <= high ? table.lineOf(c) : -1;
    }
    return lines;
  }

  // The build's recording, replayed: every location in order, up to the one
  // an overlap stopped at, on the tile the lookup gives it; a later location
  // (of the one site type that may share a tile) takes the tile over. `tiles` holds site index + 1, 0 for
  // an empty tile. The tool lists the tiles whose cell the replay does not
  // explain; they are set from that list.
  replay() {
    const cells = this.columns > 0 && this.rows > 0 ? this.columns * this.rows : 0;
    const sites = this.data.sites.length;
    const Type = sites < 255 ? Uint8Array : sites < 65535 ? Uint16Array : Uint32Array;
    this.tiles = new Type(cells);
    this.cells = new Cells(this.tiles, this.columns, this.rows);
    for (const a of this.arrays) {
      if (a.base >= this.limit) break;
      const txs = this.linesOf(this.x, a.x0, a.sx, a.nx, this.minX, this.maxX);
      const tys = this.linesOf(this.y, a.y0, a.sy, a.ny, this.minY, this.maxY);
      const value = a.site + 1;
      for (let k = 0; k < a.nx; ++k) {
        const left = this.limit - a.base - k * a.ny;
        if (left <= 0) break;
        const tx = txs[k];
        if (tx < 0) continue;
        const end = Math.min(a.ny, left);
        for (let m = 0; m < end; ++m) if (tys[m] >= 0) this.tiles[this.cell(tx, tys[m])] = value;
      }
    }
    this.recorded = new Map();
    const r = this.data.recorded;
    for (let i = 0; i < r.length; i += 5) {
      const cell = this.cell(r[i], r[i + 1]);
      this.tiles[cell] = r[i + 2] + 1;
      this.recorded.set(cell, r[i + 2] < 0 ? null : { site: r[i + 2], x: r[i + 3], y: r[i + 4] });
    }
  }

  // Site index on a tile, or -1.
  // The tiles as the folded views count them: an empty tile under a block of
  // several tiles holds the block's value (of two blocks, the later in the
  // picture's order, as the picture has it).
  coveredCells() {
    if (this.covered) return this.covered;
    const cover = this.cover;
    if (!cover || !cover.any) return (this.covered = this.cells);
    const values = this.tiles.slice();
    for (let tx = 0; tx < this.columns; ++tx)
      for (let ty = 0; ty < this.rows; ++ty) {
        const v = this.tiles[this.cell(tx, ty)];
        if (!cover.several[v]) continue;
        const b = cover.at(tx, ty);
        if (!b) continue;
        for (let x = b.x0; x <= Math.min(b.x1, this.columns - 1); ++x)
          for (let y = b.y0; y <= Math.min(b.y1, this.rows - 1); ++y) {
            const i = this.cell(x, y);
            if (this.tiles[i] === 0) values[i] = v;
          }
      }
    return (this.covered = new Cells(values, this.columns, this.rows));
  }

  siteAt(tx, ty) { return this.hasTile(tx, ty) ? this.cells.at(tx, ty) - 1 : -1; }

  // The location the tile's cell holds, {site, x, y}, or null: the last one
  // in the build's order that looks up to it, found by going back through
  // the arrays of its site type over the coordinates of its two lines.
  recordedAt(tx, ty) {
    const cell = this.cell(tx, ty);
    if (this.recorded.has(cell)) return this.recorded.get(cell);
    const s = this.siteAt(tx, ty);
    if (s < 0) return null;
    const span = (table, line, low, high) => {
      const r = table.coordinatesOf(line);
      return r.length ? [Math.max(r[0][0], low), Math.min(r[r.length - 1][1], high)] : null;
    };
    const xs = span(this.x, tx, this.minX, this.maxX), ys = span(this.y, ty, this.minY, this.maxY);
    if (!xs || !ys) return null;
    for (let i = this.arrays.length - 1; i >= 0; --i) {
      const a = this.arrays[i];
      if (a.site !== s || a.base >= this.limit) continue;
      // The array's columns and rows within the two lines' coordinates.
      const k0 = Math.max(0, Math.ceil((xs[0] - a.x0) / a.sx));
      const k1 = Math.min(a.nx - 1, Math.floor((xs[1] - a.x0) / a.sx));
      const m0 = Math.max(0, Math.ceil((ys[0] - a.y0) / a.sy));
      const m1 = Math.min(a.ny - 1, Math.floor((ys[1] - a.y0) / a.sy));
      for (let k = k1; k >= k0; --k) {
        const x = a.x0 + k * a.sx;
        if (this.x.lineOf(x) !== tx) continue;
        for (let m = m1; m >= m0; --m) {
          const y = a.y0 + m * a.sy;
          if (a.base + k * a.ny + m < this.limit && this.y.lineOf(y) === ty) return { site: s, x, y };
        }
      }
    }
    return null;
  }
}

// Blocks of more than one cell across the tiles they cover, as the picture
// draws them. A block is one location, its root, recorded on one tile; it
// covers the coordinates root.x .. root.x + w - 1 and root.y .. root.y + h -
// 1, and so every tile column from the root's own to the last one whose
// first coordinate lies within the block, and the rows alike. Coordinates
// that hold no location give no line: a 1 x 2 memory whose upper cell holds
// nothing covers its root's tile alone, and in a band of rows it may stay
// within its root's row. Only the blocks that can reach a region are looked
// at, and each one once: a view pans over the ones it has seen.
class BlockCover {
  constructor(model) {
    this.model = model;
    this.sizes = model.data.sites.map((s) => s.block);
    // Per tile value (site index + 1): whether the site type's blocks cover more than one cell.
    this.several = Uint8Array.from([0, ...this.sizes.map(([w, h]) => (w > 1 || h > 1 ? 1 : 0))]);
    this.any = this.several.includes(1);
    this.largest = this.sizes.reduce(([w, h], [a, b]) => [Math.max(w, a), Math.max(h, b)], [1, 1]);
    this.seen = new Map(); // cell -> its block, or null
  }

  // The block standing on tile (tx, ty), of a site type whose blocks cover
  // more than one cell: {site, tile: [tx, ty], loc: [x, y], size: [w, h],
  // x0, y0, x1, y1}, the tiles it covers from x0, y0 (its tile) to x1, y1;
  // null for any other tile.
  at(tx, ty) {
    const m = this.model;
    if (!m.hasTile(tx, ty) || !this.several[m.cells.at(tx, ty)]) return null;
    const cell = m.cell(tx, ty);
    let b = this.seen.get(cell);
    if (b === undefined) {
      if (this.seen.size >= 1 << 20) this.seen.clear(); // a long tour of a huge grid
      b = this.make(tx, ty, m.cells.at(tx, ty) - 1);
      this.seen.set(cell, b);
    }
    return b;
  }

  make(tx, ty, site) {
    const m = this.model, loc = this.rootOf(tx, ty);
    if (!loc) return null;
    const [w, h] = this.sizes[site];
    return { site, tile: [tx, ty], loc, size: [w, h], x0: tx, y0: ty,
             x1: Math.max(tx, m.x.lastLineUpTo(loc[0] + w - 1)), y1: Math.max(ty, m.y.lastLineUpTo(loc[1] + h - 1)) };
  }

  // The location a tile records: a tile of lines of one coordinate each
  // can record no other, unless the tool listed it; else the replay says.
  rootOf(tx, ty) {
    const m = this.model;
    if (!m.recorded.has(m.cell(tx, ty))) {
      const x = m.x.onlyCoordinate(tx), y = m.y.onlyCoordinate(ty);
      if (x !== null && y !== null) return [x, y];
    }
    const r = m.recordedAt(tx, ty);
    return r ? [r.x, r.y] : null;
  }

  // The tiles the blocks reaching into `view` ({x0, y0, x1, y1}, within the
  // grid) may stand on: the view grown leftwards and downwards by as many
  // lines as the largest block can span back from its first column and row.
  reaching(view) {
    const back = (table, from, size) => {
      if (from <= 0) return 0;
      const r = table.coordinatesOf(from);
      return r.length ? Math.max(0, table.lastLineUpTo(r[0][0] - (size - 1))) : from;
    };
    return { x0: back(this.model.x, view.x0, this.largest[0]), y0: back(this.model.y, view.y0, this.largest[1]),
             x1: view.x1, y1: view.y1 };
  }

  // The blocks that cover more than one tile and reach into `view`, by
  // their tiles' columns and, within a column, rows: the picture's order.
  inView(view) {
    const out = [];
    if (!this.any) return out;
    const m = this.model, scan = this.reaching(view);
    for (let tx = scan.x0; tx <= scan.x1; ++tx)
      for (let ty = scan.y0; ty <= scan.y1; ++ty) {
        if (!this.several[m.cells.at(tx, ty)]) continue;
        const b = this.at(tx, ty);
        if (b && b.x1 >= view.x0 && b.y1 >= view.y0 && (b.x1 > b.x0 || b.y1 > b.y0)) out.push(b);
      }
    return out;
  }

  // The block that covers tile (tx, ty) without standing on it, or null; of
  // several, the last in the picture's order, which the picture shows.
  covering(tx, ty) {
    let found = null;
    if (!this.model.hasTile(tx, ty)) return found;
    for (const b of this.inView({ x0: tx, y0: ty, x1: tx, y1: ty }))
      if (tx <= b.x1 && ty <= b.y1 && (tx !== b.x0 || ty !== b.y0)) found = b;
    return found;
  }
}

// Coarser copies of the tiles, as the picture folds them: tiles are counted
// over their cover (an empty tile under a block of several tiles counts for
// the block's site type), and a block of level L (2^L x 2^L tiles) shows the
// site type covering most of its tiles, with the tiles it holds (`weight`).
// Beside it, a block keeps the site types that hold at least half of a tile
// column of it (two: a memory column and a DSP column may share a block; a
// column of memories on every other row is one) and of a row (an I/O ring),
// so that the view can draw them as lines of one pixel, however far it zooms
// out. A hidden site type counts as empty. Only the levels a view
// needs are made, on first use; the counts of level 0 are those of the tiles.
class Level extends Cells {
  constructor(columns, rows, side) {
    const n = columns * rows;
    super(new Uint32Array(n), columns, rows);
    this.side = side; // tiles a side
    this.weight = new Float64Array(n);
    // The lines' values, and their tile column (row) within the block.
    this.colA = new Uint32Array(n);
    this.colB = new Uint32Array(n);
    this.row = new Uint32Array(n);
    this.colAAt = new Uint32Array(n);
    this.colBAt = new Uint32Array(n);
    this.rowAt = new Uint32Array(n);
    // The rarest value of its tiles, for a site type too scattered to show otherwise.
    this.rare = new Uint32Array(n);
    // The tiles of its line each value holds.
    this.colAHeld = new Float64Array(n);
    this.colBHeld = new Float64Array(n);
    this.rowHeld = new Float64Array(n);
  }
}

class BlockLevels {
  constructor(model, rank) {
    this.model = model;
    this.rank = rank; // per tile value (site index + 1), 0 for empty and hidden; the rarer, the higher
    this.base = model.coveredCells();
    this.levels = [this.base];
    // The tiles each value covers in the whole grid, hidden ones none.
    this.tiles = new Float64Array(rank.length);
    for (const v of this.base.values) if (rank[v] > 0) this.tiles[v] += 1;
    this.rare = 0;
    // What combine() found: the value shown, its weight, the column lines and the row line.
    this.value = 0; this.weight = 0; this.colA = 0; this.colB = 0; this.row = 0;
    this.colAAt = 0; this.colBAt = 0; this.rowAt = 0; this.colAHeld = 0; this.colBHeld = 0; this.rowHeld = 0;
    this.vs = new Uint32Array(4); this.ws = new Float64Array(4);
    const scratch = () => new Float64Array(4);
    this.c = { v: scratch(), w: scratch(), a: scratch(), b: scratch(), r: scratch(), aAt: scratch(), bAt: scratch(),
               rAt: scratch(), aHeld: scratch(), bHeld: scratch(), rHeld: scratch(), rare: scratch() };
  }

  level(L) {
    while (this.levels.length <= L) {
      const below = this.levels[this.levels.length - 1];
      if (below.columns <= 1 && below.rows <= 1) return below;
      this.levels.push(this.coarsen(below));
    }
    return this.levels[L];
  }

  // Block (x, y) of level b into place k of the scratch: its value, weight,
  // lines and rarest value, hidden types empty.
  read(b, x, y, k) {
    const i = b.index(x, y), c = this.c;
    if (b === this.base) {
      const v = this.rank[b.values[i]] > 0 ? b.values[i] : 0;
      c.v[k] = v; c.w[k] = 1; c.a[k] = v; c.b[k] = 0; c.r[k] = v;
      c.aAt[k] = 0; c.bAt[k] = 0; c.rAt[k] = 0; c.aHeld[k] = 1; c.bHeld[k] = 0; c.rHeld[k] = 1; c.rare[k] = v;
      return;
    }
    c.v[k] = b.values[i]; c.w[k] = b.weight[i]; c.a[k] = b.colA[i]; c.b[k] = b.colB[i]; c.r[k] = b.row[i];
    c.aAt[k] = b.colAAt[i]; c.bAt[k] = b.colBAt[i]; c.rAt[k] = b.rowAt[i];
    c.aHeld[k] = b.colAHeld[i]; c.bHeld[k] = b.colBHeld[i]; c.rHeld[k] = b.rowHeld[i]; c.rare[k] = b.rare[i];
  }

  // The line value to keep of two candidates: one other than the value
  // shown, of those the rarer.
  better(a, c, shown) {
    if (!a) return c;
    if (!c) return a;
    if ((a === shown) !== (c === shown)) return a === shown ? c : a;
    return this.rank[c] > this.rank[a] ? c : a;
  }

  // The blocks x0..x1 by y0..y1 (at most two a side) of level b taken as
  // one: the value of the greatest weight (of equal ones the rarer), the
  // values holding at least half of a tile column (two) and of a row, those
  // other than the value shown first, the rarer first; and the rarest value.
  combine(b, x0, x1, y0, y1) {
    const vs = this.vs, ws = this.ws, rank = this.rank, c = this.c;
    const wx = x1 - x0 + 1, wy = y1 - y0 + 1, cells = wx * wy;
    for (let i = 0; i < wx; ++i) for (let j = 0; j < wy; ++j) this.read(b, x0 + i, y0 + j, i * wy + j);
    let n = 0, rare = 0;
    for (let k = 0; k < cells; ++k) {
      if (rank[c.rare[k]] > rank[rare]) rare = c.rare[k];
      const v = c.v[k];
      let q = 0;
      while (q < n && vs[q] !== v) ++q;
      if (q === n) { vs[n] = v; ws[n] = 0; ++n; }
      ws[q] += c.w[k];
    }
    let best = 0;
    for (let q = 1; q < n; ++q)
      if (ws[q] > ws[best] || (ws[q] === ws[best] && rank[vs[q]] > rank[vs[best]])) best = q;
    const shown = vs[best];
    this.value = shown;
    this.weight = ws[best];
    this.rare = rare;
    const side = b === this.base ? 1 : b.side;
    const extent = (first, last, n) => Math.min((last + 1) * side, n) - first * side; // tiles along a side
    const height = extent(y0, y1, this.model.rows), width = extent(x0, x1, this.model.columns);
    // Up to two column lines: of each column of blocks, the values on one
    // tile column in its blocks, with the tiles they hold there.
    let A = 0, AAt = 0, AHeld = 0, B = 0, BAt = 0, BHeld = 0;
    const offer = (v, at, held) => {
      if (v === A || v === B) return;
      if (!A) { A = v; AAt = at; AHeld = held; return; }
      if (this.better(A, v, shown) === v) {
        B = A; BAt = AAt; BHeld = AHeld; A = v; AAt = at; AHeld = held;
      } else if (!B || this.better(B, v, shown) === v) {
        B = v; BAt = at; BHeld = held;
      }
    };
    for (let i = 0; i < wx; ++i)
      for (let j = 0; j < wy; ++j)
        for (let slot = 0; slot < 2; ++slot) {
          const k = i * wy + j, v = slot ? c.b[k] : c.a[k], at = slot ? c.bAt[k] : c.aAt[k];
          if (!v) continue;
          let held = 0;
          for (let q = i * wy; q < (i + 1) * wy; ++q)
            held += c.a[q] === v && c.aAt[q] === at ? c.aHeld[q] : c.b[q] === v && c.bAt[q] === at ? c.bHeld[q] : 0;
          if (2 * held >= height) offer(v, at + i * side, held);
        }
    this.colA = A; this.colAAt = AAt; this.colAHeld = AHeld;
    this.colB = B; this.colBAt = BAt; this.colBHeld = BHeld;
    let row = 0, rowAt = 0, rowHeld = 0;
    for (let j = 0; j < wy; ++j)
      for (let i = 0; i < wx; ++i) {
        const k = i * wy + j, v = c.r[k], at = c.rAt[k];
        if (!v || v === row) continue;
        let held = 0;
        for (let q = 0; q < wx; ++q) held += c.r[q * wy + j] === v && c.rAt[q * wy + j] === at ? c.rHeld[q * wy + j] : 0;
        if (2 * held >= width && this.better(row, v, shown) === v) { row = v; rowAt = at + j * side; rowHeld = held; }
      }
    this.row = row; this.rowAt = rowAt; this.rowHeld = rowHeld;
  }

  // Level 1 straight from the tiles, the commonest case and the largest:
  // every value of a tile column of a 2 x 2 block holds at least half of it.
  coarsenBase() {
    const b = this.base, rank = this.rank, values = b.values, R = b.rows;
    const columns = Math.ceil(b.columns / 2), rows = Math.ceil(R / 2);
    const level = new Level(columns, rows, 2);
    const shown = (v) => (rank[v] > 0 ? v : 0);
    const t = new Uint32Array(4), tw = new Float64Array(4);
    for (let cx = 0; cx < columns; ++cx) {
      const x0 = 2 * cx, wide = x0 + 1 < b.columns;
      for (let cy = 0; cy < rows; ++cy) {
        const y0 = 2 * cy, high = y0 + 1 < R, i = level.index(cx, cy);
        const a0 = shown(values[x0 * R + y0]), a1 = high ? shown(values[x0 * R + y0 + 1]) : a0;
        const b0 = wide ? shown(values[(x0 + 1) * R + y0]) : a0;
        const b1 = wide ? (high ? shown(values[(x0 + 1) * R + y0 + 1]) : b0) : a1;
        const cells = (wide ? 2 : 1) * (high ? 2 : 1);
        if (a0 === a1 && a0 === b0 && a0 === b1) { // one value over the block, most blocks of a grid
          level.values[i] = a0;
          level.weight[i] = cells;
          level.rare[i] = a0;
          level.colA[i] = a0;
          level.colAHeld[i] = high ? 2 : 1;
          level.row[i] = a0;
          level.rowHeld[i] = wide ? 2 : 1;
          continue;
        }
        const all = wide ? (high ? [a0, a1, b0, b1] : [a0, b0]) : high ? [a0, a1] : [a0];
        let n = 0, rare = 0;
        for (let k = 0; k < cells; ++k) {
          const v = all[k];
          if (rank[v] > rank[rare]) rare = v;
          let q = 0;
          while (q < n && t[q] !== v) ++q;
          if (q === n) { t[n] = v; tw[n] = 0; ++n; }
          tw[q] += 1;
        }
        let best = 0;
        for (let q = 1; q < n; ++q) if (tw[q] > tw[best] || (tw[q] === tw[best] && rank[t[q]] > rank[t[best]])) best = q;
        const v = t[best];
        level.values[i] = v;
        level.weight[i] = tw[best];
        level.rare[i] = rare;
        // The columns' values, others than the one shown first, the rarer first.
        const lines = [];
        const offer = (u, at, held) => { if (u && !lines.some((l) => l[0] === u)) lines.push([u, at, held]); };
        offer(a0, 0, a0 === a1 && high ? 2 : 1);
        if (high && a1 !== a0) offer(a1, 0, 1);
        if (wide) { offer(b0, 1, b0 === b1 && high ? 2 : 1); if (high && b1 !== b0) offer(b1, 1, 1); }
        lines.sort((p, q) => (this.better(p[0], q[0], v) === p[0] ? -1 : 1));
        if (lines.length > 0) [level.colA[i], level.colAAt[i], level.colAHeld[i]] = lines[0];
        if (lines.length > 1) [level.colB[i], level.colBAt[i], level.colBHeld[i]] = lines[1];
        let row = 0, rowAt = 0, rowHeld = 0;
        const rowOffer = (u, at, held) => {
          if (u && u !== row && this.better(row, u, v) === u) { row = u; rowAt = at; rowHeld = held; }
        };
        rowOffer(a0, 0, a0 === b0 && wide ? 2 : 1);
        if (wide && b0 !== a0) rowOffer(b0, 0, 1);
        if (high) { rowOffer(a1, 1, a1 === b1 && wide ? 2 : 1); if (wide && b1 !== a1) rowOffer(b1, 1, 1); }
        level.row[i] = row;
        level.rowAt[i] = rowAt;
        level.rowHeld[i] = rowHeld;
      }
    }
    return level;
  }

  coarsen(b) {
    if (b === this.base) return this.coarsenBase();
    const columns = Math.ceil(b.columns / 2), rows = Math.ceil(b.rows / 2);
    const level = new Level(columns, rows, 2 * (b === this.base ? 1 : b.side));
    for (let cx = 0; cx < columns; ++cx) {
      const x0 = 2 * cx, x1 = Math.min(x0 + 1, b.columns - 1);
      for (let cy = 0; cy < rows; ++cy) {
        const y0 = 2 * cy;
        this.combine(b, x0, x1, y0, Math.min(y0 + 1, b.rows - 1));
        const i = level.index(cx, cy);
        level.values[i] = this.value;
        level.weight[i] = this.weight;
        level.colA[i] = this.colA;
        level.colB[i] = this.colB;
        level.row[i] = this.row;
        level.colAAt[i] = this.colAAt;
        level.colBAt[i] = this.colBAt;
        level.rowAt[i] = this.rowAt;
        level.rare[i] = this.rare;
        level.colAHeld[i] = this.colAHeld;
        level.colBHeld[i] = this.colBHeld;
        level.rowHeld[i] = this.rowHeld;
      }
    }
    return level;
  }
}

return { Grid, BlockLevels, BlockCover };
})();
