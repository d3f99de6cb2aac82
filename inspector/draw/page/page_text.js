// PageText: the words the page says in more than one place, and how it
// writes numbers, positions, coordinate ranges, block sizes, names and
// elements.
const PageText = (() => {
'use strict';

const words = {
  idle: 'hover a tile; click pins it',
  hovered: 'under the pointer',
  pinned: 'pinned (click it again, or Esc)',
  empty: 'empty',
  none: 'none',
  arrow: '\u2192',
};

const $ = (id) => document.getElementById(id);
const text = (el, t) => { el.textContent = t; return el; };
const make = (tag, t, cls) => {
  const e = document.createElement(tag);
  if (t !== undefined) e.textContent = t;
  if (cls) e.className = cls;
  return e;
};

const pos = (x, y) => `(${x}, ${y})`;
const range = (from, to) => (from === to ? `${from}` : `${from}\u2013${to}`); // 56-98
const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); // 1,234,567
const counted = (n, noun) => `${grouped(n)} ${noun}${n === 1 ? '' : 's'}`;
const size = ([w, h]) => `${w} x ${h}`; // a block's, 1 x 2

// Names as the picture shows them: cut past its length (whole in a
// tooltip), the empty name in the tool's words for it.
class Names {
  constructor(data) { this.data = data; }
  typeOf(s) { return this.data.types[this.data.sites[s].type]; }
  label(t) { return t.name === '' ? this.data.rules.emptyName : t.label || t.name; }
  ofSite(s) { return this.label(this.typeOf(s)); }
}

return { words, $, text, make, pos, range, grouped, counted, size, Names };
})();
