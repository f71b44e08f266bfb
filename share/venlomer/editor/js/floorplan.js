// The device drawn as SVG: tiles in their site colours, pins in their bank colours and
// each edge's bank named in text, the top edge (bank 0) at the top. Zoom with the wheel,
// pan by dragging the background, fit() shows it whole. Pins are buttons: one holds the
// Tab stop, the arrows walk them in the order people count pins, Enter selects.
import { svg } from './dom.js';

const natural = new Intl.Collator(undefined, { numeric: true }).compare;
const CELL = 16;

export class Floorplan {
  constructor(root, tip, device, actions) {
    this.root = root;
    this.tip = tip;
    this.device = device;
    this.actions = actions;
    this.pins = new Map();
    this.labels = new Map();
    const width = device.width * CELL;
    const height = device.height * CELL;
    // Room outside the grid for the port names, which point outward from their edge, and
    // beyond them the banks' names.
    const margin = 6 * CELL;
    this.whole = { x: -margin, y: -margin, w: width + 2 * margin, h: height + 2 * margin };
    this.view = { ...this.whole };
    this.applyView();
    const place = (x, y) => [x * CELL, (device.height - 1 - y) * CELL];
    const tiles = svg('g', { class: 'tiles' });
    for (const tile of device.tiles) {
      const [px, py] = place(tile.x, tile.y);
      const rect = svg('rect', { x: px + 0.5, y: py + 0.5, width: CELL - 1, height: CELL - 1, fill: tile.color });
      rect.append(svg('title'));
      rect.firstChild.textContent = `${tile.name} (${tile.site})`;
      tiles.append(rect);
    }
    root.append(tiles);
    const pins = svg('g', { class: 'pins' });
    const labels = svg('g', { class: 'labels' });
    for (const pin of device.pins) {
      const [px, py] = place(pin.x, pin.y);
      const offset = (pin.block === 0 ? -0.22 : 0.22) * CELL;
      const edge = pin.y === device.height - 1 ? 'top' : pin.y === 0 ? 'bottom'
        : pin.x === 0 ? 'left' : 'right';
      const horizontal = edge === 'top' || edge === 'bottom';
      const cx = px + CELL / 2 + (horizontal ? offset : 0);
      const cy = py + CELL / 2 + (horizontal ? 0 : offset);
      const circle = svg('circle', { cx, cy, r: 3, fill: pin.color, class: 'pin', tabindex: -1, role: 'button' });
      circle.dataset.id = pin.id;
      circle.dataset.name = pin.name;
      circle.dataset.bank = pin.bank;
      pins.append(circle);
      this.pins.set(pin.name, { pin, circle });
      // Pins sit two to a tile, 8 units apart, and a name is longer than that: side by
      // side the names of a crowded edge run into each other. Each name instead leaves
      // its pin at a right angle to the edge, outward, so neighbours stay parallel.
      const label = svg('text', { class: `label ${edge}`, 'dominant-baseline': 'central' });
      if (edge === 'top' || edge === 'bottom') {
        const ly = edge === 'top' ? py - 2 : py + CELL + 2;
        label.setAttribute('x', cx);
        label.setAttribute('y', ly);
        label.setAttribute('transform', `rotate(-90 ${cx} ${ly})`);
        label.setAttribute('text-anchor', edge === 'top' ? 'start' : 'end');
      } else {
        label.setAttribute('x', edge === 'left' ? px - 2 : px + CELL + 2);
        label.setAttribute('y', cy);
        label.setAttribute('text-anchor', edge === 'left' ? 'end' : 'start');
      }
      labels.append(label);
      this.labels.set(pin.name, label);
    }
    root.append(pins, labels, this.bankMarks());
    this.order = [...this.pins.values()].map((p) => p.circle)
      .sort((a, b) => natural(a.dataset.name, b.dataset.name));
    if (this.order.length) this.order[0].setAttribute('tabindex', 0);
    this.pinEvents(pins);
    panZoom(this, (target) => target.classList.contains('pin'));
  }

  // Each bank's name beside its edge, so that a bank is told by text as well as colour.
  bankMarks() {
    const group = svg('g', { class: 'banks' });
    const { width, height } = this.device;
    const spots = {
      top: [width * CELL / 2, -5.3 * CELL],
      bottom: [width * CELL / 2, (height + 5.3) * CELL],
      left: [-5.3 * CELL, height * CELL / 2],
      right: [(width + 5.3) * CELL, height * CELL / 2],
    };
    for (const bank of this.device.banks) {
      const spot = spots[bank.edge];
      if (!spot) continue;
      const text = svg('text', { class: 'bank', x: spot[0], y: spot[1], 'text-anchor': 'middle',
        'dominant-baseline': 'central', fill: bank.color });
      if (bank.edge === 'left' || bank.edge === 'right') {
        text.setAttribute('transform', `rotate(-90 ${spot[0]} ${spot[1]})`);
      }
      text.textContent = `bank ${bank.bank}`;
      group.append(text);
    }
    return group;
  }

  // One listener per event for every pin.
  pinEvents(group) {
    const pinOf = (event) => {
      const circle = event.target.closest?.('circle.pin');
      return circle ? this.pins.get(circle.dataset.name) : null;
    };
    group.addEventListener('click', (event) => {
      const hit = pinOf(event);
      if (hit) this.actions.select(hit.pin.id, event.shiftKey, false);
    });
    group.addEventListener('mouseover', (event) => {
      const hit = pinOf(event);
      if (hit) this.showTip(hit.pin);
    });
    group.addEventListener('mouseout', () => { this.tip.hidden = true; });
    group.addEventListener('dragover', (event) => {
      const hit = pinOf(event);
      if (!hit) return;
      event.preventDefault();
      hit.circle.classList.add('drop');
    });
    group.addEventListener('dragleave', (event) => pinOf(event)?.circle.classList.remove('drop'));
    group.addEventListener('drop', (event) => {
      const hit = pinOf(event);
      if (!hit) return;
      event.preventDefault();
      hit.circle.classList.remove('drop');
      const port = event.dataTransfer.getData('text/plain');
      if (port) this.actions.assign(port, hit.pin.name);
    });
    group.addEventListener('keydown', (event) => this.key(event, pinOf(event)));
  }

  key(event, hit) {
    if (!hit) return;
    const at = this.order.indexOf(hit.circle);
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (step) {
      const next = this.order[(at + step + this.order.length) % this.order.length];
      hit.circle.setAttribute('tabindex', -1);
      next.setAttribute('tabindex', 0);
      next.focus();
      this.showTip(this.pins.get(next.dataset.name).pin);
    } else if (event.key === 'Enter' || event.key === ' ') {
      this.actions.select(hit.pin.id, event.shiftKey, false);
    } else {
      return;
    }
    event.preventDefault();
  }

  // The whole device in view.
  fit() {
    this.view = { ...this.whole };
    this.applyView();
  }

  // Brings the named pins into view when none of them is in it: the view moves to frame
  // them all, at the present zoom or closer out when they do not fit.
  reveal(names) {
    const circles = names.map((name) => this.pins.get(name)?.circle).filter(Boolean);
    if (!circles.length) return;
    const v = this.view;
    const inView = (c) => {
      const x = Number(c.getAttribute('cx'));
      const y = Number(c.getAttribute('cy'));
      return x >= v.x && x <= v.x + v.w && y >= v.y && y <= v.y + v.h;
    };
    if (circles.some(inView)) return;
    const xs = circles.map((c) => Number(c.getAttribute('cx')));
    const ys = circles.map((c) => Number(c.getAttribute('cy')));
    const pad = 2 * CELL;
    const w = Math.max(v.w, Math.max(...xs) - Math.min(...xs) + 2 * pad);
    const h = Math.max(v.h, Math.max(...ys) - Math.min(...ys) + 2 * pad);
    const cx = (Math.max(...xs) + Math.min(...xs)) / 2;
    const cy = (Math.max(...ys) + Math.min(...ys)) / 2;
    this.view = { x: cx - w / 2, y: cy - h / 2, w, h };
    this.applyView();
  }

  showTip(pin) {
    const port = this.state?.assignments[pin.name];
    this.tip.textContent = `${pin.name} · bank ${pin.bank}${pin.gbuf ? ' · global buffer' : ''}${port ? ' · ' + port : ''}`;
    const box = this.pins.get(pin.name).circle.getBoundingClientRect();
    const frame = this.root.getBoundingClientRect();
    this.tip.style.left = `${box.right - frame.left + 6}px`;
    this.tip.style.top = `${box.top - frame.top - 4}px`;
    this.tip.hidden = false;
  }

  update(state) {
    this.state = state;
    const selected = new Set(state.selected);
    const problems = new Set(state.problemPins);
    for (const [name, { pin, circle }] of this.pins) {
      const lit = state.highlighted[name];
      const port = state.assignments[name];
      circle.setAttribute('fill', lit || pin.color);
      circle.setAttribute('r', lit || port ? 4.5 : 3);
      circle.classList.toggle('hl', Boolean(lit));
      circle.classList.toggle('sel', selected.has(pin.id));
      circle.classList.toggle('assigned', Boolean(port));
      circle.classList.toggle('problem', problems.has(name));
      circle.setAttribute('aria-pressed', String(selected.has(pin.id)));
      circle.setAttribute('aria-label', `pin ${pin.name}, bank ${pin.bank}` +
        `${pin.gbuf ? ', global buffer' : ''}${port ? `, holds ${port}` : ', free'}`);
      // The stroke of a selected pin comes from the stylesheet (--sel), so that no rule
      // there can hide it.
      this.labels.get(name).textContent = port || '';
    }
  }

  legend(box) {
    const add = (colour, text) => {
      const swatch = document.createElement('i');
      swatch.style.background = colour;
      box.append(swatch, text);
    };
    for (const [site, colour] of Object.entries(this.device.sites)) add(colour, site);
    box.append(document.createElement('br'));
    for (const bank of this.device.banks) add(bank.color, `bank ${bank.bank}`);
    add(this.device.selectedPath[0], 'match');
  }

  applyView() {
    const { x, y, w, h } = this.view;
    this.root.setAttribute('viewBox', `${x} ${y} ${w} ${h}`);
  }
}

// Wheel zooms about the pointer, a drag on the background pans: the die and the package
// views move alike. `onItem` says whether a pointer-down landed on something clickable.
export function panZoom(view, onItem) {
  const root = view.root;
  root.addEventListener('wheel', (event) => {
    event.preventDefault();
    const factor = event.deltaY > 0 ? 1.15 : 1 / 1.15;
    const frame = root.getBoundingClientRect();
    const fx = (event.clientX - frame.left) / frame.width;
    const fy = (event.clientY - frame.top) / frame.height;
    const v = view.view;
    const w = v.w * factor;
    const h = v.h * factor;
    view.view = { x: v.x + (v.w - w) * fx, y: v.y + (v.h - h) * fy, w, h };
    view.applyView();
  }, { passive: false });
  let drag = null;
  root.addEventListener('pointerdown', (event) => {
    if (onItem(event.target)) return;
    drag = { x: event.clientX, y: event.clientY, view: { ...view.view } };
    root.classList.add('panning');
  });
  window.addEventListener('pointermove', (event) => {
    if (!drag) return;
    const frame = root.getBoundingClientRect();
    const scale = Math.max(drag.view.w / frame.width, drag.view.h / frame.height);
    view.view = { ...drag.view, x: drag.view.x - (event.clientX - drag.x) * scale,
                  y: drag.view.y - (event.clientY - drag.y) * scale };
    view.applyView();
  });
  window.addEventListener('pointerup', () => {
    drag = null;
    root.classList.remove('panning');
  });
}
