// The package view in Debian's chromium, headless, as a board designer uses it: the 8k's
// ct256 ball grid and the UltraPlus sg48 no-lead package, top and bottom, selection and
// search shared with the die view; then the plan's gestures on it: a bus dropped onto an
// edge, a swap, a locked pin kept by re-placing, a pull-up edited and saved.
// nextpnr-ice40 must place the design with the file saved.
//
//   node editor-package.test.mjs VENLOMER VERILOG WORKDIR [SCREENSHOT]
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { check, launch, requireTools, runTest, startEditor, stopEditor, synthesise } from './harness.mjs';

const [venlomer, verilog, work, screenshot] = process.argv.slice(2);
requireTools('yosys', 'nextpnr-ice40');

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });

// A small UltraPlus design: a clock, switches and the LED driver's three pads.
const SG48_DESIGN = `module top (input clk, input [3:0] sw, output [2:0] rgb);
  reg [3:0] q;
  always @(posedge clk) q <= sw;
  SB_RGBA_DRV #(.CURRENT_MODE("0b1"), .RGB0_CURRENT("0b000001"), .RGB1_CURRENT("0b000001"),
                .RGB2_CURRENT("0b000001")) drv (.CURREN(1'b1), .RGBLEDEN(1'b1),
    .RGB0PWM(q[0]), .RGB1PWM(q[1]), .RGB2PWM(q[2] ^ q[3]), .RGB0(rgb[0]), .RGB1(rgb[1]), .RGB2(rgb[2]));
endmodule
`;

async function serve(args) {
  const server = await startEditor(venlomer, args);
  return { server, url: server.url };
}

// The pins of one bank in their order along the die's edge, as the server's device
// answer places them: left to right on the top and bottom, bottom to top on the sides.
function alongTheEdge(device, bank) {
  const side = bank === 1 || bank === 3;
  return device.pins.filter((pin) => pin.bank === bank)
    .sort((a, b) => (side ? a.y - b.y : a.x - b.x) || a.block - b.block);
}

async function ready(page, url) {
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
}

const api = async (page, url, route) => (await page.request.get(`${url}api/${route}`)).json();
const pinOf = (state, port) => state.ports.find((p) => p.name === port).pin;

// ct256: the grid, the shared marks, the bottom view and the plan's gestures.
async function ballGrid(browser) {
  const folder = path.join(work, 'ct256');
  const netlist = synthesise(folder, verilog);
  const pcf = path.join(folder, 'top.pcf');
  writeFileSync(pcf, '# board pins\n');
  const { server, url } = await serve(['--design', netlist, '--pcf', pcf, '--device', '8k']);
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await ready(page, `${url}#view=package`);
    const layout = await api(page, url, 'package');
    const device = await api(page, url, 'device');
    const count = (selector) => page.locator(selector).count();
    check(await page.isVisible('#package') && !(await page.isVisible('#floorplan')),
      'the hash opens the package view in place of the die');
    check(await count('#package .site') === 256 && await count('#package .site.io') === 206 &&
          await count('#package .site.other') === 50, 'ct256: 256 balls, 206 I/O and 50 drawn as not I/O');
    const rows = await page.$$eval('#package .axis', (all) => all.map((t) => t.textContent));
    check(rows.includes('H') && rows.includes('J') && !rows.includes('I') && !rows.includes('O'),
      'the rows skip the letters the package skips');
    const gbufs = device.pins.filter((pin) => pin.gbuf).length;
    check(await count('#package .site.gbuf') === gbufs && gbufs > 0, `the ${gbufs} global-buffer balls are ringed`);
    const roles = device.pins.filter((pin) => pin.role);
    check(roles.length > 0 && await count('#package .site.role') === roles.length &&
          (await page.textContent(`#package .site[data-name="${roles[0].name}"] .rolemark`)) === 'PLL',
      'the PLL pads carry their mark');
    check((await page.textContent('#package .site[data-name="A1"] .bankmark')) === `B${device.pins.find((p) => p.name === 'A1').bank}`,
      'a ball names its bank as well as showing its colour');

    // Top view: A1 left of A16 and the pin-1 corner on the left; bottom: mirrored.
    const centre = (name) => page.$eval(`#package .site[data-name="${name}"] .ball`, (c) => Number(c.getAttribute('cx')));
    check(await centre('A1') < await centre('A16'), 'top view: A1 at the left of row A');
    await page.check('#bottomView');
    await page.waitForSelector('#package[data-bottom="true"]');
    check(await centre('A1') > await centre('A16'), 'bottom view: mirrored, A1 at the right');
    const cornerX = await page.$eval('#package .pin1', (p) => Number(p.getAttribute('points').split(/[ ,]/)[0]));
    check(cornerX === layout.width * 40, 'and the A1 corner mark with it');
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    check(await page.isVisible('#package') && await page.isChecked('#bottomView') &&
          await centre('A1') > await centre('A16'), 'a reload keeps the package view from below');
    await page.uncheck('#bottomView');
    await page.waitForSelector('#package[data-bottom="false"]');

    // One selection and one search for both views.
    await page.click('#package .site[data-name="C3"]');
    await page.waitForSelector('#package .site.sel[data-name="C3"]');
    check(await count('#floorplan circle.sel') === 1 &&
          await page.$eval('#floorplan circle.sel', (c) => c.dataset.name) === 'C3',
      'clicking ball C3 selects the pin on the die view too');
    const partner = device.pins.find((pin) => pin.name === 'C3').partner;
    check(partner && await count(`#package .site.partner[data-name="${partner}"]`) === 1 &&
          await count(`#floorplan circle.pin.partner[data-name="${partner}"]`) === 1,
      `and rings its pair partner ${partner} on both views`);
    const banksOnDie = await page.$$eval('#floorplan text.bank', (all) => all.map((t) => t.textContent).sort());
    check(JSON.stringify(banksOnDie) === JSON.stringify(['bank 0', 'bank 1', 'bank 2', 'bank 3']) &&
          await count('#floorplan .gbuf-ring') === gbufs && await count('#floorplan circle.role') === roles.length && await count('#floorplan .rolemark') > 0,
      'the die view names its banks and marks the same global-buffer and PLL pins');
    await page.fill('#property', 'Bank');
    await page.fill('#value', '1');
    await page.click('#search button[type="submit"]');
    await page.waitForFunction(() => document.querySelectorAll('#package .site.hl').length > 0);
    check(await count('#package .site.hl') === device.pins.filter((p) => p.bank === 1).length,
      'a search for bank 1 lights its balls on the package view');
    await page.click('#clear');
    await page.waitForFunction(() => document.querySelectorAll('#package .site.hl').length === 0);

    // The led bus dropped on the fourth pin of bank 2 runs on along the edge in bit order.
    const bank2 = alongTheEdge(device, 2);
    const start = bank2[3];
    await page.dragAndDrop('#ports tr[data-bus-row="led"]', `#package .site[data-name="${start.name}"]`);
    await page.waitForFunction(() => document.querySelector('#ports tr[data-id="port:led[11]"] .pin').textContent !== '—');
    let state = await api(page, url, 'state');
    const expected = bank2.slice(3, 15).map((pin) => pin.name);
    const placed = Array.from({ length: 12 }, (_, bit) => pinOf(state, `led[${bit}]`));
    check(JSON.stringify(placed) === JSON.stringify(expected),
      `the led bus row dragged from the table: its 12 bits went in order onto ${start.name} and the next pins of bank 2: ${placed.join(' ')}`);
    const named = await page.$$eval('#package .labels text', (all) => all.map((t) => t.textContent));
    check(named.includes('led[0]') && named.includes('led[11]'), 'the view names the ports on their balls');
    check((await page.textContent('#bankCounts')).includes('Bank 2 (bottom): 12 used'),
      'the bank counts say 12 used in bank 2');

    // rst to the first free pin of bank 2 by its panel; then dragged onto led[0]: a swap.
    await page.click('#ports tr[data-id="port:rst"]');
    await page.waitForSelector('#pinChoice');
    check(await page.evaluate(() => !/-1/.test(document.querySelector('#properties-panel').textContent)) &&
          (await page.textContent('#properties-panel')).includes('—'), 'the panel of rst, no bus bit without a pin, says — for Bit and Bank, never -1');
    const free = bank2.find((pin) => !expected.includes(pin.name));
    await page.selectOption('#pinChoice', free.name);
    await page.waitForFunction((pin) => document.querySelector('#ports tr[data-id="port:rst"] .pin').textContent === pin, free.name);
    let asked = '';
    page.once('dialog', (dialog) => { asked = dialog.message(); dialog.accept(); });
    await page.dragAndDrop('#ports tr[data-id="port:rst"]', `#package .site[data-name="${start.name}"]`);
    await page.waitForFunction((pin) => document.querySelector('#ports tr[data-id="port:rst"] .pin').textContent === pin, start.name);
    state = await api(page, url, 'state');
    check(asked.includes(`${start.name} holds led[0]`) && pinOf(state, 'led[0]') === free.name,
      `dropping rst on led[0]'s ball asks, then swaps: led[0] now on ${free.name}`);
    await page.keyboard.press('Control+z');
    await page.waitForFunction((pin) => document.querySelector('#ports tr[data-id="port:rst"] .pin').textContent === pin, free.name);
    state = await api(page, url, 'state');
    check(pinOf(state, 'led[0]') === start.name, 'one undo puts both back');

    // led[5] locked from its ball's panel; Re-place moves the others, not it.
    const kept = pinOf(state, 'led[5]');
    await page.click(`#package .site[data-name="${kept}"]`);
    await page.waitForSelector('#lockChoice');
    check((await page.textContent('#properties-panel a.holder')) === 'led[5]', 'a ball\'s panel names the port it holds');
    await page.check('#lockChoice');
    await page.waitForFunction(() => fetch('/api/state').then((r) => r.json())
      .then((s) => s.ports.find((p) => p.name === 'led[5]').locked));
    const before = await api(page, url, 'state');
    await page.click('#replace');
    await page.waitForFunction((revision) => fetch('/api/state').then((r) => r.json()).then((s) => s.revision > revision), before.revision);
    state = await api(page, url, 'state');
    const moved = state.ports.filter((p) => p.name !== 'led[5]' && p.pin !== pinOf(before, p.name));
    check(pinOf(state, 'led[5]') === kept && state.ports.every((p) => p.pin) && moved.length > 0,
      `Re-place keeps locked led[5] on ${kept} and places the others again (${moved.length} moved)`);

    // Pull-up on rst in its panel, saved, read back; nextpnr takes the file.
    await page.click('#ports tr[data-id="port:rst"]');
    await page.waitForSelector('#pullupChoice');
    await page.selectOption('#pullupChoice', 'yes');
    await page.waitForFunction(() => fetch('/api/state').then((r) => r.json())
      .then((s) => s.ports.find((p) => p.name === 'rst').pullup === 'yes'));
    await page.click('#save');
    await page.waitForFunction(() => document.querySelector('#saved').textContent === 'saved');
    const saved = readFileSync(pcf, 'utf8');
    check(new RegExp(`^set_io -pullup yes rst ${pinOf(state, 'rst')}$`, 'm').test(saved),
      'the saved file gives rst -pullup yes on its set_io line');
    check(new RegExp(`^set_io led\\[5\\] ${kept} # locked$`, 'm').test(saved), 'and marks led[5] locked');
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await page.click('#ports tr[data-id="port:rst"]');
    await page.waitForSelector('#pullupChoice');
    check(await page.inputValue('#pullupChoice') === 'yes', 'read back, the panel shows the pull-up');
    const log = spawnSync('nextpnr-ice40', ['--hx8k', '--package', 'ct256', '--json', netlist,
      '--pcf', pcf, '--asc', path.join(folder, 'top.asc')], { encoding: 'utf8' });
    check(log.status === 0, `nextpnr-ice40 places the design with that file${log.status ? ': ' + log.stderr.slice(-400) : ''}`);

    if (screenshot) {
      await page.click('#ports tr[data-id="port:led[0]"]');
      await page.waitForSelector('.buschip');
      await page.screenshot({ path: screenshot });
      console.log(`# screenshot: ${screenshot}`);
    }
    check(errors.length === 0, `the page raised no error${errors.length ? ': ' + errors.join('; ') : ''}`);
    await page.close();
  } finally {
    await stopEditor(server);
  }
}

// sg48: pins around four sides from pin 1, the LED driver's pads, the bottom view.
async function noLead(browser) {
  const folder = path.join(work, 'sg48');
  const source = path.join(folder, 'top.v');
  mkdirSync(folder, { recursive: true });
  writeFileSync(source, SG48_DESIGN);
  const netlist = synthesise(folder, source);
  const pcf = path.join(folder, 'top.pcf');
  writeFileSync(pcf, '');
  const { server, url } = await serve(['--design', netlist, '--pcf', pcf, '--device', '5k', '--package', 'sg48']);
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await ready(page, `${url}#view=package`);
    const layout = await api(page, url, 'package');
    const device = await api(page, url, 'device');
    const count = (selector) => page.locator(selector).count();
    check(layout.kind === 'perimeter' && await count('#package .site') === 48 &&
          await count('#package .site.io') === device.pins.length &&
          await count('#package .site.other') === 48 - device.pins.length,
      `sg48: 48 pins around four sides, ${48 - device.pins.length} of them not I/O`);
    const first = await page.$eval('#package .site.first', (g) => g.dataset.name);
    check(first === '1', 'pin 1 is marked');
    const box = (name) => page.$eval(`#package .site[data-name="${name}"] .pad`, (r) => ({ x: Number(r.getAttribute('x')), y: Number(r.getAttribute('y')) }));
    const [one, twelve, thirteen] = [await box('1'), await box('12'), await box('13')];
    check(one.x === twelve.x && one.y < twelve.y && thirteen.y > twelve.y,
      'top view: pins 1 to 12 down the left side, 13 on along the bottom');
    const leds = device.pins.filter((pin) => /LED/.test(pin.role));
    check(leds.length === 3 && await count('#package .site.role') >= 3,
      `the LED driver's pads ${leds.map((p) => p.name).join(', ')} carry their mark`);
    await page.click('#auto');
    await page.waitForFunction(() => document.querySelectorAll('#package .labels text').length > 0);
    const state = await api(page, url, 'state');
    check(leds.every((pin) => state.assignments[pin.name]?.startsWith('rgb[')), 'Auto puts rgb on the LED pads');
    const labels = await page.$$eval('#package .labels text', (all) => all.map((t) => t.textContent));
    check(labels.includes('rgb[0]') && labels.length === state.ports.length, 'every placed port is named beside its pin');
    await page.check('#bottomView');
    await page.waitForSelector('#package[data-bottom="true"]');
    const mirrored = await box('1');
    check(mirrored.x > twelve.x + 100, 'bottom view: pin 1 on the right side');
    await page.close();
  } finally {
    await stopEditor(server);
  }
}

let browser = null;
await runTest(async () => {
  browser = await launch(work, { width: 1280, height: 800 });
  await ballGrid(browser);
  await noLead(browser);
}, () => ({ browser }));
