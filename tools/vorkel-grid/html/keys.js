// Keys: moving about without a wheel (+ and - zoom, arrows pan, 0 fits, Esc
// releases, / goes to Find) and the header's zoom buttons.
const Keys = (() => {
'use strict';

const ZOOM = 1.5; // one step of a key, a button
const PAN = 0.125, FAR_PAN = 0.5; // of the plot's smaller side, Shift for the farther

// page: view, readout, find.
function install(page) {
  const { view } = page;
  const zoomIn = () => view.zoomCentre(ZOOM), zoomOut = () => view.zoomCentre(1 / ZOOM), fit = () => view.fit();
  // Each action takes the pan step of the key press.
  const actions = new Map([
    ['+', zoomIn], ['=', zoomIn], ['-', zoomOut], ['_', zoomOut], ['0', fit], ['f', fit],
    ['ArrowLeft', (step) => view.pan(step, 0)], ['ArrowRight', (step) => view.pan(-step, 0)],
    ['ArrowUp', (step) => view.pan(0, step)], ['ArrowDown', (step) => view.pan(0, -step)],
    ['Escape', () => { page.readout.release(); view.mark({ found: null, foundLine: null }); }],
    ['/', () => page.find.focus()],
  ]);
  document.addEventListener('keydown', (e) => {
    if ((e.target instanceof HTMLInputElement && e.target.type === 'text') || e.ctrlKey || e.metaKey || e.altKey) return;
    const act = actions.get(e.key);
    if (!act) return;
    e.preventDefault();
    act((e.shiftKey ? FAR_PAN : PAN) * Math.min(view.plot.w, view.plot.h));
  });
  document.getElementById('fit').addEventListener('click', fit);
  document.getElementById('zoom-in').addEventListener('click', zoomIn);
  document.getElementById('zoom-out').addEventListener('click', zoomOut);
}

return { install };
})();
