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

// Coarser copies of the tiles, level L in blocks of 2^L x 2^L, each block
// showing the site type of its tiles that ranks highest: the rarest site
// types rank first, so that the I/O ring and the memory columns stay visible
// however far the view zooms out. A hidden site type ranks with the empty
// tiles. Only the levels a view needs are made, on first use.
class BlockLevels {
  constructor(model, rank) {
    this.model = model;
    this.rank = rank; // per tile value (site index + 1), 0 for empty and hidden
    this.levels = [model.cells];
  }

  level(L) {
    while (this.levels.length <= L) {
      const below = this.levels[this.levels.length - 1];
      if (below.columns <= 1 && below.rows <= 1) return below;
      this.levels.push(this.coarsen(below));
    }
    return this.levels[L];
  }

  // The value of the four tiles (fewer at an edge) that ranks highest.
  best(b, x0, x1, y0, y1) {
    const rank = this.rank;
    let best = b.at(x0, y0), o = b.at(x0, y1);
    if (rank[o] > rank[best]) best = o;
    o = b.at(x1, y0);
    if (rank[o] > rank[best]) best = o;
    o = b.at(x1, y1);
    return rank[o] > rank[best] ? o : best;
  }

  coarsen(b) {
    const columns = Math.ceil(b.columns / 2), rows = Math.ceil(b.rows / 2);
    const level = new Cells(new b.values.constructor(columns * rows), columns, rows);
    for (let cx = 0; cx < columns; ++cx) {
      const x0 = 2 * cx, x1 = Math.min(x0 + 1, b.columns - 1);
      for (let cy = 0; cy < rows; ++cy) {
        const y0 = 2 * cy;
        level.values[level.index(cx, cy)] = this.best(b, x0, x1, y0, Math.min(y0 + 1, b.rows - 1));
      }
    }
    return level;
  }
}

return { Grid, BlockLevels, BlockCover };
})();
