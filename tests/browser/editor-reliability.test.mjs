// The page in chromium when things go wrong around it: the constraint file changed on disk
// before a Save (the page offers to re-apply its edits on the new file), and the server
// gone and back (the page covers itself and recovers). The bundled demo device keeps it
// quick; no synthesis needed.
//
//   node editor-reliability.test.mjs VENLOMER WORKDIR
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { check, launch, netlist, runTest, startEditor } from './harness.mjs';

const [venlomer, work] = process.argv.slice(2);
const chipdb = process.env.VENLOMER_DEMO_CHIPDB;

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const design = path.join(work, 'top.json');
const pcf = path.join(work, 'top.pcf');
writeFileSync(design, netlist({ a: ['input', 1], b: ['output', 1] }));
writeFileSync(pcf, '# pins\n');

function start(port, extra = []) {
  return startEditor(venlomer, ['--design', design, '--pcf', pcf, '--chipdb', chipdb,
    '--package', 'dq50', '--port', String(port), ...extra], 30);
}

let server = await start(0);
let browser = null;
await runTest(async () => {
  browser = await launch(work);
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });

  // An edit here, a line added by hand there, then Save.
  await page.click('#ports tr[data-id="port:b"]');
  await page.waitForSelector('#pinChoice');
  await page.selectOption('#pinChoice', '10');
  await page.waitForFunction(() => document.querySelector('#saved').textContent === 'unsaved');
  writeFileSync(pcf, '# pins\nset_io a 11\n');
  await page.click('#save');
  await page.waitForSelector('#conflict:not([hidden])');
  check(readFileSync(pcf, 'utf8') === '# pins\nset_io a 11\n', 'Save leaves a file changed on disk alone and asks');
  await page.click('#reapply');
  await page.waitForSelector('#conflict', { state: 'hidden' });
  await page.click('#save');
  await page.waitForFunction(() => document.querySelector('#saved').textContent === 'saved');
  check(readFileSync(pcf, 'utf8') === '# pins\nset_io a 11\nset_io b 10\n', 'the new file with this editor\'s edit on top is saved');

  // The server goes: the page covers itself instead of looking editable.
  server.child.kill('SIGTERM');
  await server.exited;
  await page.waitForSelector('#gone:not([hidden])', { timeout: 15000 });
  check(await page.isVisible('#gone'), 'the page says plainly that the server is gone');
  // And it comes back on the same port: the page starts over from its state.
  server = await start(server.port);
  await page.waitForSelector('#gone', { state: 'hidden', timeout: 15000 });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 15000 });
  const pin = await page.textContent('#ports tr[data-id="port:b"] .pin');
  check(pin === '10', 'and recovers when it is back');
}, () => ({ browser, server }));
