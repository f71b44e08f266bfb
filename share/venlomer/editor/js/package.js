// The package as the board designer sees it: a ball grid's balls in rows and columns, or
// the pins of a leaded or no-lead package around four sides from pin 1, seen from the top
// or (mirrored) from below. The geometry is the server's; this draws it and lays the
// page's state over it as the die view does: bank colours, the selection, the search's
// matches, the ports on their pins.
import { svg } from './dom.js';
import { panZoom } from './floorplan.js';

const GRID_PITCH = 40;
const PAD_PITCH = 24;

// A name cut to `room` pixels at `size`, with an ellipsis; '' when not even one letter
// and the ellipsis fit.
export function fit(text, room, size) {
  const perLetter = size * 0.6;
  if (text.length * perLetter <= room) return text;
  const letters = Math.floor(room / perLetter) - 1;
  return letters >= 1 ? `${text.slice(0, letters)}…` : '';
}

// Whether white text reads better than black on `colour` ("#rrggbb"): the scheme's bank
// colours are the user's to change.
export function isDark(colour) {
  const value = parseInt(colour.slice(1), 16);
  const [r, g, b] = [(value >> 16) & 255, (value >> 8) & 255, value & 255];
  return 0.299 * r + 0.587 * g + 0.114 * b < 140;
}

// Short words for a pad's fixed functions, shown on the view; the whole words go in the
// tooltip.
export function roleMark(role) {
  if (!role) return '';
  return [/PLL/.test(role) ? 'PLL' : '', /LED/.test(role) ? 'LED' : ''].filter(Boolean).join('/');
}

// The pins the selection stands on: the selected pins and the pins of selected ports.
export function selectedPinNames(state) {
  return new Set(state.selected.map((id) => (id.startsWith('pin:') ? id.slice(4) : state.portById.get(id)?.pin))
    .filter(Boolean));
}

// The pair partners of those pins, which both views ring.
export function partnerNames(pinsByName, pinNames) {
  const partners = new Set();
  for (const name of pinNames) {
    const partner = pinsByName.get(name)?.partner;
    if (partner) partners.add(partner);
  }
  return partners;
}

// Each bank's used and free pins under the plan, for the legend of either view.
export function bankCounts(device, state) {
  const counts = new Map(device.banks.map((bank) => [bank.bank, { used: 0, free: 0 }]));
  for (const pin of device.pins) {
    const count = counts.get(pin.bank);
    if (count) count[state.assignments[pin.name] ? 'used' : 'free'] += 1;
  }
  return counts;
}

export function drawBankCounts(box, device, state) {
  const counts = bankCounts(device, state);
  box.replaceChildren(...device.banks.map((bank) => {
    const { used, free } = counts.get(bank.bank);
    const row = document.createElement('span');
    row.className = 'bankcount';
    row.dataset.bank = bank.bank;
    const swatch = document.createElement('i');
    swatch.style.background = bank.color;
    swatch.textContent = bank.bank;
    row.append(swatch, `Bank ${bank.bank} (${bank.edge}): ${used} used, ${free} free`);
    return row;
  }), Object.assign(document.createElement('span'), {
    className: 'keys',
    textContent: 'black ring: global buffer · PLL, LED: hard-block pad · dashed ring: pair of the selected pin · grey: not I/O',
  }));
}

export class PackageView {
  constructor(root, tip, device, layout, actions) {
    this.root = root;
    this.tip = tip;
    this.device = device;
    this.layout = layout;
    this.actions = actions;
    this.grid = layout.kind === 'grid';
    this.pitch = this.grid ? GRID_PITCH : PAD_PITCH;
    this.pinsByName = new Map(device.pins.map((pin) => [pin.name, pin]));
    this.sites = new Map();
    this.bottom = false;
    const margin = (this.grid ? 1.5 : 7) * this.pitch;
    const w = layout.width * this.pitch;
    const h = layout.height * this.pitch;
    this.view = { x: -margin, y: -margin, w: w + 2 * margin, h: h + 2 * margin };
    this.home = { ...this.view };
    this.applyView();
    panZoom(this, (target) => target.closest('.site.io'));
    this.draw();
  }

  // Everything that moves when the view flips is drawn again; the sites keep their state
  // through `update`.
  draw() {
    this.root.replaceChildren();
    this.root.dataset.kind = this.layout.kind;
    this.root.dataset.bottom = String(this.bottom);
    const frame = svg('g', { class: 'frame' });
    const w = this.layout.width * this.pitch;
    const h = this.layout.height * this.pitch;
    frame.append(svg('rect', { x: 0, y: 0, width: w, height: h, class: 'body' }));
    this.root.append(frame);
    if (this.grid) this.drawGridFrame(frame, w, h);
    else this.drawPinOne(frame);
    const sites = svg('g', { class: 'sites' });
    this.labels = svg('g', { class: 'labels' });
    this.sites.clear();
    for (const site of this.layout.sites) sites.append(this.drawSite(site));
    this.root.append(sites, this.labels);
    if (this.state) this.update(this.state);
  }

  x(site) {
    return (this.bottom ? site.bottomX : site.x) * this.pitch;
  }

  drawGridFrame(frame, w, h) {
    const cut = 0.6 * this.pitch;
    const cx = this.bottom ? w : 0;
    const dx = this.bottom ? -cut : cut;
    const mark = svg('polygon', { points: `${cx},0 ${cx + dx},0 ${cx},${cut}`, class: 'pin1' });
    mark.append(svg('title', {}, 'A1 corner (pin 1)'));
    frame.append(mark);
    this.layout.rows.forEach((row, i) => {
      const y = (i + 1) * this.pitch + 4;
      frame.append(svg('text', { x: -10, y, class: 'axis', 'text-anchor': 'end' }, row));
      frame.append(svg('text', { x: w + 10, y, class: 'axis' }, row));
    });
    for (let column = 0; column < this.layout.columns; column += 1) {
      const shown = this.bottom ? this.layout.columns - 1 - column : column;
      const x = (shown + 1) * this.pitch;
      frame.append(svg('text', { x, y: -10, class: 'axis', 'text-anchor': 'middle' }, String(column + 1)));
      frame.append(svg('text', { x, y: h + 20, class: 'axis', 'text-anchor': 'middle' }, String(column + 1)));
    }
  }

  // The moulded dot in pin 1's corner, inside the rows of pads.
  drawPinOne(frame) {
    const first = this.layout.sites[0];
    const depth = Math.max(...this.layout.sites.map((site) => this.depthOf(site))) + 1.4;
    const x = (this.bottom ? first.bottomX : first.x) < this.layout.width / 2 ? depth : this.layout.width - depth;
    const dot = svg('circle', { cx: x * this.pitch, cy: depth * this.pitch, r: 0.3 * this.pitch, class: 'pin1' });
    dot.append(svg('title', {}, 'pin 1 mark'));
    frame.append(dot);
  }

  // How far in from its edge of the picture a pin lies, in pitch units.
  depthOf(site) {
    const x = this.x(site) / this.pitch;
    switch (this.edgeOf(site)) {
      case 'left': return x;
      case 'right': return this.layout.width - x;
      case 'top': return site.y;
      default: return this.layout.height - site.y;
    }
  }

  // Which edge of the picture a pin sits on: the bottom view mirrors left and right.
  edgeOf(site) {
    if (!this.bottom) return site.side;
    return site.side === 'left' ? 'right' : site.side === 'right' ? 'left' : site.side;
  }

  drawSite(site) {
    const pin = site.pin ? this.pinsByName.get(site.pin) : null;
    const cx = this.x(site);
    const cy = site.y * this.pitch;
    const group = svg('g', { class: pin ? `site io bank${pin.bank}` : 'site other' });
    group.dataset.name = site.name;
    let shape;
    if (this.grid) {
      const r = 0.36 * this.pitch * (pin ? 1 : 0.8);
      shape = svg('circle', { cx, cy, r, class: 'ball' });
    } else {
      const edge = this.edgeOf(site);
      const upright = edge === 'top' || edge === 'bottom';
      const w = (upright ? 0.62 : 0.95) * this.pitch;
      const h = (upright ? 0.95 : 0.62) * this.pitch;
      shape = svg('rect', { x: cx - w / 2, y: cy - h / 2, width: w, height: h, class: 'pad' });
      if (site.ring === 0 && site.number === 1) group.classList.add('first');
    }
    shape.setAttribute('fill', pin ? pin.color : '#e4e4e4');
    group.append(shape);
    if (pin?.gbuf) {
      group.classList.add('gbuf');
      group.prepend(this.grid
        ? svg('circle', { cx, cy, r: 0.36 * this.pitch + 3.5, class: 'ring' })
        : svg('rect', {
          x: Number(shape.getAttribute('x')) - 2.5, y: Number(shape.getAttribute('y')) - 2.5,
          width: Number(shape.getAttribute('width')) + 5, height: Number(shape.getAttribute('height')) + 5,
          class: 'ring',
        }));
    }
    this.drawSiteText(group, site, pin, cx, cy);
    if (pin) {
      group.dataset.id = pin.id;
      this.wire(group, site, pin);
    } else {
      group.append(svg('title', {}, `${site.name}: not an I/O pin (power, ground, configuration or not bonded)`));
    }
    this.sites.set(site.name, { site, pin, group, shape });
    return group;
  }

  // The ball's or pin's name, the bank as a number (colour is not the only mark) and a
  // hard block's pad.
  drawSiteText(group, site, pin, cx, cy) {
    const ink = pin ? (isDark(pin.color) ? '#fff' : '#000') : '#777';
    if (this.grid) {
      group.append(svg('text', { x: cx, y: pin ? cy - 1 : cy + 3, class: 'name', fill: ink }, site.name));
      if (pin) group.append(svg('text', { x: cx, y: cy + 9, class: 'bankmark', fill: ink }, `B${pin.bank}`));
    } else {
      const edge = this.edgeOf(site);
      const upright = edge === 'top' || edge === 'bottom';
      const text = svg('text', { x: cx, y: cy, class: 'name', fill: ink, 'dominant-baseline': 'central' }, site.name);
      if (upright) text.setAttribute('transform', `rotate(-90 ${cx} ${cy})`);
      group.append(text);
      if (pin) {
        const [bx, by] = this.inward(site, 0.95);
        group.append(svg('text', { x: bx, y: by, class: 'bankmark', 'dominant-baseline': 'central' }, String(pin.bank)));
      }
    }
    const mark = roleMark(pin?.role);
    if (mark) {
      group.classList.add('role');
      const [rx, ry] = this.grid ? [cx + 0.3 * this.pitch, cy - 0.3 * this.pitch] : this.inward(site, 1.7);
      group.append(svg('text', { x: rx, y: ry, class: 'rolemark', 'dominant-baseline': 'central' }, mark));
    }
  }

  // A point `units` in from the pin's edge, level with the pin.
  inward(site, units) {
    const cx = this.x(site);
    const cy = site.y * this.pitch;
    const step = units * this.pitch;
    switch (this.edgeOf(site)) {
      case 'left': return [cx + step, cy];
      case 'right': return [cx - step, cy];
      case 'top': return [cx, cy + step];
      default: return [cx, cy - step];
    }
  }

  wire(group, site, pin) {
    group.addEventListener('click', (event) => this.actions.select(pin.id, event.shiftKey, false));
    group.addEventListener('mouseenter', () => this.showTip(site, pin, group));
    group.addEventListener('mouseleave', () => { this.tip.hidden = true; });
    group.addEventListener('dragover', (event) => {
      event.preventDefault();
      group.classList.add('drop');
    });
    group.addEventListener('dragleave', () => group.classList.remove('drop'));
    group.addEventListener('drop', (event) => {
      event.preventDefault();
      group.classList.remove('drop');
      const port = event.dataTransfer.getData('text/plain');
      if (port) this.actions.assign(port, pin.name);
    });
  }

  showTip(site, pin, group) {
    const port = this.state?.assignments[pin.name];
    const parts = [pin.name, `bank ${pin.bank}`];
    if (!this.grid) parts.push(`pin ${site.number}${site.ring ? ` of row ${site.ring + 1}` : ''}`);
    if (pin.gbuf) parts.push('global buffer');
    if (pin.role) parts.push(pin.role);
    if (pin.partner) parts.push(`pair with ${pin.partner}`);
    if (port) parts.push(port);
    this.tip.textContent = parts.join(' · ');
    const box = group.getBoundingClientRect();
    const frame = this.root.getBoundingClientRect();
    this.tip.style.left = `${box.right - frame.left + 6}px`;
    this.tip.style.top = `${box.top - frame.top - 4}px`;
    this.tip.hidden = false;
  }

  setBottom(bottom) {
    if (this.bottom === bottom) return;
    this.bottom = bottom;
    this.draw();
  }

  // The partner of the selected pin, or of the pin of the selected port, is ringed too:
  // nearly every pin has one, so marking them all would say nothing.
  update(state) {
    this.state = state;
    const selected = new Set(state.selected);
    const problems = new Set(state.problemPins);
    const selectedPins = selectedPinNames(state);
    const partners = partnerNames(this.pinsByName, selectedPins);
    this.labels.replaceChildren();
    for (const [name, { site, pin, group, shape }] of this.sites) {
      if (!pin) continue;
      const lit = state.highlighted[name];
      const port = state.assignments[name];
      group.classList.toggle('hl', Boolean(lit));
      group.classList.toggle('sel', selected.has(pin.id));
      group.classList.toggle('holds-sel', selectedPins.has(name));
      group.classList.toggle('assigned', Boolean(port));
      group.classList.toggle('problem', problems.has(name));
      group.classList.toggle('partner', partners.has(name));
      // Inline, so that no rule of the stylesheet can hide the library's colours.
      const chosen = selected.has(pin.id) || selectedPins.has(name);
      shape.style.stroke = lit || (chosen ? this.device.selectedPath[1] : '');
      if (port) this.labels.append(this.label(site, port));
    }
  }

  // A port's name where it fits: under a ball, or outward from an outer pin (inward from
  // an inner row's); cut with an ellipsis where the room ends, the tooltip has the rest.
  label(site, port) {
    if (this.grid) {
      const text = fit(port, this.pitch - 2, 7);
      return svg('text', { x: this.x(site), y: site.y * this.pitch + 0.36 * this.pitch + 8, class: 'label' }, text);
    }
    const edge = this.edgeOf(site);
    const upright = edge === 'top' || edge === 'bottom';
    const outward = site.ring === 0;
    const [px, py] = outward ? this.inward(site, -0.6) : this.inward(site, 2.4);
    const room = outward ? 6.5 * this.pitch : 3 * this.pitch;
    const node = svg('text', { x: px, y: py, class: 'label', 'dominant-baseline': 'central' }, fit(port, room, 7));
    // Whether the name runs toward smaller coordinates: rotated text reads upward, so it
    // then starts at the point.
    const towardLow = outward === (edge === 'left' || edge === 'top');
    node.setAttribute('text-anchor', towardLow === upright ? 'start' : 'end');
    if (upright) node.setAttribute('transform', `rotate(-90 ${px} ${py})`);
    return node;
  }

  applyView() {
    const { x, y, w, h } = this.view;
    this.root.setAttribute('viewBox', `${x} ${y} ${w} ${h}`);
  }

  zoomToFit() {
    this.view = { ...this.home };
    this.applyView();
  }
}

// The view switch: die or package, top or bottom, kept in the URL's hash ("#view=package&
// bottom=1") so that a reload, the page's restart after its server came back, or a link
// shows the same view.
export function wireViews(parts, packageView) {
  const { die, pkg, dieButton, packageButton, bottom, bottomLabel } = parts;
  const read = () => {
    const hash = new URLSearchParams(location.hash.slice(1));
    return { view: hash.get('view') === 'package' && packageView ? 'package' : 'die', bottom: hash.get('bottom') === '1' };
  };
  const show = () => {
    const wanted = read();
    const onPackage = wanted.view === 'package';
    // An SVG element has no `hidden` property: the attribute it is.
    die.toggleAttribute('hidden', onPackage);
    pkg.toggleAttribute('hidden', !onPackage);
    dieButton.setAttribute('aria-pressed', String(!onPackage));
    packageButton.setAttribute('aria-pressed', String(onPackage));
    bottomLabel.hidden = !onPackage;
    bottom.checked = wanted.bottom;
    packageView?.setBottom(wanted.bottom);
    document.body.dataset.view = wanted.view;
  };
  const write = (view, isBottom) => {
    const hash = new URLSearchParams();
    hash.set('view', view);
    if (isBottom) hash.set('bottom', '1');
    history.replaceState(null, '', `#${hash}`);
    show();
  };
  dieButton.addEventListener('click', () => write('die', bottom.checked));
  packageButton.addEventListener('click', () => write('package', bottom.checked));
  bottom.addEventListener('change', () => write('package', bottom.checked));
  packageButton.disabled = !packageView;
  window.addEventListener('hashchange', show);
  show();
}
