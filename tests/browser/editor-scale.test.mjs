// The page at 10,000 ports on the 8k part: a click on a port row must show its selection
// and its properties well within a tenth of a second on a quiet machine; the bound here
// is 300 ms so that a loaded two-core machine does not fail it, and the figures are
// printed. An edit answers what it changed, not the plan, and an answer older than the
// one shown is dropped.
//
//   node editor-scale.test.mjs VENLOMER WORKDIR
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { check, launch, netlist, runTest, startEditor } from './harness.mjs';

const [venlomer, work] = process.argv.slice(2);
const BITS = 10000;
const BOUND_MS = 300;
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const design = path.join(work, 'top.json');
const pcf = path.join(work, 'top.pcf');
writeFileSync(design, netlist({ clk: ['input', 1], d: ['input', BITS] }, ['clk']));
writeFileSync(pcf, '# wide\nset_io d[0] A1\n');

const server = await startEditor(venlomer, ['--design', design, '--pcf', pcf, '--device', '8k']);
let browser = null;
await runTest(async () => {
  browser = await launch(work, { width: 1400, height: 900 });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const opening = Date.now();
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 180000 });
  console.log(`# page ready ${Date.now() - opening} ms after opening it`);
  check(await page.locator('#ports tr[data-id]').count() === BITS + 1, `the table holds all ${BITS + 1} ports`);

  // A click, timed in the page from the event to the row marked and the panel filled.
  const click = (id) => page.evaluate(async (which) => {
    const row = document.querySelector(`#ports tr[data-id="${CSS.escape(which)}"]`);
    const start = performance.now();
    row.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    await new Promise((resolve) => {
      const give = performance.now() + 10000;
      const look = () => {
        const shown = document.querySelector('#properties-panel .what')?.textContent === which;
        if ((row.classList.contains('sel') && shown) || performance.now() > give) resolve();
        else requestAnimationFrame(look);
      };
      look();
    });
    return performance.now() - start;
  }, id);
  await click('port:d[1]'); // the first warms the caches
  const times = [];
  for (const bit of [5000, 9999, 17, 2500, 7500, 8888, 42]) times.push(await click(`port:d[${bit}]`));
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`# click to selection shown at ${BITS} ports: median ${median.toFixed(1)} ms, ` +
    `slowest ${times[times.length - 1].toFixed(1)} ms`);
  check(median < BOUND_MS, `a click shows its selection within ${BOUND_MS} ms (median ${median.toFixed(1)} ms)`);
  check(await page.locator('#ports tr.sel').count() === 1, 'and only the last clicked row is marked');

  // An edit: through the chooser, timed to the row showing the new pin.
  const assigned = await page.evaluate(async () => {
    const choose = document.querySelector('#pinChoice');
    const row = document.querySelector('#ports tr[data-id="port:d[42]"]');
    const start = performance.now();
    choose.value = 'B2';
    choose.dispatchEvent(new Event('change', { bubbles: true }));
    await new Promise((resolve) => {
      const give = performance.now() + 10000;
      const look = () => (row.querySelector('.pin').textContent === 'B2' || performance.now() > give
        ? resolve() : requestAnimationFrame(look));
      look();
    });
    return performance.now() - start;
  });
  // An edit runs the checks over every port, which a debug build takes its time over.
  console.log(`# assignment shown after ${assigned.toFixed(1)} ms`);
  check(assigned < 3 * BOUND_MS, `an assignment shows within ${3 * BOUND_MS} ms`);

  // What travels: the first state is the whole plan, an edit only its change.
  const whole = (await (await page.request.get(`${server.url}api/state`)).body()).length;
  const edit = await page.request.post(`${server.url}api/assign`, { data: { port: 'd[43]', pin: 'B3' } });
  const size = (await edit.body()).length;
  console.log(`# the whole state is ${whole} bytes, an edit's answer ${size}`);
  check(edit.ok() && size < 20000 && size * 50 < whole, 'an edit answers what it changed, not the plan');
  // The page did not see that edit: its next change skips a revision, so it starts over
  // from the whole state and shows both.
  await page.evaluate(() => {
    const choose = document.querySelector('#pinChoice');
    choose.value = 'B4';
    choose.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await page.waitForFunction(() => document.querySelector('#ports tr[data-id="port:d[42]"] .pin').textContent === 'B4');
  check(await page.textContent('#ports tr[data-id="port:d[43]"] .pin') === 'B3', 'a change made elsewhere shows after the next answer');

  // Two clicks whose answers come back out of order: the older one must not win.
  let held = 0;
  await page.route('**/api/select', async (route) => {
    const response = await route.fetch();
    if (held++ === 0) await new Promise((resolve) => setTimeout(resolve, 600));
    await route.fulfill({ response });
  });
  await page.click('#ports tr[data-id="port:d[100]"]');
  await page.click('#ports tr[data-id="port:d[200]"]');
  await page.waitForSelector('#ports tr[data-id="port:d[200]"].sel');
  await page.waitForTimeout(900);
  check(await page.locator('#ports tr.sel').count() === 1 &&
    await page.locator('#ports tr[data-id="port:d[200]"].sel').count() === 1,
    'an answer older than the one shown is dropped');
  await page.unroute('**/api/select');
  check(errors.length === 0, `the page raised no error${errors.length ? ': ' + errors.join('; ') : ''}`);
}, () => ({ browser, server }));
