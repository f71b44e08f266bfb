// The design's ports as a table: sortable by name, pin, bank and direction, filtered to
// the unassigned ports, the clocks or one bank, each bus a row that folds over its bits.
// Rows are made once and then patched: an answer that moves one port touches one row,
// and a click marks the rows whose marks changed, so 10,000 ports cost what 10 do.
// One listener per event serves every row.
const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' }).compare;

const COLUMNS = [
  { key: 'name', label: 'Name' },
  { key: 'pin', label: 'Pin' },
  { key: 'bank', label: 'Bank' },
  { key: 'direction', label: 'Dir' },
];

// A port without a pin sorts after every port with one, whichever way the column runs.
const KEYS = {
  name: (p) => [0, p.name],
  pin: (p) => (p.pin ? [0, p.pin] : [1, '']),
  bank: (p) => (p.bank >= 0 ? [0, p.bank] : [1, 0]),
  direction: (p) => [0, p.direction],
};

function compareKeys(a, b) {
  if (a[0] !== b[0]) return a[0] - b[0];
  return typeof a[1] === 'number' ? a[1] - b[1] : natural(a[1], b[1]);
}

function cell(row, className, text) {
  const td = document.createElement('td');
  td.className = className;
  td.setAttribute('role', 'gridcell');
  td.textContent = text;
  row.append(td);
  return td;
}

export class PortTable {
  constructor(table, filter, actions) {
    this.table = table;
    this.filter = filter;
    this.actions = actions;
    this.ports = new Map(); // id -> port
    this.rows = new Map(); // id -> tr
    this.buses = new Map(); // bus name -> { row, ids, open }
    this.sort = { key: 'name', up: true };
    this.marks = { sel: new Set(), hl: new Set(), problem: new Set() };
    this.head();
    this.body = document.createElement('tbody');
    table.append(this.body);
    this.listen();
  }

  head() {
    const head = document.createElement('thead');
    const row = document.createElement('tr');
    for (const column of COLUMNS) {
      const th = document.createElement('th');
      th.setAttribute('role', 'columnheader');
      th.setAttribute('aria-sort', column.key === 'name' ? 'ascending' : 'none');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.sort = column.key;
      button.textContent = column.label;
      th.append(button);
      row.append(th);
    }
    head.append(row);
    this.table.append(head);
    this.headers = row;
  }

  // Every port, once (and again only when the page starts over).
  setPorts(ports) {
    this.ports.clear();
    this.rows.clear();
    this.buses.clear();
    this.body.replaceChildren();
    this.marks = { sel: new Set(), hl: new Set(), problem: new Set() };
    for (const port of ports) {
      this.ports.set(port.id, port);
      if (port.bit >= 0 && port.bus) {
        let bus = this.buses.get(port.bus);
        if (!bus) {
          bus = { row: this.busRow(port.bus), ids: [], open: true };
          this.buses.set(port.bus, bus);
        }
        bus.ids.push(port.id);
      }
      this.rows.set(port.id, this.portRow(port));
    }
    for (const [name, bus] of this.buses) this.busLabel(name, bus);
    this.arrange();
  }

  // Only the ports an answer says changed.
  patch(ports) {
    for (const port of ports) {
      this.ports.set(port.id, port);
      const row = this.rows.get(port.id);
      if (!row) continue;
      row.querySelector('.pin').textContent = port.pin || '—';
      row.querySelector('.bank').textContent = port.bank >= 0 ? String(port.bank) : '';
      row.setAttribute('aria-label', this.nameOf(port));
    }
    const seen = new Set(ports.map((p) => p.bus));
    for (const [name, bus] of this.buses) if (seen.has(name)) this.busLabel(name, bus);
    // Moving a port moves it in a pin or bank order: that takes a new order. By name or
    // direction only the moved rows may go in or out of the filter; putting 10,000 rows
    // in order again for one would cost a click its tenth of a second.
    if (!ports.length) return;
    if (this.sort.key === 'pin' || this.sort.key === 'bank') {
      this.arrange();
      return;
    }
    for (const port of ports) {
      const row = this.rows.get(port.id);
      const bus = row && row.dataset.bus ? this.buses.get(row.dataset.bus) : null;
      if (row) row.hidden = !this.passes(port) || Boolean(bus && !bus.open);
      if (bus) bus.row.hidden = !bus.ids.some((id) => this.passes(this.ports.get(id)));
    }
  }

  nameOf(port) {
    return `${port.name}, ${port.pin ? `pin ${port.pin}, bank ${port.bank}` : 'no pin'}, ` +
      `${port.direction}${port.clock ? ', clock' : ''}`;
  }

  portRow(port) {
    const row = document.createElement('tr');
    row.dataset.id = port.id;
    row.draggable = true;
    row.tabIndex = -1;
    row.setAttribute('role', 'row');
    row.setAttribute('aria-selected', 'false');
    row.setAttribute('aria-label', this.nameOf(port));
    if (port.bit >= 0 && port.bus) {
      row.dataset.bus = port.bus;
      row.classList.add('bit');
    }
    const name = cell(row, 'name', port.name);
    if (port.clock) name.append(Object.assign(document.createElement('span'), { className: 'clock', textContent: ' ◷', title: 'clock' }));
    cell(row, 'pin', port.pin || '—');
    cell(row, 'bank', port.bank >= 0 ? String(port.bank) : '');
    cell(row, 'dir', port.direction);
    return row;
  }

  busRow(name) {
    const row = document.createElement('tr');
    row.className = 'bus';
    row.dataset.busRow = name;
    row.draggable = true;
    row.tabIndex = -1;
    row.setAttribute('role', 'row');
    row.setAttribute('aria-expanded', 'true');
    const td = cell(row, 'name', '');
    td.colSpan = COLUMNS.length;
    const twisty = document.createElement('button');
    twisty.type = 'button';
    twisty.className = 'fold';
    twisty.tabIndex = -1;
    twisty.setAttribute('aria-hidden', 'true');
    twisty.textContent = '▾';
    td.append(twisty, document.createElement('span'));
    return row;
  }

  busLabel(name, bus) {
    const placed = bus.ids.filter((id) => this.ports.get(id).pin).length;
    const label = `${name} [${bus.ids.length}] · ${placed}/${bus.ids.length} on pins`;
    bus.row.querySelector('span').textContent = label;
    bus.row.setAttribute('aria-label', `bus ${label}`);
  }

  passes(port) {
    const value = this.filter.value;
    if (value === 'unassigned') return !port.pin;
    if (value === 'clocks') return port.clock;
    if (value.startsWith('bank:')) return port.bank === Number(value.slice(5));
    return true;
  }

  // Orders the rows, hides what the filter leaves out, and puts the nodes in that order.
  // By name each bus is a row with its bits under it; by pin, bank or direction the bits
  // stand alone, since that order is the package's and a bus may span it.
  arrange() {
    const key = KEYS[this.sort.key];
    const sign = this.sort.up ? 1 : -1;
    const byKey = (a, b) => sign * compareKeys(key(a), key(b)) || natural(a.name, b.name);
    const grouped = this.sort.key === 'name';
    const entries = [];
    for (const [id, port] of this.ports) {
      if (!grouped || !(port.bit >= 0 && port.bus)) entries.push({ first: port, rows: [this.rows.get(id)] });
    }
    for (const [, bus] of grouped ? this.buses : []) {
      const bits = bus.ids.map((id) => this.ports.get(id)).sort(byKey);
      entries.push({ first: bits[0], bus, bits });
    }
    if (!grouped) for (const [, bus] of this.buses) bus.row.hidden = true;
    entries.sort((a, b) => byKey(a.first, b.first));
    const order = document.createDocumentFragment();
    for (const entry of entries) {
      if (!entry.bus) {
        entry.rows[0].hidden = !this.passes(entry.first);
        order.append(entry.rows[0]);
        continue;
      }
      const shown = entry.bits.filter((p) => this.passes(p));
      entry.bus.row.hidden = shown.length === 0;
      order.append(entry.bus.row);
      const passing = new Set(shown);
      for (const bit of entry.bits) {
        const row = this.rows.get(bit.id);
        row.hidden = !entry.bus.open || !passing.has(bit);
        order.append(row);
      }
    }
    this.body.append(order);
    this.rove(this.body.querySelector('tr[tabindex="0"]:not([hidden])') || this.visible()[0]);
  }

  fold(name, open) {
    const bus = this.buses.get(name);
    if (!bus) return;
    bus.open = open;
    bus.row.setAttribute('aria-expanded', String(open));
    bus.row.querySelector('.fold').textContent = open ? '▾' : '▸';
    for (const id of bus.ids) this.rows.get(id).hidden = !open || !this.passes(this.ports.get(id));
  }

  // Marks only the rows whose marks changed since the last call.
  mark(kind, ids) {
    const before = this.marks[kind];
    for (const id of before) if (!ids.has(id)) this.toggle(id, kind, false);
    for (const id of ids) if (!before.has(id)) this.toggle(id, kind, true);
    this.marks[kind] = ids;
  }

  toggle(id, kind, on) {
    const row = this.rows.get(id);
    if (!row) return;
    row.classList.toggle(kind, on);
    if (kind === 'sel') row.setAttribute('aria-selected', String(on));
  }

  // The first selected or matched row, brought into the list's view.
  reveal(id) {
    const row = this.rows.get(id);
    if (!row) return;
    const bus = row.dataset.bus;
    if (bus && !this.buses.get(bus).open) this.fold(bus, true);
    if (row.hidden) return;
    row.scrollIntoView({ block: 'nearest' });
  }

  visible() {
    return [...this.body.rows].filter((row) => !row.hidden);
  }

  // One row of the table takes the Tab stop; the arrows move it.
  rove(row) {
    if (!row) return;
    for (const other of this.body.querySelectorAll('tr[tabindex="0"]')) other.tabIndex = -1;
    row.tabIndex = 0;
  }

  listen() {
    this.headers.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-sort]');
      if (!button) return;
      const key = button.dataset.sort;
      this.sort = { key, up: this.sort.key === key ? !this.sort.up : true };
      for (const th of this.headers.children) {
        const on = th.firstChild.dataset.sort === key;
        th.setAttribute('aria-sort', on ? (this.sort.up ? 'ascending' : 'descending') : 'none');
      }
      this.arrange();
    });
    this.filter.addEventListener('change', () => this.arrange());
    this.body.addEventListener('click', (event) => {
      const row = event.target.closest('tr');
      if (!row) return;
      this.rove(row);
      if (row.dataset.busRow) {
        this.fold(row.dataset.busRow, !this.buses.get(row.dataset.busRow).open);
      } else {
        this.actions.select(row.dataset.id, event.shiftKey);
      }
    });
    // A bus row carries the whole bus: dropped on a pin, its bits go in order from there.
    this.body.addEventListener('dragstart', (event) => {
      const row = event.target.closest('tr[data-id], tr[data-bus-row]');
      if (!row) return;
      const what = row.dataset.busRow ? `bus:${row.dataset.busRow}` : this.ports.get(row.dataset.id).name;
      event.dataTransfer.setData('text/plain', what);
      event.dataTransfer.effectAllowed = 'link';
    });
    this.body.addEventListener('keydown', (event) => this.key(event));
  }

  key(event) {
    const row = event.target.closest('tr');
    if (!row) return;
    const rows = this.visible();
    const at = rows.indexOf(row);
    const go = (next) => {
      if (!next) return;
      this.rove(next);
      next.focus();
    };
    const bus = row.dataset.busRow;
    if (event.key === 'ArrowDown') go(rows[at + 1]);
    else if (event.key === 'ArrowUp') go(rows[at - 1]);
    else if (event.key === 'Home') go(rows[0]);
    else if (event.key === 'End') go(rows[rows.length - 1]);
    else if (bus && (event.key === 'ArrowRight' || event.key === 'ArrowLeft')) this.fold(bus, event.key === 'ArrowRight');
    else if (event.key === 'Enter' || event.key === ' ') {
      if (bus) this.fold(bus, !this.buses.get(bus).open);
      else this.actions.select(row.dataset.id, event.shiftKey);
    } else return;
    event.preventDefault();
  }
}
