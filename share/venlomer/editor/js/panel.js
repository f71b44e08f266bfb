// What the properties panel adds to the library's properties of a pin or a port: the port a
// pin holds, a port's I/O cell as the design sets it, its pull-up (written into its set_io
// line) and the lock that keeps it where it is; and what a drop on a pin does.
import { element } from './dom.js';

// The library gives an unset bit or bank as -1: a value for programs, not for people.
export function shownValue(property) {
  const unset = ['Bit', 'Bank'].includes(property.name) && property.value === -1;
  return unset ? '—' : String(property.value);
}

function row(name, value) {
  return element('tr', {}, element('td', { textContent: name }), value instanceof Node
    ? element('td', {}, value) : element('td', { textContent: value || '—' }));
}

// A port dragged as a whole bus carries "bus:NAME"; a bit carries its own name.
export function busDrag(bus, width) {
  const chip = element('span', {
    className: 'buschip',
    draggable: true,
    textContent: `⇶ bus ${bus} (${width} bits)`,
    title: 'Drag onto a pin: the bits go in order onto it and the free pins after it along the edge',
  });
  chip.dataset.bus = bus;
  chip.addEventListener('dragstart', (event) => {
    event.dataTransfer.setData('text/plain', `bus:${bus}`);
    event.dataTransfer.effectAllowed = 'link';
  });
  return chip;
}

function lockBox(port, ctx) {
  const box = element('input', { type: 'checkbox', id: 'lockChoice', checked: port.locked, disabled: !port.pin });
  box.addEventListener('change', () => ctx.act(ctx.post('/api/lock', { port: port.name, locked: box.checked })));
  return element('label', { title: 'Auto re-placing keeps a locked port on its pin' }, box, port.pin ? ' locked on its pin' : ' (no pin to lock on)');
}

function portRows(port, ctx) {
  const pullup = element('select', { id: 'pullupChoice', disabled: !port.pin });
  for (const [value, text] of [['', 'as the design says'], ['yes', 'yes'], ['no', 'no']]) {
    pullup.append(element('option', { value, textContent: text }));
  }
  pullup.value = port.pullup;
  pullup.addEventListener('change', () => ctx.act(ctx.post('/api/pullup', { port: port.name, pullup: pullup.value })));
  const rows = [
    row('I/O standard', port.ioStandard),
    row('I/O cell', port.cell),
    row('Differential', port.differential ? `yes${port.partner ? `, pair with ${port.partner}` : ''}` : 'no'),
    row('Pull-up', pullup),
    row('Lock', lockBox(port, ctx)),
  ];
  return rows;
}

function pinRows(pin, ctx) {
  const state = ctx.state();
  const holder = state.assignments[pin.name];
  const rows = [];
  if (holder) {
    const link = element('a', { href: '#', className: 'holder', textContent: holder });
    link.addEventListener('click', (event) => {
      event.preventDefault();
      ctx.select(`port:${holder}`, false, false);
    });
    rows.push(row('Holds', link));
  } else {
    rows.push(row('Holds', 'free'));
  }
  rows.push(row('Global buffer', pin.gbuf ? 'yes' : 'no'));
  if (pin.role) rows.push(row('Hard block', pin.role));
  rows.push(row('Pair with', pin.partner));
  const port = state.ports.find((p) => p.name === holder);
  if (port) rows.push(row('Lock', lockBox(port, ctx)));
  return rows;
}

// Rows for the panel of `answer` (the library's properties of the holder selected last).
export function extendPanel(panel, answer, ctx) {
  const table = element('table', { className: 'attributes' });
  const state = ctx.state();
  if (answer.kind === 'port') {
    const port = state.ports.find((p) => p.id === answer.id);
    if (!port) return;
    table.append(...portRows(port, ctx));
    panel.append(element('h3', { textContent: 'I/O' }), table);
    if (port.width > 1) panel.append(element('div', {}, busDrag(port.bus, port.width)));
  } else if (answer.kind === 'pin') {
    const pin = ctx.device.pins.find((p) => p.id === answer.id);
    if (!pin) return;
    table.append(...pinRows(pin, ctx));
    panel.append(element('h3', { textContent: 'On the board' }), table);
  }
}

// A port (or "bus:NAME") dropped on a pin: a bus goes in order from there; onto a pin
// another port holds, the two change places once the user says so.
export function drop(what, pin, ctx) {
  if (what.startsWith('bus:')) {
    ctx.act(ctx.post('/api/assign-bus', { bus: what.slice(4), pin }));
    return;
  }
  const holder = ctx.state().assignments[pin];
  if (holder && holder !== what) {
    const from = ctx.state().ports.find((p) => p.name === what)?.pin;
    const where = from ? `to ${from}` : 'off its pin';
    if (!window.confirm(`${pin} holds ${holder}. Swap: ${what} onto ${pin} and ${holder} ${where}?`)) return;
    ctx.act(ctx.post('/api/swap', { port: what, pin }));
    return;
  }
  ctx.act(ctx.post('/api/assign', { port: what, pin }));
}
