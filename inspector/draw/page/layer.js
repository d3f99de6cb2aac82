// Layer: what a later stage lays over the page (the comparison's marks):
// groups of tiles, each of a kind (its colour and legend text) and with a
// note that the readout gives for the group's tiles; the grid under it is
// drawn pale where the layer asks. Tiles come as stepped arrays in tile
// coordinates and are expanded once into a map from tile to its groups.
const Layer = (() => {
'use strict';

const key = (tx, ty) => tx * 4294967296 + ty;

class Layer {
  constructor(data) {
    this.data = data.layer;
    this.at = new Map();
    this.tiles = []; // [tx, ty, group] for drawing
    this.data.groups.forEach((g, gi) => {
      const t = g.tiles;
      for (let i = 0; i < t.length; i += 6) {
        const [x0, y0, sx, sy, nx, ny] = t.slice(i, i + 6);
        for (let a = 0; a < nx; ++a)
          for (let b = 0; b < ny; ++b) {
            const tx = x0 + a * Math.max(sx, 1), ty = y0 + b * Math.max(sy, 1), k = key(tx, ty);
            if (!this.at.has(k)) this.at.set(k, []);
            this.at.get(k).push(gi);
            this.tiles.push([tx, ty, gi]);
          }
      }
    });
  }

  // The notes of a tile's groups, for the readout; on an occupied tile no
  // group holds, the layer's note for it, with the tile's site type (its
  // name as the page shows it).
  notesAt(tx, ty, siteName) {
    const held = this.at.get(key(tx, ty));
    if (held) return held.map((g) => this.data.groups[g].note);
    return siteName && this.data.unmarked ? [this.data.unmarked.replace('{site}', siteName)] : [];
  }

  kindAt(tx, ty) {
    const g = this.at.get(key(tx, ty));
    return g ? this.data.groups[g[0]].kind : -1;
  }

  // Over the drawn tiles: the plot pale, then each marked tile in full
  // colour ringed in its kind's colour, or, where tiles are small, filled
  // with the kind's colour.
  draw(view) {
    const ctx = view.ctx, P = view.plot, v = view.visible(), dpr = view.dpr;
    if (this.data.pale) {
      ctx.fillStyle = 'rgba(255, 255, 255, 0.72)';
      ctx.fillRect(P.l, P.t, P.w, P.h);
    }
    const kinds = this.data.kinds, groups = this.data.groups;
    for (const [tx, ty, g] of this.tiles) {
      if (tx < v.x0 || tx > v.x1 || ty < v.y0 || ty > v.y1) continue;
      const [x, y, w] = view.tileRect(tx, ty), colour = kinds[groups[g].kind].colour;
      if (w < 6 * dpr) {
        ctx.fillStyle = colour;
        ctx.fillRect(x, y, Math.max(w, 1), Math.max(w, 1));
        continue;
      }
      const site = view.model.siteAt(tx, ty);
      ctx.fillStyle = site >= 0 ? view.hooks.siteColour(site) : view.ink.empty;
      ctx.fillRect(x, y, w, w);
      const lw = Math.min(3 * dpr, w / 5);
      ctx.strokeStyle = colour;
      ctx.lineWidth = lw;
      ctx.strokeRect(x + lw / 2, y + lw / 2, w - lw, w - lw);
    }
  }

  // Its own legend, after the site types'.
  writeLegend(after) {
    const section = document.createElement('section');
    section.id = 'layer-legend';
    const h = document.createElement('h2');
    h.textContent = this.data.title;
    section.appendChild(h);
    for (const line of this.data.lines) {
      const p = document.createElement('p');
      p.textContent = line;
      section.appendChild(p);
    }
    this.data.kinds.forEach((k) => {
      const e = document.createElement('div'), sw = document.createElement('span'), n = document.createElement('span');
      e.className = 'entry';
      sw.className = 'swatch';
      sw.style.background = k.colour;
      n.className = 'name';
      n.textContent = k.text;
      e.append(sw, n);
      section.appendChild(e);
    });
    after.after(section);
  }
}

return { Layer };
})();
