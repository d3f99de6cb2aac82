// The page around the canvas: the readout of the hovered or pinned tile, the
// find box, the legend with its toggles, the build's facts and the I/O cut,
// the overlap message and the keys. Everything is computed here from the
// embedded data; the page loads nothing.
'use strict';

(() => {
  const data = JSON.parse(document.getElementById('grid-data').textContent);
  const model = new GridModel(data);
  const $ = (id) => document.getElementById(id);
  const text = (el, t) => { el.textContent = t; return el; };
  const make = (tag, t, cls) => {
    const e = document.createElement(tag);
    if (t !== undefined) e.textContent = t;
    if (cls) e.className = cls;
    return e;
  };
  const pos = (x, y) => `(${x}, ${y})`;
  const typeOf = (s) => data.types[data.sites[s].type];
  // Names as the picture shows them: cut past its length, whole in a tooltip.
  const labelOf = (t) => (t.name === '' ? '""' : t.label || t.name);
  const nameOf = (s) => labelOf(typeOf(s));
  const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); // 1,234,567
  const counted = (n, noun) => `${grouped(n)} ${noun}${n === 1 ? '' : 's'}`;
  document.title = `${data.architecture}: ${model.columns} x ${model.rows} tiles`;

  // -- colours and the legend's toggles
  const shown = data.types.map(() => true);
  const byCount = data.types.map((t, k) => k).sort((a, b) => data.types[b].tiles - data.types[a].tiles);
  const typeRank = new Array(data.types.length);
  byCount.forEach((k, i) => { typeRank[k] = i + 1; }); // the rarest ranks highest
  const applyShown = () => {
    const colours = [ink.empty], ranks = [0];
    data.sites.forEach((s) => {
      colours.push(shown[s.type] ? data.types[s.type].colour : ink.empty);
      ranks.push(shown[s.type] ? typeRank[s.type] : 0);
    });
    view.setVisible(colours, ranks);
  };

  // -- the readout
  let pinned = null;
  const ranges = (table, line) => table.coordinatesOf(line).map(([a, b]) => (a === b ? `${a}` : `${a}\u2013${b}`));
  const describeLine = (table, line, axis) => {
    const r = ranges(table, line);
    if (!r.length) return 'none';
    const many = r.length > 4 ? `${r[0]} \u2026 ${r[r.length - 1]} (${r.length} pieces)` : r.join(', ');
    const span = table.coordinatesOf(line);
    const n = span.reduce((t, [a, b]) => t + b - a + 1, 0);
    if (n === 1) return many;
    const merged = data.flags.mergeFirstColumns && span[0][0] <= 1;
    const why = axis === 'x' ? (merged ? 'x 1 merged into the column of x 0' : `${n} columns`)
      : data.flags.bandRows ? `${n} rows, banded within 42 of y ${span[0][0]}` : `${n} rows`;
    return `${many} (${why})`;
  };
  const showTile = (tile, how) => {
    const box = $('readout');
    box.dataset.tile = tile ? `${tile[0]},${tile[1]}` : '';
    text($('ro-state'), how);
    if (!tile) {
      for (const id of ['ro-tile', 'ro-x', 'ro-y', 'ro-site', 'ro-loc', 'ro-note']) text($(id), '');
      return;
    }
    const [tx, ty] = tile, s = model.siteAt(tx, ty), rec = model.recordedAt(tx, ty);
    text($('ro-tile'), `column ${tx}, row ${ty}`);
    text($('ro-x'), describeLine(model.x, tx, 'x'));
    text($('ro-y'), describeLine(model.y, ty, 'y'));
    text($('ro-site'), s < 0 ? 'empty' : nameOf(s) + (shown[data.sites[s].type] ? '' : ' (hidden in the legend)'));
    text($('ro-loc'), rec ? pos(rec.x, rec.y) : 'none');
    const notes = [];
    const o = data.overlap;
    if (o && o.tile[0] === tx && o.tile[1] === ty)
      notes.push(`Overlap: ${nameOf(o.site)} ${pos(...o.loc)} came to this tile, which holds ` +
                 `${nameOf(o.holder)} ${pos(...o.held)}; the build stopped there.`);
    data.lookups.forEach((l, i) => {
      if (lookups[i][0] === tx && lookups[i][1] === ty) notes.push(`Lookup ${i + 1}: ${pos(...l)}.`);
    });
    text($('ro-note'), notes.join(' '));
  };
  const hooks = {
    hover: (tile) => { if (!pinned) showTile(tile, tile ? 'under the pointer' : 'hover a tile; click pins it'); },
    click: (tile) => {
      pinned = tile && !(pinned && pinned[0] === tile[0] && pinned[1] === tile[1]) ? tile : null;
      view.marks.pinned = pinned;
      showTile(pinned || view.marks.hover, pinned ? 'pinned (click it again, or Esc)' : 'under the pointer');
      view.redraw();
    },
    siteColour: (s) => typeOf(s).colour,
    drawn: (level) => {
      const s = view.s / view.dpr;
      text($('status'), s >= 1 ? `1 tile = ${s.toFixed(s < 10 ? 1 : 0)} px`
        : `1 px = ${(1 / s).toFixed(1)} tiles; a pixel shows the rarest site type of its tiles, in blocks of ` +
          `${2 ** level} x ${2 ** level}`);
    },
  };
  const pin = (tile, how) => { pinned = tile; view.marks.pinned = tile; showTile(tile, how); };

  const view = new GridView($('grid'), model, hooks);
  const lookups = [];
  for (let i = 0; i < data.lookups.length; i += 2) lookups.push(model.lookup(data.lookups[i], data.lookups[i + 1]));
  data.lookups = lookups.map((t, i) => [data.lookups[2 * i], data.lookups[2 * i + 1]]);
  view.marks.lookups = lookups;

  // -- find: "x,y" is an architecture location, "t tx,ty" a tile
  const int32 = (t) => {
    const n = Number(t);
    return Number.isInteger(n) && n >= -2147483648 && n <= 2147483647 ? n : null;
  };
  const find = (query) => {
    const out = $('find-result'), q = query.trim();
    out.className = '';
    delete out.dataset.tile;
    view.marks.found = null;
    view.marks.foundLine = null;
    const tileQuery = /^t\s*(-?\d+)\s*[,\s]\s*(-?\d+)$/i.exec(q);
    const locQuery = /^\(?\s*(-?\d+)\s*[,\s]\s*(-?\d+)\s*\)?$/.exec(q);
    const m = tileQuery || locQuery;
    const a = m && int32(m[1]), b = m && int32(m[2]);
    if (!m || a === null || b === null) {
      pin(null, 'hover a tile; click pins it');
      out.className = 'bad';
      view.redraw();
      return text(out, 'Type x,y (an architecture location) or t tx,ty (a tile), each a signed 32-bit integer.');
    }
    // The address as one would type it: #x,y or #t tx,ty, nothing escaped.
    try { history.replaceState(null, '', `#${tileQuery ? 't' : ''}${a},${b}`); } catch (e) { /* no history */ }
    if (tileQuery) {
      if (!model.hasTile(a, b)) {
        pin(null, 'hover a tile; click pins it');
        view.redraw();
        return text(out, `No tile ${pos(a, b)}: the grid has tile columns 0..${model.maxTileX} ` +
                         `and rows 0..${model.maxTileY}.`);
      }
      view.marks.found = [a, b];
      view.centreOn(a, b, 16);
      pin([a, b], `found: tile ${pos(a, b)}`);
      const s = model.siteAt(a, b);
      return text(out, `Tile ${pos(a, b)}: ${s < 0 ? 'empty' : nameOf(s)}.`);
    }
    const [tx, ty] = model.lookup(a, b);
    out.dataset.tile = `${tx},${ty}`;
    const head = `${pos(a, b)} \u2192 ${pos(tx, ty)}`;
    if (tx >= 0 && ty >= 0) {
      view.marks.found = [tx, ty];
      view.centreOn(tx, ty, 16);
      pin([tx, ty], `found: ${pos(a, b)}`);
      const rec = model.recordedAt(tx, ty);
      const what = !rec ? 'an empty tile' : rec.x === a && rec.y === b ? `${nameOf(rec.site)}, recorded here`
        : `a tile that records ${nameOf(rec.site)} ${pos(rec.x, rec.y)}`;
      return text(out, `${head}: ${what}.`);
    }
    pin(null, 'hover a tile; click pins it'); // nothing found: the previous tile is not the answer
    if (tx < 0 && ty < 0) {
      view.redraw();
      const box = `outside the box x ${model.minX}..${model.maxX}, y ${model.minY}..${model.maxY}`;
      return text(out, `${head}: ${model.held ? box : 'the grid holds no location'}.`);
    }
    // One line found: the lookup gives -1 for the coordinate without one.
    view.marks.foundLine = tx >= 0 ? ['x', tx] : ['y', ty];
    view.centreOn(tx >= 0 ? tx : null, ty >= 0 ? ty : null, 0);
    const none = tx < 0 ? `x ${a} has no tile column` : `y ${b} has no tile row`;
    return text(out, `${head}: ${none}; the ${tx < 0 ? 'row' : 'column'} is shaded.`);
  };
  $('find-form').addEventListener('submit', (e) => { e.preventDefault(); find($('find').value); });
  $('find').addEventListener('keydown', (e) => { if (e.key === 'Escape') e.target.blur(); }); // back to the keys

  // -- the side panel
  const legend = () => {
    const list = $('legend-list');
    data.types.forEach((t, k) => {
      const row = make('label', undefined, 'entry');
      const box = make('input');
      box.type = 'checkbox';
      box.checked = true;
      box.dataset.type = String(k);
      box.addEventListener('change', () => {
        shown[k] = box.checked;
        applyShown();
        if (pinned) showTile(pinned, $('ro-state').textContent);
      });
      const swatch = make('span', undefined, 'swatch');
      swatch.style.background = t.colour;
      const name = make('span', labelOf(t), 'name');
      if (t.label) name.title = t.name;
      row.append(box, swatch, name, make('span', counted(t.tiles, 'tile'), 'count'));
      list.append(row);
    });
    const o = data.overlap;
    if (o) { // as the clashing tile is drawn: the holder, the newcomer in its corner
      const mark = $('legend-overlap');
      mark.hidden = false;
      mark.querySelector('.swatch').style.background =
        `linear-gradient(to bottom right, ${typeOf(o.holder).colour} 50%, ${typeOf(o.site).colour} 50%)`;
      text(mark.querySelector('.name'), `overlap: ${nameOf(o.site)} (corner) on ${nameOf(o.holder)}`);
    }
    $('legend-lookup').hidden = data.lookups.length === 0;
    $('legend-all').addEventListener('click', () => {
      const all = !shown.every(Boolean);
      shown.fill(all);
      list.querySelectorAll('input').forEach((b) => { b.checked = all; });
      applyShown();
    });
  };
  const facts = () => {
    const rows = [
      ['architecture', data.architecture],
      ['flags', data.flags.text],
      ['outcome', data.overlap ? `overlap, after ${counted(data.overlap.before, 'location')} recorded` : 'complete'],
      ['bounds', model.held ? `x ${model.minX}..${model.maxX}, y ${model.minY}..${model.maxY}` : 'none'],
      ['tiles', `${model.columns} x ${model.rows} = ${counted(model.columns * model.rows, 'cell')}`],
      ['occupied', counted(data.types.reduce((n, t) => n + t.tiles, 0), 'tile')],
      ['highest core row', data.maxCoreTileY === null ? 'none' : String(data.maxCoreTileY)],
      ['highest memoryDmux row', data.maxMemoryDmuxTileY === null ? 'none' : String(data.maxMemoryDmuxTileY)],
    ];
    for (const [k, v] of rows) $('facts').append(make('dt', k), make('dd', v));
    const body = $('cut-rows');
    let taken = 0;
    data.sites.forEach((s, i) => {
      const tr = make('tr', undefined, s.before !== s.after ? 'changed' : '');
      tr.append(make('td', nameOf(i)), ...[s.before, s.after, s.tiles].map((n) => make('td', grouped(n))));
      body.append(tr);
      taken += s.before - s.after;
    });
    const mux = data.flags.bandRows ? ', and "GlobalMUX" with banded rows' : '';
    text($('cut-note'), taken === 0 ? 'The cut took no location out.'
      : `The cut and the build took ${counted(taken, 'location')} out (the I/O cut from "RegularIO"${mux}).`);
    if (data.lookups.length) {
      const list = $('lookup-list');
      data.lookups.forEach(([x, y], i) => {
        const b = make('button', `${i + 1}: ${pos(x, y)} \u2192 ${pos(...lookups[i])}`, 'link');
        b.addEventListener('click', () => { $('find').value = `${x},${y}`; find(`${x},${y}`); });
        const item = make('li');
        item.append(b);
        list.append(item);
      });
    } else $('lookups').hidden = true;
    const d = data.diagnostics, at = d.indexOf('Internal Error: overlapping tiles');
    if (data.overlap) {
      const o = data.overlap;
      $('alarm').hidden = false;
      text($('alarm-message'), (at >= 0 ? d.slice(at) : d).replace(/\n$/, ''));
      text($('alarm-clash'), `Overlap at tile ${pos(...o.tile)}: ${nameOf(o.site)} ${pos(...o.loc)} on ` +
        `${nameOf(o.holder)} ${pos(...o.held)}, ringed in red; ` +
        `the build stopped there, after ${counted(o.before, 'location')}: the later ones are not drawn.`);
    } else if (d) {
      $('messages').hidden = false;
      text($('messages-text'), d);
    }
  };

  // -- keys, for those without a wheel: + - zoom, arrows pan, 0 fits, Esc releases, / finds
  document.addEventListener('keydown', (e) => {
    if ((e.target instanceof HTMLInputElement && e.target.type === 'text') || e.ctrlKey || e.metaKey || e.altKey) return;
    const step = (e.shiftKey ? 0.5 : 0.125) * Math.min(view.plot.w, view.plot.h);
    const act = { '+': () => view.zoomCentre(1.5), '=': () => view.zoomCentre(1.5), '-': () => view.zoomCentre(1 / 1.5),
      '_': () => view.zoomCentre(1 / 1.5), ArrowLeft: () => view.pan(step, 0), ArrowRight: () => view.pan(-step, 0),
      ArrowUp: () => view.pan(0, step), ArrowDown: () => view.pan(0, -step), 0: () => view.fit(), f: () => view.fit(),
      Escape: () => {
        pin(null, 'hover a tile; click pins it');
        view.marks.found = view.marks.foundLine = null;
        view.redraw();
      },
      '/': () => $('find').focus() }[e.key];
    if (act) { e.preventDefault(); act(); }
  });
  $('fit').addEventListener('click', () => view.fit());
  $('zoom-in').addEventListener('click', () => view.zoomCentre(1.5));
  $('zoom-out').addEventListener('click', () => view.zoomCentre(1 / 1.5));
  window.addEventListener('resize', () => { view.layout(); view.redraw(); });

  // -- opening: the overlap, or a find in the address (#x,y), or the whole grid
  $('title').textContent = `${data.architecture}: ${model.columns} x ${model.rows} tiles, flags: ${data.flags.text}`;
  legend();
  facts();
  view.layout();
  view.fit();
  applyShown();
  showTile(null, 'hover a tile; click pins it');
  const o = data.overlap;
  if (o) { // the whole grid where its tiles are large enough to see, else the clash close up
    if (view.s < 12 * view.dpr) view.centreOn(o.tile[0], o.tile[1], 24);
    pin(o.tile.slice(), 'pinned: the clashing tile');
  } else if (location.hash.length > 1) {
    let asked = null;
    try { asked = decodeURIComponent(location.hash.slice(1)); } catch (e) { /* a malformed address: ignored */ }
    if (asked !== null) {
      $('find').value = asked;
      find(asked);
    }
  }
  if (view.pending) { cancelAnimationFrame(view.pending); view.pending = 0; }
  view.draw();
  // The grid is on screen once the frame after this drawing has been shown:
  // a task queued from that frame's callback runs after its paint.
  window.vorkelPage = { drawnMs: performance.now(), model, screenOf: (tx, ty) => view.screenOf(tx, ty),
                        labels: () => view.labels };
  requestAnimationFrame(() => setTimeout(() => {
    window.vorkelPage.firstPaintMs = performance.now();
    document.documentElement.dataset.firstPaintMs = window.vorkelPage.firstPaintMs.toFixed(1);
  }, 0));
})();
