// The editor page: draws what the server answers and sends what the user does.
//
// The page holds the server's state as GET /api/state gives it. A click answers the marks
// (selection, highlight, matches) and the properties; a change answers the plan's head and
// what it changed (ports moved, problems come and gone). Each view is patched with only
// what an answer changed. Answers can come back out of order: one older than what is
// shown is dropped, and a change that skips a revision makes the page ask for the whole
// state again.
import { get, onGone, post } from './api.js';
import { DieMarks } from './diemarks.js';
import { element } from './dom.js';
import { Floorplan } from './floorplan.js';
import { PackageView, drawBankCounts, wireViews } from './package.js';
import { drop, extendPanel } from './panel.js';
import { PortTable } from './ports.js';
import { ProblemList } from './problems.js';
import { Properties } from './properties.js';
import { Tree } from './tree.js';

// The compare-flag words come from the server, which is what judges them.
let FLAGS = [];
const $ = (id) => document.getElementById(id);

let state = null;
let device = null;
let floorplan = null;
let tree = null;
let ports = null;
let problems = null;
let properties = null;
let packageView = null;
let dieMarks = null;
const panelContext = () => ({ state: () => state, device, act, post, select });
const pinIds = new Set();

// Requests are numbered as sent; the marks of an answer older than those shown are stale.
let sent = 0;
let marksShown = 0;

function show(error) {
  $('messageText').textContent = error.message || String(error);
  $('message').hidden = false;
}

function dismiss() {
  $('message').hidden = true;
}

async function act(request) {
  const number = ++sent;
  try {
    take(await request, number);
  } catch (error) {
    show(error);
    return false;
  }
  return true;
}

// Lays an answer over the state held and patches the views it touched.
function take(answer, number) {
  if (answer.changed) {
    if (answer.revision < state.revision) return;
    if (answer.revision > state.revision + 1) {
      resync();
      return;
    }
    plan(answer);
  }
  if ('selected' in answer) {
    if (number < marksShown) return;
    marksShown = number;
    Object.assign(state, { selected: answer.selected, matches: answer.matches,
      highlighted: answer.highlighted, matchColor: answer.matchColor });
  }
  if ('properties' in answer) properties.show(answer.properties);
  render();
}

function plan(answer) {
  const { changed } = answer;
  for (const key of ['revision', 'saved', 'canUndo', 'canRedo', 'recoveryError', 'errors', 'files']) {
    state[key] = answer[key];
  }
  for (const port of changed.ports) {
    const old = state.portById.get(port.id);
    if (old?.pin && state.assignments[old.pin] === old.name) delete state.assignments[old.pin];
    if (port.pin && !(port.pin in state.assignments)) state.assignments[port.pin] = port.name;
    state.portById.set(port.id, port);
    state.ports[state.portIndex.get(port.id)] = port;
  }
  ports.patch(changed.ports);
  problems.change(changed.problemsAdded, changed.problemsRemoved);
  derive();
}

// What the floorplan reads besides the ports: the pins and ports with problems.
function derive() {
  state.problems = problems.problems;
  state.problemPins = [...new Set(state.problems.map((p) => p.pin).filter(Boolean))];
  state.problemPorts = [...new Set(state.problems.map((p) => p.port).filter(Boolean))];
}

async function resync() {
  const whole = await get('/api/state');
  adopt(whole);
  render();
}

function adopt(whole) {
  state = whole;
  state.portById = new Map(state.ports.map((p) => [p.id, p]));
  state.portIndex = new Map(state.ports.map((p, i) => [p.id, i]));
  ports.setPorts(state.ports);
  problems.set(state.problems);
  derive();
}

function render() {
  const matched = new Set(state.matches);
  const selected = new Set(state.selected);
  $('files').textContent = `${state.files.pcf} · ${state.files.design} · ${device.name} ${device.package}`;
  const saved = $('saved');
  saved.dataset.saved = String(state.saved);
  saved.textContent = state.saved ? 'saved' : 'unsaved';
  $('undo').disabled = !state.canUndo;
  $('redo').disabled = !state.canRedo;
  $('found').textContent = foundText();
  floorplan.update(state);
  packageView?.update(state);
  dieMarks?.update(state);
  drawBankCounts($('bankCounts'), device, state);
  tree.update(selected, matched);
  ports.mark('sel', new Set(state.selected.filter((id) => id.startsWith('port:'))));
  ports.mark('hl', new Set(state.matches.filter((id) => id.startsWith('port:'))));
  ports.mark('problem', new Set(state.problemPorts.map((name) => `port:${name}`)));
}

// Pins and ports are told apart, and the lit pins counted on their own: a port found
// lights the pin it is on, which may be one found too.
function foundText() {
  if (!state.matches.length) return '';
  const pins = state.matches.filter((id) => id.startsWith('pin:')).length;
  const found = state.matches.length - pins;
  const lit = Object.keys(state.highlighted).length;
  const parts = [];
  if (pins) parts.push(`${pins} pin${pins === 1 ? '' : 's'}`);
  if (found) parts.push(`${found} port${found === 1 ? '' : 's'}`);
  return `${parts.join(', ')} found · ${lit} lit`;
}

function select(id, shift, descend) {
  act(post('/api/select', { id, mode: shift ? 'toggle' : 'replace', descend }));
}

async function search(event) {
  event?.preventDefault();
  const flags = FLAGS.filter((flag) => $(`flag-${flag}`).checked);
  $('found').textContent = '';
  const ok = await act(post('/api/search', { property: $('property').value, value: $('value').value, flags }));
  if (!ok) return;
  dismiss();
  floorplan.reveal(Object.keys(state.highlighted));
  const port = state.matches.find((id) => id.startsWith('port:'));
  if (port) ports.reveal(port);
}

function clearAll() {
  $('value').value = '';
  act(post('/api/search', { clear: true }).then(() => post('/api/select', { clear: true })));
}

function undo(redo) {
  if (!state) return;
  act(post(redo ? '/api/redo' : '/api/undo', { step: state.revision }));
}

function unassignSelected() {
  const held = state.selected.map((id) => state.portById.get(id)).filter((port) => port?.pin);
  for (const port of held) act(post('/api/unassign', { port: port.name }));
}

// A plan with errors is written only when the person says so, as `pins assign` refuses.
async function save() {
  const ask = (errors) => window.confirm(`The plan has ${errors} error${errors === 1 ? '' : 's'}; ` +
    'nextpnr-ice40 will refuse it. Save it anyway?');
  if (state.errors > 0 && !ask(state.errors)) return;
  try {
    take(await post('/api/save', { force: state.errors > 0 }), ++sent);
  } catch (error) {
    if (error.data?.changedOnDisk) {
      conflict(error.data);
    } else if (error.data?.errors && ask(error.data.errors)) {
      act(post('/api/save', { force: true }));
    } else {
      show(error);
    }
  }
}

// Save found the file changed by someone else: the user chooses what to keep.
function conflict(data) {
  $('conflictText').textContent = data.error;
  const lines = $('conflictLines');
  lines.replaceChildren(...(data.conflicts || []).map((line) => element('li', { textContent: line })));
  $('reapply').disabled = (data.conflicts || []).length > 0;
  $('conflict').hidden = false;
}

async function takeDisk(reapply) {
  try {
    take(await post('/api/take-disk', { reapply }), ++sent);
    $('conflict').hidden = true;
  } catch (error) {
    if (error.data?.changedOnDisk) {
      conflict(error.data);
    } else {
      show(error);
    }
  }
}

// While the server is gone the page is covered, so that nothing looks editable, and asks
// every 2 seconds; when it answers again the page starts over from its state.
function watchServer() {
  onGone((gone) => {
    $('gone').hidden = !gone;
    document.body.dataset.gone = String(gone);
    clearInterval(watchServer.timer);
    if (gone) {
      watchServer.timer = setInterval(() => get('/api/ping').catch(() => {}), 2000);
    } else if (state) {
      location.reload();
    }
  });
  setInterval(() => { if ($('gone').hidden) get('/api/ping').catch(() => {}); }, 5000);
}

// Keys that act on the plan act only outside text fields: Ctrl+Z in the search box is the
// box's own undo, and Delete there deletes a character, not a pin assignment.
function keys(event) {
  const typing = ['INPUT', 'SELECT', 'TEXTAREA'].includes(document.activeElement?.tagName) ||
    document.activeElement?.isContentEditable;
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (event.key === 'Escape') {
    document.activeElement?.blur();
    dismiss();
    clearAll();
  } else if (ctrl && key === 's') {
    event.preventDefault();
    save();
  } else if (typing) {
    return;
  } else if (event.key === '/') {
    event.preventDefault();
    $('value').focus();
  } else if (ctrl && (key === 'z' || key === 'y')) {
    event.preventDefault();
    undo(key === 'y' || event.shiftKey);
  } else if (event.key === 'Delete' && !ctrl) {
    event.preventDefault();
    unassignSelected();
  }
}

function flagMenu() {
  const summary = () => {
    const on = FLAGS.filter((flag) => $(`flag-${flag}`).checked);
    $('flagSummary').textContent = on.length ? on.join(', ') : 'any match';
  };
  for (const flag of FLAGS) {
    const box = element('input', { type: 'checkbox', id: `flag-${flag}`, checked: flag === 'exact' });
    box.addEventListener('change', summary);
    $('flags').append(element('label', {}, box, ` ${flag}`));
  }
  summary();
}

function wire() {
  $('search').addEventListener('submit', search);
  $('clear').addEventListener('click', clearAll);
  $('undo').addEventListener('click', () => undo(false));
  $('redo').addEventListener('click', () => undo(true));
  $('auto').addEventListener('click', () => act(post('/api/auto')));
  $('replace').addEventListener('click', () => act(post('/api/auto', { replace: true })));
  $('save').addEventListener('click', save);
  $('fit').addEventListener('click', () => floorplan.fit());
  $('dismiss').addEventListener('click', dismiss);
  $('reapply').addEventListener('click', () => takeDisk(true));
  $('takeDisk').addEventListener('click', () => takeDisk(false));
  $('keepEditing').addEventListener('click', () => { $('conflict').hidden = true; });
  document.addEventListener('keydown', keys);
}

async function start() {
  FLAGS = (await get('/api/flags')).flags;
  flagMenu();
  let whole;
  let selectedNow;
  [device, whole, selectedNow] = await Promise.all([get('/api/device'), get('/api/state'), get('/api/properties')]);
  for (const pin of device.pins) pinIds.add(pin.id);
  document.documentElement.style.setProperty('--sel', device.selectedPath[1] || '#4477aa');
  const assign = (port, pin) => act(post('/api/assign', { port, pin }));
  // A drop may be a bus or land on a taken pin: the panel's drop decides which request.
  const actions = { select, assign: (port, pin) => drop(port, pin, panelContext()) };
  floorplan = new Floorplan($('floorplan'), $('tip'), device, actions);
  floorplan.legend($('legend'));
  dieMarks = new DieMarks($('floorplan'), device);
  packageView = await get('/api/package')
    .then((layout) => new PackageView($('package'), $('tip'), device, layout, actions))
    .catch(() => null);
  wireViews({ die: $('floorplan'), pkg: $('package'), dieButton: $('viewDie'), packageButton: $('viewPackage'),
    bottom: $('bottomView'), bottomLabel: $('bottomToggle') }, packageView);
  tree = new Tree($('tree'), await get('/api/tree'), select);
  ports = new PortTable($('ports'), $('portFilter'), { select: (id, shift) => select(id, shift, false) });
  for (const bank of device.banks) {
    $('portFilter').append(element('option', { value: `bank:${bank.bank}`, textContent: `bank ${bank.bank}` }));
  }
  problems = new ProblemList($('problems'), $('problemCount'), (id) => select(id, false, false),
    (id) => pinIds.has(id) || state.portById.has(id));
  properties = new Properties($('properties-panel'), {
    assign,
    unassign: (port) => act(post('/api/unassign', { port })),
    extend: (panel, answer) => extendPanel(panel, answer, panelContext()),
  });
  wire();
  adopt(whole);
  properties.show(selectedNow);
  render();
  document.body.dataset.ready = 'true';
}

watchServer();
start().catch(show);
