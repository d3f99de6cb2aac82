// The page's model (tools/vorkel-grid/html/grid_model.js) in Node, without
// a browser: for each fixture and set of flags, the grid it decodes from the
// page's data against the tool's own report (--json --tiles): the size, each
// table line by line, the library's lookup over a table of locations, every
// tile's site type and recorded location, and the coarser levels of blocks.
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
  `${fs.readFileSync(path.join(source, 'tools/vorkel-grid/html/grid_model.js'), 'utf8')}\nreturn GridModel;`)();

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
};
for (const [file, { sites }] of Object.entries(written))
  fs.writeFileSync(path.join(work, file), JSON.stringify({ sites }));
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

for (const file of fixtures) for (const flags of FLAGS) {
  const arch = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (flags.includes((written[path.basename(file)] || {}).without)) continue;
  test(`${path.basename(file)} ${flags.join(' ')}`, () => {
    const asked = locations(JSON.parse(run([file, ...flags, '--json'])), arch);
    const lookups = asked.map(([x, y]) => `--lookup=${x},${y}`);
    const report = JSON.parse(run([file, ...flags, '--json', '--tiles', ...lookups]));
    const page = path.join(work, 'page.html');
    run([file, ...flags, '--html', page, '-q', '-o', os.devnull, ...lookups]);
    const html = fs.readFileSync(page, 'utf8');
    const data = JSON.parse(/<script id="grid-data" type="application\/json">([^<]*)<\/script>/.exec(html)[1]);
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

    // Each block of each level holds the highest-ranked value of its tiles.
    const rank = Uint32Array.from({ length: data.sites.length + 1 }, (_, v) => (v * 7) % (data.sites.length + 2));
    const levels = new GridModel.BlockLevels(model, rank);
    for (let L = 1, side = 2; side / 2 < Math.max(model.columns, model.rows); ++L, side *= 2) {
      const level = levels.level(L);
      for (let bx = 0; bx < level.columns; ++bx) for (let by = 0; by < level.rows; ++by) {
        let best = null;
        for (let tx = bx * side; tx < Math.min((bx + 1) * side, model.columns); ++tx)
          for (let ty = by * side; ty < Math.min((by + 1) * side, model.rows); ++ty) {
            const v = model.siteAt(tx, ty) + 1;
            if (best === null || rank[v] > rank[best]) best = v;
          }
        assert.equal(rank[level.at(bx, by)], rank[best], `level ${L}, block (${bx}, ${by})`);
      }
    }
  });
}
