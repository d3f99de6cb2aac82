// The page's model (inspector/draw/page/grid_model.js) in Node, without
// a browser: for each fixture and set of flags, the grid it decodes from the
// page's data against the tool's own report (--json --tiles): the size, each
// table line by line, the library's lookup over a table of locations, every
// tile's site type and recorded location, and the coarser levels of blocks;
// and the tiles a site type's blocks of several cells cover, against the
// picture (--svg), which draws them from the tool's own cover.
//
//   node grid_model_test.js --tool build/linux/tools/vorkel-grid/vorkel-grid --source .
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

const option = (name) => process.argv[process.argv.indexOf(name) + 1];
const tool = path.resolve(option('--tool')), source = path.resolve(option('--source'));
// The script as the page runs it, in this realm (so that its arrays compare
// as arrays here), without a document.
const GridModel = new Function(
  `${fs.readFileSync(path.join(source, 'inspector/draw/page/grid_model.js'), 'utf8')}\nreturn GridModel;`)();

const INT_MIN = -2147483648, INT_MAX = 2147483647;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vorkel-model-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

// Besides the files of the source tree: steps below 1, columns of two
// strides with banded rows and holes, two GlobalIO on one tile, a box far
// from 0 (too many cells to keep its empty lines).
const written = {
  'steps.json': { sites: [{ name: 'P', locs: [[0, 0, 0, -3, 3, 2], [5, 1, -1, 0, 2, 3]] }] },
  'strides.json': { sites: [{ name: 'core', locs: [[0, 0, 5, 10, 60, 40]] },
                            { name: 'DSP', locs: [[2, 1000, 7, 10, 40, 40]] }] },
  'merged.json': { sites: [{ name: 'RegularIO', locs: [[0, 0, 1, 1, 1, 2]] },
                           { name: 'GlobalIO', locs: [[0, 4, 1, 1, 2, 1]] },
                           { name: 'core', locs: [[1, 2, 1, 1, 2, 2]] }] },
  'far.json': { sites: [{ name: 'core', locs: [[20000, 30000, 3, 1, 2, 2]] }], without: '--keep-empty-lines' },
  // Blocks: 1 x 2 memories under rows of core; one at y 10 whose upper cell
  // (y 11) has a row only with --keep-empty-lines; a 4 x 1 block from x 0
  // and a 2 x 1 one from x 1, which --merge-first-columns puts on column 0.
  'blocks.json': { sites: [{ name: 'core', locs: [[0, 0, 1, 1, 1, 6], [3, 0, 1, 1, 2, 6], [0, 12, 1, 1, 1, 1]] },
                           { name: 'mem', locs: [[2, 0, 1, 2, 1, 3]], block: [1, 2] },
                           { name: 'top', locs: [[2, 10, 1, 1, 1, 1]], block: [1, 2] },
                           { name: 'wide', locs: [[0, 7, 1, 1, 1, 1]], block: [4, 1] },
                           { name: 'pair', locs: [[1, 8, 1, 1, 1, 1]], block: [2, 1] }] },
  // For banded rows, one location per column in a band: with --band-rows,
  // y 0, 1 and 40 share row 0 and y 43 starts row 1; a 1 x 2 memory at y 0
  // stays in its row, a 1 x 4 DSP at y 40 reaches row 1.
  'banded-blocks.json': { sites: [{ name: 'core', locs: [[0, 0, 1, 43, 1, 2]] },
                                  { name: 'mem', locs: [[1, 0, 1, 1, 1, 1]], block: [1, 2] },
                                  { name: 'ext', locs: [[2, 1, 1, 1, 1, 1]] },
                                  { name: 'dsp', locs: [[3, 40, 1, 1, 1, 1]], block: [1, 4] }] },
};
for (const [file, { sites }] of Object.entries(written))
  fs.writeFileSync(path.join(work, file), JSON.stringify({ sites }));
const CHIP_5K = '/usr/share/fpga-icestorm/chipdb/chipdb-5k.txt';
const fixtures = [
  ...['examples', 'tests/tools/vorkel-grid'].flatMap((dir) => fs.readdirSync(path.join(source, dir))
    .filter((f) => f.endsWith('.json')).map((f) => path.join(source, dir, f))),
  ...Object.keys(written).map((f) => path.join(work, f)),
];
const FLAGS = [[], ['--band-rows'], ['--merge-first-columns'], ['--keep-empty-lines'],
               ['--band-rows', '--merge-first-columns', '--keep-empty-lines']];

function run(args) {
  try {
    return execFileSync(tool, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (e) {
    if (e.status === 1) return e.stdout; // an overlap: the outputs are written all the same
    throw e;
  }
}

// Locations worth a lookup: the extremes, the box's edges and just outside
// them, and the first and last location of every array with their neighbours.
function locations(report, arch) {
  const b = report.bounds, out = [[INT_MIN, INT_MIN], [INT_MAX, INT_MAX], [-1, 0], [0, -1], [0, 0], [1, 1]];
  for (const x of [b.minX - 1, b.minX, b.maxX, b.maxX + 1]) for (const y of [b.minY - 1, b.minY, b.maxY, b.maxY + 1])
    out.push([x, y]);
  for (const site of arch.sites) for (const [x0, y0, sx, sy, nx, ny] of site.locs) {
    const x1 = x0 + (nx - 1) * Math.max(sx, 1), y1 = y0 + (ny - 1) * Math.max(sy, 1);
    for (const [x, y] of [[x0, y0], [x1, y1], [x0 + 1, y0], [x0, y0 + 1], [x1 + 1, y1 + 1]]) out.push([x, y]);
  }
  return out.filter(([x, y]) => x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX);
}

// A table of the report as line -> its coordinates, rebuilt from the series.
function linesOf(series) {
  const lines = new Map();
  for (const s of series) for (let q = 0; q < s.repeat; ++q) for (const [c, line, n] of s.runs)
    for (let i = 0; i < n; ++i) {
      const l = line + q * s.lines;
      if (!lines.has(l)) lines.set(l, []);
      lines.get(l).push(c + q * s.step + i);
    }
  return lines;
}

// Coordinates as ascending ranges [from, to], as coordinatesOf gives them.
function ranges(cs) {
  const out = [];
  for (const c of [...cs].sort((a, b) => a - b)) {
    if (out.length && out[out.length - 1][1] + 1 === c) out[out.length - 1][1] = c;
    else out.push([c, c]);
  }
  return out;
}

// The page's data for an architecture and flags, as the page reads it.
function pageData(file, flags, lookups = []) {
  const page = path.join(work, 'page.html');
  run([file, ...flags, '--html', page, '-q', '-o', os.devNull, ...lookups]);
  const html = fs.readFileSync(page, 'utf8');
  return JSON.parse(/<script id="grid-data" type="application\/json">([^<]*)<\/script>/.exec(html)[1]);
}

// What the picture draws of blocks within a region of tiles (the whole grid
// for null), in tiles: each empty tile's tooltip, and each outline (cut to
// the region) and root dot, sorted.
function pictured(file, flags, region) {
  const svg = path.join(work, 'picture.svg');
  run([file, ...flags, '--svg', svg, '-q', '-o', os.devNull, ...(region ? [`--region=${region.join(',')}`] : [])]);
  const text = fs.readFileSync(svg, 'utf8');
  const empty = [], columns = new Map(), rows = new Map();
  const tile = /<rect x="([-\d.]+)" y="([-\d.]+)" width="([\d.]+)" height="([\d.]+)"><title>tile \((\d+), (\d+)\): ([^<]*)<\/title>/g;
  for (const [, x, y, w, h, tx, ty, what] of text.matchAll(tile)) {
    columns.set(+tx, [+x, +x + +w]);
    rows.set(+ty, [+y, +y + +h]);
    if (what.startsWith('empty')) empty.push([+tx, +ty, what]);
  }
  // The line whose edge (0 left or top, 1 right or bottom) lies at p, or whose span holds p.
  const line = (lines, p, edge) => {
    for (const [l, span] of lines)
      if (edge === undefined ? span[0] < p && p < span[1] : Math.abs(span[edge] - p) < 0.06) return l;
    throw new Error(`no tile line at ${p}`);
  };
  const outlines = [], dots = [];
  const blocks = /<g id="blocks"[^>]*>([\s\S]*?)<\/g>/.exec(text);
  for (const [, x, y, w, h] of (blocks ? blocks[1] : '').matchAll(/<rect x="([-\d.]+)" y="([-\d.]+)" width="([\d.]+)" height="([\d.]+)"/g))
    outlines.push([line(columns, +x, 0), line(rows, +y + +h, 1), line(columns, +x + +w, 1), line(rows, +y, 0)]);
  for (const [, cx, cy] of (blocks ? blocks[1] : '').matchAll(/<circle cx="([-\d.]+)" cy="([-\d.]+)"/g))
    dots.push([line(columns, +cx), line(rows, +cy)]);
  const sorted = (a) => a.sort((p, q) => p[0] - q[0] || p[1] - q[1] || p[2] - q[2] || p[3] - q[3]);
  return { empty: sorted(empty), outlines: sorted(outlines), dots: sorted(dots) };
}

// The same from the model.
function modelled(model, data, region) {
  const [x0, y0, x1, y1] = region || [0, 0, model.columns - 1, model.rows - 1];
  const name = (s) => { const t = data.types[data.sites[s].type]; return t.label || t.name; };
  const empty = [];
  for (let tx = x0; tx <= x1; ++tx) for (let ty = y0; ty <= y1; ++ty) {
    if (model.siteAt(tx, ty) >= 0) continue;
    const b = model.cover.covering(tx, ty);
    empty.push([tx, ty, b ? `empty, covered by the ${b.size[0]} x ${b.size[1]} block of ${name(b.site)} ` +
      `(${b.loc[0]}, ${b.loc[1]}) on tile (${b.tile[0]}, ${b.tile[1]})` : 'empty']);
  }
  const inView = model.cover.inView({ x0, y0, x1, y1 });
  const outlines = inView.map((b) => [Math.max(b.x0, x0), Math.max(b.y0, y0), Math.min(b.x1, x1), Math.min(b.y1, y1)]);
  const dots = inView.filter((b) => b.x0 <= x1 && b.y0 <= y1 && b.x0 >= x0 && b.y0 >= y0).map((b) => [...b.tile]);
  const sorted = (a) => a.sort((p, q) => p[0] - q[0] || p[1] - q[1] || p[2] - q[2] || p[3] - q[3]);
  return { empty, outlines: sorted(outlines), dots: sorted(dots) };
}

// The whole grid and two regions towards its top right, which blocks
// standing left of or below them reach into.
function regions(model) {
  const last = [model.columns - 1, model.rows - 1];
  return [null, [Math.min(1, last[0]), Math.min(1, last[1]), ...last],
          [Math.floor(last[0] / 2), Math.floor(last[1] / 2), ...last]];
}

function sameAsPicture(file, flags, model, data) {
  for (const region of regions(model))
    assert.deepEqual(modelled(model, data, region), pictured(file, flags, region), `region ${region || 'all'}`);
}

for (const file of fixtures) for (const flags of FLAGS) {
  const arch = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (flags.includes((written[path.basename(file)] || {}).without)) continue;
  test(`${path.basename(file)} ${flags.join(' ')}`, () => {
    const asked = locations(JSON.parse(run([file, ...flags, '--json'])), arch);
    const lookups = asked.map(([x, y]) => `--lookup=${x},${y}`);
    const report = JSON.parse(run([file, ...flags, '--json', '--tiles', ...lookups]));
    const data = pageData(file, flags, lookups);
    const model = new GridModel.Grid(data);

    assert.deepEqual([model.columns - 1, model.rows - 1], [report.maxTileX, report.maxTileY]);
    for (const [axis, table, key] of [['x', model.x, 'xToTileXSeries'], ['y', model.y, 'yToTileYSeries']]) {
      const want = linesOf(report[key]), last = axis === 'x' ? report.maxTileX : report.maxTileY;
      for (let line = 0; line <= last; ++line)
        assert.deepEqual(table.coordinatesOf(line), ranges(want.get(line) || []), `${axis} line ${line}`);
    }
    assert.deepEqual(model.lookups.map((l) => l.loc), asked, 'the --lookup locations, in order');
    report.lookups.forEach((l, i) => {
      assert.deepEqual(model.lookup(...l.loc), l.tile, `lookup (${l.loc})`);
      assert.deepEqual(model.lookups[i].tile, l.tile, `--lookup ${i + 1}`);
    });

    const tiles = [];
    for (let tx = 0; tx < model.columns; ++tx) for (let ty = 0; ty < model.rows; ++ty) {
      const s = model.siteAt(tx, ty), r = model.recordedAt(tx, ty);
      if (s >= 0 || r) tiles.push([tx, ty, s, r ? r.x : null, r ? r.y : null]);
    }
    assert.deepEqual(tiles, report.occupied);

    // The levels fold as the picture does, over the tiles' cover: a block of
    // level 1 shows the value covering most of its tiles (of equal counts the
    // higher ranked); at every level the column and row lines a block keeps
    // hold at least half of a tile column or row of it, and a value other than
    // the one shown that holds a whole column is kept, when it is the only one.
    const rank = Uint32Array.from({ length: data.sites.length + 1 }, (_, v) => (v * 7) % (data.sites.length + 2));
    const levels = new GridModel.BlockLevels(model, rank);
    const covered = model.coveredCells();
    const shownAt = (tx, ty) => { const v = covered.at(tx, ty); return rank[v] > 0 ? v : 0; };
    for (let L = 1, side = 2; side / 2 < Math.max(model.columns, model.rows); ++L, side *= 2) {
      const level = levels.level(L);
      for (let bx = 0; bx < level.columns; ++bx) for (let by = 0; by < level.rows; ++by) {
        const x0 = bx * side, x1 = Math.min((bx + 1) * side, model.columns) - 1;
        const y0 = by * side, y1 = Math.min((by + 1) * side, model.rows) - 1;
        const i = level.index(bx, by), where = `level ${L}, block (${bx}, ${by})`;
        const halfColumn = (v) => { for (let x = x0; x <= x1; ++x) { let n = 0; for (let y = y0; y <= y1; ++y) n += shownAt(x, y) === v; if (2 * n >= y1 - y0 + 1) return true; } return false; };
        const halfRow = (v) => { for (let y = y0; y <= y1; ++y) { let n = 0; for (let x = x0; x <= x1; ++x) n += shownAt(x, y) === v; if (2 * n >= x1 - x0 + 1) return true; } return false; };
        for (const v of [level.colA[i], level.colB[i]]) if (v) assert.ok(halfColumn(v), `${where}: column line ${v}`);
        if (level.row[i]) assert.ok(halfRow(level.row[i]), `${where}: row line ${level.row[i]}`);
        // Whole columns are never lost on the way up, only crowded out of the two places.
        const whole = new Set(), half = new Set();
        for (let x = x0; x <= x1; ++x) {
          const n = new Map();
          for (let y = y0; y <= y1; ++y) n.set(shownAt(x, y), (n.get(shownAt(x, y)) || 0) + 1);
          for (const [v, k] of n) {
            if (v === 0 || v === level.values[i]) continue;
            if (k === y1 - y0 + 1) whole.add(v);
            if (2 * k >= y1 - y0 + 1) half.add(v);
          }
        }
        if (half.size <= 2)
          for (const v of whole) assert.ok(level.colA[i] === v || level.colB[i] === v, `${where}: the column of ${v} is kept`);
        if (L === 1) {
          const counts = new Map();
          for (let x = x0; x <= x1; ++x) for (let y = y0; y <= y1; ++y) counts.set(shownAt(x, y), (counts.get(shownAt(x, y)) || 0) + 1);
          let best = null;
          for (const [v, n] of counts) if (best === null || n > counts.get(best) || (n === counts.get(best) && rank[v] > rank[best])) best = v;
          assert.equal(level.values[i], best, `${where}: the value covering most tiles`);
        }
      }
    }

    if (model.cover.any) sameAsPicture(file, flags, model, data);
  });
}

// The cover of single blocks, by hand: [fixture, flags, root tile, the tiles
// it covers to (x1, y1), and a tile it covers without standing on it].
const COVERS = [
  ['1 x 2 under a row of core', 'blocks.json', [], [2, 0], [2, 1], [2, 1]],
  ['1 x 2 whose upper y has no row', 'blocks.json', [], [2, 8], [2, 8], null],
  ['... which --keep-empty-lines gives one', 'blocks.json', ['--keep-empty-lines'], [2, 10], [2, 11], [2, 11]],
  ['4 x 1 from x 0', 'blocks.json', [], [0, 6], [3, 6], [3, 6]],
  ['4 x 1 from x 0, x 1 merged into column 0', 'blocks.json', ['--merge-first-columns'], [0, 6], [2, 6], [2, 6]],
  ['2 x 1 from x 1, on column 0 when merged', 'blocks.json', ['--merge-first-columns'], [0, 7], [1, 7], [1, 7]],
  ['1 x 4 over rows of its own', 'banded-blocks.json', [], [3, 2], [3, 3], [3, 3]],
  ['1 x 2 within its band', 'banded-blocks.json', ['--band-rows'], [1, 0], [1, 0], null],
  ['1 x 4 from y 40 of band 0 into band 1', 'banded-blocks.json', ['--band-rows'], [3, 0], [3, 1], [3, 1]],
];

test('block covers', async (t) => {
  for (const [what, file, flags, root, to, covered] of COVERS)
    await t.test(what, () => {
      const model = new GridModel.Grid(pageData(path.join(work, file), flags));
      const b = model.cover.at(...root);
      assert.deepEqual([b.x0, b.y0, b.x1, b.y1], [...root, ...to]);
      if (covered) assert.deepEqual(model.cover.covering(...covered).tile, root);
      // Found again from any region it reaches into, however far right of and above its root.
      const seen = model.cover.inView({ x0: to[0], y0: to[1], x1: model.columns - 1, y1: model.rows - 1 });
      assert.equal(seen.includes(b), to[0] > root[0] || to[1] > root[1], 'drawn when over several tiles');
    });
});

test('a tile holding no block, or an architecture without any', () => {
  const model = new GridModel.Grid(pageData(path.join(work, 'blocks.json'), []));
  assert.equal(model.cover.at(0, 0), null, 'core, 1 x 1');
  assert.equal(model.cover.covering(4, 6), null, 'empty, right of the 4 x 1 block');
  assert.equal(model.cover.covering(2, 0), null, "a block's own tile");
  const plain = new GridModel.Grid(pageData(path.join(source, 'examples/fabric.json'), []));
  assert.equal(plain.cover.any, false);
  assert.deepEqual(plain.cover.inView({ x0: 0, y0: 0, x1: plain.columns - 1, y1: plain.rows - 1 }), []);
});

test('the iCE40 5k chip, as its picture', { skip: !fs.existsSync(CHIP_5K) && 'no iCE40 chip database' }, () => {
  const data = pageData(CHIP_5K, []), model = new GridModel.Grid(data);
  assert.ok(model.cover.any);
  sameAsPicture(CHIP_5K, [], model, data);
});
