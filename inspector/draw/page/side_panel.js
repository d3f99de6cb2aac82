// SidePanel: the legend with its toggles (which site types the view shows,
// and in which rank zoomed out), the build's facts, the I/O cut's table, the
// lookups, and the overlap's alarm or the library's messages.
const SidePanel = (() => {
'use strict';
const { words, $, text, make, pos, grouped, counted } = PageText;

class Legend {
  // page: data, view, names, colours, readout.
  constructor(page) {
    const { data } = page;
    this.page = page;
    this.shown = data.types.map(() => true);
    // The rarest site type ranks highest; empty tiles and hidden types 0.
    const byCount = data.types.map((t, k) => k).sort((a, b) => data.types[b].tiles - data.types[a].tiles);
    this.rank = new Array(data.types.length);
    byCount.forEach((k, i) => { this.rank[k] = i + 1; });
    this.list();
  }

  isShown(type) { return this.shown[type]; }

  // Colours and ranks per tile value (site index + 1), to the view.
  apply() {
    const { data, view, colours } = this.page;
    const tileColours = [colours.empty], ranks = [0];
    for (const s of data.sites) {
      tileColours.push(this.shown[s.type] ? data.types[s.type].colour : colours.empty);
      ranks.push(this.shown[s.type] ? this.rank[s.type] : 0);
    }
    view.setVisible(tileColours, ranks);
  }

  list() {
    const { data, names } = this.page, list = $('legend-list');
    data.types.forEach((t, k) => {
      const row = make('label', undefined, 'entry');
      const box = make('input');
      box.type = 'checkbox';
      box.checked = true;
      box.dataset.type = String(k);
      box.addEventListener('change', () => {
        this.shown[k] = box.checked;
        this.apply();
        this.page.readout.refresh();
      });
      const swatch = make('span', undefined, 'swatch');
      swatch.style.background = t.colour;
      const name = make('span', names.label(t), 'name');
      if (t.label) name.title = t.name;
      row.append(box, swatch, name, make('span', counted(t.tiles, 'tile'), 'count'));
      list.append(row);
    });
    const o = data.overlap;
    if (o) { // as the clashing tile is drawn: the holder, the newcomer in its corner
      const mark = $('legend-overlap');
      mark.hidden = false;
      mark.querySelector('.swatch').style.background = `linear-gradient(to bottom right, ` +
        `${names.typeOf(o.holder).colour} 50%, ${names.typeOf(o.site).colour} 50%)`;
      text(mark.querySelector('.name'), `overlap: ${names.ofSite(o.site)} (corner) on ${names.ofSite(o.holder)}`);
    }
    $('legend-lookup').hidden = data.lookups.length === 0;
    // As on the picture: once some site type whose blocks cover several cells has a location.
    $('legend-block').hidden = !data.sites.some((s) => s.locs.length > 0 && (s.block[0] > 1 || s.block[1] > 1));
    $('legend-all').addEventListener('click', () => {
      const all = !this.shown.every(Boolean);
      this.shown.fill(all);
      list.querySelectorAll('input').forEach((b) => { b.checked = all; });
      this.apply();
    });
  }
}

// The sections below the legend, written once.
function facts(page) {
  const { data, model, names } = page, known = data.names;
  const row = (top) => (top === null ? words.none : String(top));
  const rows = [
    ['architecture', data.architecture],
    ['flags', data.flags.text],
    ['outcome', data.overlap ? `overlap, after ${counted(data.overlap.before, 'location')} recorded` : 'complete'],
    ['bounds', model.held ? `x ${model.minX}..${model.maxX}, y ${model.minY}..${model.maxY}` : words.none],
    ['tiles', `${model.columns} x ${model.rows} = ${counted(model.columns * model.rows, 'cell')}`],
    ['occupied', counted(data.types.reduce((n, t) => n + t.tiles, 0), 'tile')],
    [`highest ${known.core} row`, row(data.maxCoreTileY)],
    [`highest ${known.memoryDmux} row`, row(data.maxMemoryDmuxTileY)],
  ];
  for (const [k, v] of rows) $('facts').append(make('dt', k), make('dd', v));
  const body = $('cut-rows');
  let taken = 0;
  data.sites.forEach((s, i) => {
    const tr = make('tr', undefined, s.before !== s.after ? 'changed' : '');
    tr.append(make('td', names.ofSite(i)), ...[s.before, s.after, s.tiles].map((n) => make('td', grouped(n))));
    body.append(tr);
    taken += s.before - s.after;
  });
  const mux = data.flags.bandRows ? `, and "${known.globalMUX}" with banded rows` : '';
  text($('cut-note'), taken === 0 ? 'The cut took no location out.'
    : `The cut and the build took ${counted(taken, 'location')} out (the I/O cut from "${known.regularIO}"${mux}).`);
}

// Each lookup a button that finds it again.
function lookups(page) {
  if (!page.model.lookups.length) {
    $('lookups').hidden = true;
    return;
  }
  const list = $('lookup-list');
  page.model.lookups.forEach(({ loc, tile }, i) => {
    const b = make('button', `${i + 1}: ${pos(...loc)} ${words.arrow} ${pos(...tile)}`, 'link');
    b.addEventListener('click', () => page.find.type(`${loc[0]},${loc[1]}`));
    const item = make('li');
    item.append(b);
    list.append(item);
  });
}

// The overlap's alarm over the grid, or else the library's messages, if any.
function messages(page) {
  const { data } = page, d = data.diagnostics, o = data.overlap;
  if (o) {
    $('alarm').hidden = false;
    text($('alarm-message'), data.overlapMessage.replace(/\n$/, ''));
    text($('alarm-clash'), `Overlap: ${data.overlapText}; ringed in red; ` +
      `the build stopped there, after ${counted(o.before, 'location')}: the later ones are not drawn.`);
  } else if (d) {
    $('messages').hidden = false;
    text($('messages-text'), d);
  }
}

// page: data, model, view, names, colours, readout, find.
function write(page) {
  facts(page);
  lookups(page);
  messages(page);
}

return { Legend, write };
})();
