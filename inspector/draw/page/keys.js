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
  // Each action takes the pan share of the key press.
  const actions = new Map([
    ['+', zoomIn], ['=', zoomIn], ['-', zoomOut], ['_', zoomOut], ['0', fit], ['f', fit],
    ['ArrowLeft', (share) => view.panShare(share, 0)], ['ArrowRight', (share) => view.panShare(-share, 0)],
    ['ArrowUp', (share) => view.panShare(0, share)], ['ArrowDown', (share) => view.panShare(0, -share)],
    ['Escape', () => { page.readout.release(); view.mark({ found: null, foundLine: null }); }],
    ['/', () => page.find.focus()],
  ]);
  document.addEventListener('keydown', (e) => {
    const typing = e.target instanceof HTMLInputElement && e.target.type === 'text'; // Find's box has the keys
    if (typing || e.ctrlKey || e.metaKey || e.altKey) return;
    const act = actions.get(e.key);
    if (!act) return;
    e.preventDefault();
    act(e.shiftKey ? FAR_PAN : PAN);
  });
  document.getElementById('fit').addEventListener('click', fit);
  document.getElementById('zoom-in').addEventListener('click', zoomIn);
  document.getElementById('zoom-out').addEventListener('click', zoomOut);
}

return { install };
})();
