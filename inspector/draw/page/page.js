// The page's opening: decodes the embedded data (the page loads nothing),
// makes the model, the view and the panels around it, and opens on the
// overlap, on a find in the address, or on the whole grid.
(() => {
'use strict';
const { $, text, Names } = PageText;

const data = JSON.parse($('grid-data').textContent);
const model = new GridModel.Grid(data);
const names = new Names(data);

// The colours that mean something come with the data, as the picture has
// them; the page's own (lines, frames, text, the pinned tile) with its style.
const root = document.documentElement;
for (const [k, v] of Object.entries(data.colours)) root.style.setProperty(`--ink-${k}`, v);
const style = getComputedStyle(root), ink = {};
for (const k of ['empty', 'outside', 'alarm', 'lookup', 'block', 'line', 'frame', 'text', 'pinned'])
  ink[k] = style.getPropertyValue(`--ink-${k}`).trim();
ink.found = ink.lookup;

const page = { data, model, names, colours: ink };
const view = new GridView.View($('grid'), model, ink, {
  hover: (tile) => page.readout.hover(tile),
  click: (tile) => page.readout.click(tile),
  siteColour: (s) => names.typeOf(s).colour,
  siteName: (s) => names.ofSite(s),
  drawn: () => {
    const s = view.scale;
    text($('status'), s >= 1 ? `1 tile = ${s.toFixed(s < 10 ? 1 : 0)} px`
      : `1 px = ${(1 / s).toFixed(1)} tiles; a pixel shows the site type covering most of its tiles, ` +
        'one on whole tile columns or rows as a line');
  },
});
page.view = view;
page.layer = data.layer ? new Layer.Layer(data) : null;
view.layer = page.layer;
page.readout = new Readout.Readout(page);
page.legend = new SidePanel.Legend(page);
page.find = new Find.Find(page);
SidePanel.write(page);
if (page.layer) page.layer.writeLegend($('legend'));
Keys.install(page);
view.mark({ lookups: model.lookups.map((l) => l.tile) });
window.addEventListener('resize', () => view.resized());
// A frame's size may change with no resize of its window seen yet.
if (window.ResizeObserver) new ResizeObserver(() => view.resized()).observe($('grid'));

document.title = `${data.architecture}: ${model.columns} x ${model.rows} tiles`;
text($('title'), `${document.title}, flags: ${data.flags.text}`);
view.layout();
view.fit();
page.legend.apply();
page.readout.release();
const o = data.overlap;
if (o) { // the whole grid where its tiles are large enough to see, else the clash close up
  if (view.scale < 12) view.centreOn(o.tile[0], o.tile[1], 24);
  page.readout.pin(o.tile.slice(), 'pinned: the clashing tile');
} else if (location.hash.length > 1) {
  let asked = null;
  try { asked = decodeURIComponent(location.hash.slice(1)); } catch (e) { /* a malformed address: ignored */ }
  if (asked !== null) page.find.type(asked);
}
view.drawNow();
// The grid is on screen once the frame after this drawing has been shown:
// a task queued from that frame's callback runs after its paint.
window.vorkelPage = { drawnMs: performance.now(), model, screenOf: (tx, ty) => view.screenOf(tx, ty),
                      labels: () => view.labels };
requestAnimationFrame(() => setTimeout(() => {
  window.vorkelPage.firstPaintMs = performance.now();
  root.dataset.firstPaintMs = window.vorkelPage.firstPaintMs.toFixed(1);
}, 0));
})();
