// What the die view shows of the package's pins besides their bank colour, laid over the
// floorplan's own drawing: each bank's name along its edge, a ring on global-buffer pins,
// a word on hard-block pads, and the pair partner of the selected pin.
import { svg } from './dom.js';
import { partnerNames, roleMark, selectedPinNames } from './package.js';

const CELL = 16; // the floorplan's tile size

export class DieMarks {
  constructor(root, device) {
    this.root = root;
    this.pinsByName = new Map(device.pins.map((pin) => [pin.name, pin]));
    this.circles = new Map([...root.querySelectorAll('circle.pin')].map((c) => [c.dataset.name, c]));
    const layer = svg('g', { class: 'diemarks' });
    // The banks are named beside their edges by the floorplan itself. Pads side by side
    // with the same role share one mark, which would otherwise overprint.
    const marked = [];
    for (const pin of device.pins) {
      const circle = this.circles.get(pin.name);
      if (!circle) continue;
      const cx = Number(circle.getAttribute('cx'));
      const cy = Number(circle.getAttribute('cy'));
      if (pin.gbuf) layer.append(svg('circle', { cx, cy, r: 6.5, class: 'gbuf-ring' }));
      const mark = roleMark(pin.role);
      const near = marked.some((m) => m.mark === mark && Math.abs(m.cx - cx) + Math.abs(m.cy - cy) < 2 * CELL);
      if (mark && !near) {
        marked.push({ mark, cx, cy });
        // Inward from the pin's edge, clear of the port names that run outward.
        const [dx, dy] = pin.bank === 0 ? [0, CELL] : pin.bank === 2 ? [0, -CELL + 3]
          : pin.bank === 1 ? [-CELL, 2] : [CELL, 2];
        layer.append(svg('text', { x: cx + dx, y: cy + dy, class: 'rolemark', 'text-anchor': 'middle' }, mark));
      }
      if (mark) circle.classList.add('role');
    }
    // Under the pins, so that the rings take no clicks from them.
    root.querySelector('g.pins').before(layer);
  }

  update(state) {
    const partners = partnerNames(this.pinsByName, selectedPinNames(state));
    for (const [name, circle] of this.circles) circle.classList.toggle('partner', partners.has(name));
  }
}
