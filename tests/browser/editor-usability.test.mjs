// The page as a new user meets it, in chromium at 1024×700 on the 8k part (ct256): the
// layout, the keyboard and screen-reader roles, the port table, search, refusals, the
// problem list, the pin chooser, undo and redo, and a save with errors. One page load
// serves them all.
//
//   node editor-usability.test.mjs VENLOMER WORKDIR
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { check, launch, netlist, runTest, startEditor } from './harness.mjs';

const [venlomer, work] = process.argv.slice(2);
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const design = path.join(work, 'top.json');
const pcf = path.join(work, 'top.pcf');
writeFileSync(design, netlist({ clk: ['input', 1], sw: ['input', 4], led: ['output', 8], tx: ['output', 1] }, ['clk']));
// A board file half done: sw[0] before tx, which holds C3; a slip on led[7].
const board = '# board\nset_io sw[0] B1\nset_io tx C3\nset_io led[0] A1\nset_io led[7] Z99\n';
writeFileSync(pcf, board);

const server = await startEditor(venlomer, ['--design', design, '--pcf', pcf, '--device', '8k']);
let browser = null;
await runTest(async () => {
  browser = await launch(work, { width: 1024, height: 700 });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  const device = await (await page.request.get(`${server.url}api/device`)).json();
  const count = (selector) => page.locator(selector).count();
  check(await count('#floorplan rect') === 1152 && await count('#floorplan circle.pin') === 206,
    'the 8k floorplan shows its 1152 tiles and the 206 pins of ct256');
  const text = (selector) => page.textContent(selector);
  const pinOf = (port) => text(`#ports tr[data-id="port:${port}"] .pin`);
  const waitPin = (port, pin) => page.waitForFunction(([p, q]) =>
    document.querySelector(`#ports tr[data-id="port:${p}"] .pin`).textContent === q, [port, pin]);

  // ---- layout and names -------------------------------------------------------------
  const box = (selector) => page.locator(selector).boundingBox();
  check((await box('#search')).height < 45, 'at 1024×700 the search row does not wrap');
  const plan = await box('#floorplan');
  // The view switch takes one row above the picture; the die keeps well over 400 px.
  check(plan.width >= 400 && plan.height >= 500, `and the floorplan keeps its size (${plan.width}×${plan.height})`);
  check(await page.getByRole('combobox', { name: 'Find', exact: true }).count() === 1,
    'the property box is named by its visible label "Find"');
  const labelSize = await page.$eval('#floorplan text.label', (t) => parseFloat(getComputedStyle(t).fontSize));
  check(labelSize >= 10, `pin labels are at least 10 px (${labelSize})`);
  const banks = await page.$$eval('#floorplan text.bank', (all) => all.map((t) => t.textContent).sort());
  check(banks.join() === 'bank 0,bank 1,bank 2,bank 3', 'each bank is named in text beside its edge');

  // ---- problems: short, errors first, links -----------------------------------------
  const problems = await page.$$eval('#problems li', (all) => all.map((li) => [li.className, li.textContent]));
  check(problems.length > 0 && problems.every(([, t]) => !t.includes(work)), 'problems name the files without their folder');
  const firstWarning = problems.findIndex(([c]) => c === 'warning');
  check(problems[0][0] === 'error' && problems.slice(firstWarning).every(([c]) => c === 'warning'),
    'errors come before warnings');
  await page.click('#problems li.warning a[data-id="port:led[3]"]');
  await page.waitForSelector('#ports tr[data-id="port:led[3]"].sel');
  check(true, 'a problem is a link to its port');

  // ---- tree by keyboard -------------------------------------------------------------
  check(await count('#tree [role="tree"]') === 1 && await count('#tree li[role="treeitem"][aria-expanded]') >= 2,
    'the tree is a tree of treeitems that say whether they are open');
  await page.focus('#tree li[tabindex="0"]');
  await page.keyboard.press('ArrowDown');
  const bankNode = await page.evaluate(() => document.activeElement.dataset.id);
  await page.keyboard.press('Enter');
  await page.waitForFunction((id) => document.querySelector(`#tree li[data-id="${id}"]`).getAttribute('aria-selected') === 'true', bankNode);
  check(bankNode?.startsWith('bank:') && await count('#floorplan circle.sel') > 0, `Down and Enter in the tree select ${bankNode} and its pins`);
  await page.keyboard.press('ArrowLeft');
  check(await page.evaluate(() => document.activeElement.getAttribute('aria-expanded')) === 'true', 'Left goes back to the open parent');

  // ---- the selection colour on the floorplan ----------------------------------------
  const strokes = await page.$$eval('#floorplan circle.sel', (all) => [...new Set(all.map((c) => getComputedStyle(c).stroke))]);
  const wanted = await page.evaluate((hex) => {
    const probe = document.createElement('i');
    probe.style.color = hex;
    document.body.append(probe);
    const rgb = getComputedStyle(probe).color;
    probe.remove();
    return rgb;
  }, device.selectedPath[1]);
  check(strokes.length === 1 && strokes[0] === wanted, `selected pins are ringed in the selection colour (${strokes})`);

  // ---- pins by keyboard -------------------------------------------------------------
  await page.focus('#floorplan circle[tabindex="0"]');
  const firstPin = await page.evaluate(() => document.activeElement.dataset.name);
  await page.keyboard.press('ArrowRight');
  const nextPin = await page.evaluate(() => document.activeElement.dataset.name);
  check(firstPin === 'A1' && nextPin === 'A2', `pins are walked in counting order (${firstPin}, ${nextPin})`);
  await page.keyboard.press('Enter');
  await page.waitForSelector('#floorplan circle[data-name="A2"].sel');
  const label = await page.getAttribute('#floorplan circle[data-name="A2"]', 'aria-label');
  check(/^pin A2, bank \d/.test(label) && await page.getAttribute('#floorplan circle[data-name="A2"]', 'role') === 'button',
    `a pin is a button named with its bank (${label})`);

  // ---- the port table ---------------------------------------------------------------
  await page.click('#ports th button[data-sort="pin"]');
  const byPin = await page.$$eval('#ports tr[data-id]:not([hidden])', (rows) => rows.map((r) => r.querySelector('.pin').textContent));
  const placed = byPin.filter((p) => p !== '—');
  check(placed.join() === 'A1,B1,C3,Z99' && byPin.slice(placed.length).every((p) => p === '—'),
    `sorted by pin: placed ports in pin order, then the rest (${byPin.join(' ')})`);
  await page.click('#ports th button[data-sort="name"]');
  await page.selectOption('#portFilter', 'unassigned');
  const open = await page.$$eval('#ports tr[data-id]:not([hidden])', (rows) => rows.map((r) => r.dataset.id));
  check(open.length === 10 && !open.includes('port:tx'), 'the unassigned filter shows the ten ports without a pin');
  await page.selectOption('#portFilter', 'clocks');
  check((await page.$$eval('#ports tr[data-id]:not([hidden])', (rows) => rows.map((r) => r.dataset.id))).join() === 'port:clk',
    'the clocks filter shows clk alone');
  await page.selectOption('#portFilter', '');
  await page.click('#ports tr[data-bus-row="led"]');
  check(await count('#ports tr[data-bus="led"]:not([hidden])') === 0 &&
    await page.getAttribute('#ports tr[data-bus-row="led"]', 'aria-expanded') === 'false', 'a bus row folds its bits');
  await page.click('#ports tr[data-bus-row="led"]');
  check(await count('#ports tr[data-bus="led"]:not([hidden])') === 8, 'and unfolds them');
  // clk, then the row of bus led, then its first bit.
  await page.focus('#ports tr[data-id="port:clk"]');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowLeft');
  check(await count('#ports tr[data-bus="led"]:not([hidden])') === 0, 'Left on a bus row folds it');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  const rowNow = await page.evaluate(() => document.activeElement.dataset.id);
  await page.waitForSelector(`#ports tr[data-id="${rowNow}"].sel`);
  check(rowNow === 'port:led[0]' && await page.getAttribute(`#ports tr[data-id="${rowNow}"]`, 'aria-selected') === 'true',
    `Right unfolds it, Down and Enter select its first bit (${rowNow})`);

  // ---- the chooser: order, what suits, a refusal ------------------------------------
  await page.click('#ports tr[data-id="port:clk"]');
  await page.waitForFunction(() => document.querySelector('#properties-panel .what')?.textContent === 'port:clk');
  const offered = () => page.$$eval('#pinChoice option', (all) => all.map((o) => o.value).filter(Boolean));
  const gbuf = device.pins.filter((p) => p.gbuf).map((p) => p.name).sort();
  check((await offered()).slice().sort().join() === gbuf.join(), `a clock is offered the global-buffer pins (${gbuf.join(' ')})`);
  await page.uncheck('#pinSuits');
  const all = await offered();
  check(all.indexOf('A2') < all.indexOf('A10') && all.indexOf('A1') > all.indexOf('T16'),
    'without that filter: free pins first in counting order (A2 before A10), held ones after');
  await page.selectOption('#pinBank', '1');
  const bankOne = new Set(device.pins.filter((p) => p.bank === 1).map((p) => p.name));
  check((await offered()).every((p) => bankOne.has(p)), 'the bank filter leaves that bank\'s pins');
  await page.selectOption('#pinBank', '');

  await page.click('#ports tr[data-id="port:sw[0]"]');
  await page.waitForFunction(() => document.querySelector('#properties-panel .what')?.textContent === 'port:sw[0]');
  await page.selectOption('#pinChoice', 'C3');
  await page.waitForSelector('#message:not([hidden])');
  const refusal = await text('#messageText');
  check(refusal.includes("already holds port 'tx'") && !refusal.includes("holds port 'sw[0]'"),
    `a refusal names the port that holds the pin (${refusal})`);
  check(await page.inputValue('#pinChoice') === 'B1', 'and the chooser goes back to the pin the port is on');
  check(await pinOf('sw[0]') === 'B1', 'nothing moved');
  await page.waitForTimeout(5500);
  check(await page.isVisible('#message'), 'a refusal stays until it is dismissed');
  await page.click('#dismiss');
  check(!await page.isVisible('#message'), 'and goes when it is');

  await page.dragAndDrop('#ports tr[data-id="port:sw[1]"]', '#floorplan circle[data-name="B2"]');
  await waitPin('sw[1]', 'B2');
  check(await text('#saved') === 'unsaved', 'a drop onto a pin assigns it and the plan shows unsaved');

  // ---- search -------------------------------------------------------------------------
  await page.fill('#property', 'Name');
  await page.fill('#value', 'led');
  await page.click('#flagMenu summary');
  await page.uncheck('#flag-exact');
  await page.check('#flag-substring');
  await page.click('#flagMenu summary');
  await page.click('#search button[type="submit"]');
  await page.waitForFunction(() => document.querySelector('#found').textContent !== '');
  check(await text('#found') === '8 ports found · 1 lit', `a port search counts ports and lights their pins (${await text('#found')})`);
  check(await count('#floorplan circle.hl') === 1 && await count('#floorplan circle.hl[data-name="A1"]') === 1,
    'led[0]\'s pin A1 is lit (led[7]\'s Z99 is no pin of the package)');
  await page.fill('#property', 'Bank');
  await page.click('#flagMenu summary');
  await page.check('#flag-exact');
  await page.uncheck('#flag-substring');
  await page.click('#flagMenu summary');
  await page.click('header h1');
  await page.keyboard.press('/');
  check(await page.evaluate(() => document.activeElement.id) === 'value', '/ goes to the search box');
  await page.fill('#value', '0');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /pins/.test(document.querySelector('#found').textContent));
  const bank0 = device.pins.filter((p) => p.bank === 0).length;
  check(new RegExp(`^${bank0} pins(, \\d+ ports?)? found · ${bank0} lit$`).test(await text('#found')),
    `a bank search counts its pins apart from its ports (${await text('#found')})`);
  const lit = await page.$$eval('#floorplan circle.hl', (all) => [...new Set(all.map((c) => c.getAttribute('fill')))]);
  check(lit.length === 1 && lit[0] === device.selectedPath[0], 'in the first selected-path colour');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('#floorplan circle.hl').length === 0);
  check(await text('#found') === '', 'Esc clears the search');

  // A search brings what it found into view; Fit shows the whole device again.
  const viewBox = () => page.getAttribute('#floorplan', 'viewBox');
  const whole = await viewBox();
  const frame = await box('#floorplan');
  await page.mouse.move(frame.x + 5, frame.y + frame.height - 5);
  for (let i = 0; i < 12; i += 1) await page.mouse.wheel(0, -100);
  await page.waitForFunction((w) => document.querySelector('#floorplan').getAttribute('viewBox') !== w, whole);
  const inView = (name) => page.$eval(`#floorplan circle[data-name="${name}"]`, (c) => {
    const [x, y, w, h] = c.ownerSVGElement.getAttribute('viewBox').split(' ').map(Number);
    const cx = Number(c.getAttribute('cx'));
    const cy = Number(c.getAttribute('cy'));
    return cx >= x && cx <= x + w && cy >= y && cy <= y + h;
  });
  check(!await inView('T16'), 'zoomed into a corner, pin T16 is out of view');
  await page.fill('#property', 'Name');
  await page.fill('#value', 'T16');
  await page.click('#search button[type="submit"]');
  await page.waitForFunction(() => document.querySelectorAll('#floorplan circle.hl').length === 1);
  check(await inView('T16'), 'a search brings its match into view');
  await page.click('#fit');
  check(await viewBox() === whole, 'Fit shows the whole device');

  // A new error clears the count of the search before it.
  await page.fill('#value', '(');
  await page.click('#flagMenu summary');
  await page.check('#flag-regexp');
  await page.click('#flagMenu summary');
  await page.click('#search button[type="submit"]');
  await page.waitForSelector('#message:not([hidden])');
  check(await text('#found') === '', 'an error leaves no old count beside it');
  await page.click('#dismiss');

  // ---- keys in a text field stay there ----------------------------------------------
  await page.click('#ports tr[data-id="port:tx"]');
  await page.waitForSelector('#ports tr[data-id="port:tx"].sel');
  await page.focus('#value');
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Delete');
  await page.keyboard.press('Control+y');
  await page.waitForTimeout(300);
  check(await pinOf('sw[1]') === 'B2' && await pinOf('tx') === 'C3', 'Ctrl+Z, Delete and Ctrl+Y typed in the search box leave the plan alone');
  await page.focus('#ports tr[data-id="port:tx"]');
  await page.keyboard.press('Delete');
  await waitPin('tx', '—');
  await page.keyboard.press('Control+z');
  await waitPin('tx', 'C3');
  await page.keyboard.press('Control+y');
  await waitPin('tx', '—');
  await page.keyboard.press('Control+z');
  await waitPin('tx', 'C3');
  await page.keyboard.press('Control+Shift+Z');
  await waitPin('tx', '—');
  check(true, 'outside a field, Delete takes the selected port off its pin; Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo');

  // ---- a save with errors is asked first ----------------------------------------------
  let asked = '';
  page.once('dialog', (dialog) => { asked = dialog.message(); dialog.dismiss(); });
  await page.click('#save');
  await page.waitForTimeout(300);
  check(/has 1 error/.test(asked) && readFileSync(pcf, 'utf8') === board, `Save asks about the errors first and, told no, writes nothing (${asked})`);
  page.once('dialog', (dialog) => dialog.accept());
  await page.keyboard.press('Control+s');
  await page.waitForFunction(() => document.querySelector('#saved').textContent === 'saved');
  check(readFileSync(pcf, 'utf8').includes('set_io sw[1] B2'), 'asked again by Ctrl+S and told yes, it writes the plan');
  check(errors.length === 0, `the page raised no error${errors.length ? ': ' + errors.join('; ') : ''}`);
}, () => ({ browser, server }));
