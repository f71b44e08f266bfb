// What the editor's page tests share: a `venlomer edit` on a free port, Debian's chromium
// headless with a fresh profile, and a check that says what it checked.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

export const CHROMIUM = '/usr/bin/chromium';

export function check(condition, what) {
  if (!condition) throw new Error(what);
  console.log(`ok - ${what}`);
}

export function fail(why) {
  console.error(`FAIL: ${why}`);
  process.exit(1);
}

// Programs the test runs besides the editor: a missing one fails the test at once, naming
// what installs it.
export function requireTools(...tools) {
  for (const tool of tools) {
    if (spawnSync('which', [tool]).status !== 0) fail(`${tool} is not installed: run scripts/bootstrap`);
  }
}

// `source` synthesised by yosys into FOLDER/top.json, whose path is returned.
export function synthesise(folder, source) {
  mkdirSync(folder, { recursive: true });
  const netlist = path.join(folder, 'top.json');
  const synth = spawnSync('yosys', ['-q', '-p', `synth_ice40 -top top -json ${netlist}`, source],
    { encoding: 'utf8' });
  if (synth.status !== 0) fail(`yosys failed: ${synth.stderr}`);
  return netlist;
}

// `venlomer edit` with `args`: once it prints its address, {child, exited, url, port,
// output()} (`exited` settles when it is gone, `port` is the one it took, so a test may
// start it again there); when it exits first, {code, output()}.
export function runEditor(venlomer, args, seconds = 60) {
  const child = spawn(venlomer, ['edit', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  let out = '';
  const output = () => out;
  child.stderr.on('data', (chunk) => { out += chunk; process.stderr.write(chunk); });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no URL within ${seconds} s: ${out}`)), seconds * 1000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) {
        clearTimeout(timer);
        resolve({ child, exited, url: found[0], port: Number(found[1]), output });
      }
    });
    exited.then((code) => {
      clearTimeout(timer);
      resolve({ code, output });
    });
  });
}

// The server, or an error when it exits before printing its address.
export async function startEditor(venlomer, args, seconds = 60) {
  const run = await runEditor(venlomer, args, seconds);
  if (!run.url) throw new Error(`venlomer edit exited with ${run.code}: ${run.output()}`);
  return run;
}

export async function stopEditor(server) {
  if (server.child.exitCode !== null) return;
  server.child.kill('SIGTERM');
  await server.exited;
}

// The test's body; then, whatever happened, the browser closed and the editor stopped
// (`parts` names them as they are then: a test may have started its editor again). Exits
// 1, saying why, when a check failed.
export async function runTest(body, parts) {
  let status = 0;
  try {
    await body();
  } catch (error) {
    console.error(`FAIL: ${error.stack || error}`);
    status = 1;
  } finally {
    const { browser, server } = parts();
    await browser?.close();
    if (server) await stopEditor(server);
  }
  process.exit(status);
}

export async function launch(work, viewport) {
  let chromium;
  try {
    ({ chromium } = createRequire(import.meta.url)('playwright-core'));
  } catch {
    fail('playwright-core is not installed: run scripts/bootstrap');
  }
  if (!existsSync(CHROMIUM)) fail(`${CHROMIUM} is not installed: run scripts/bootstrap`);
  return chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: CHROMIUM,
    headless: true,
    viewport,
    bypassCSP: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// A yosys JSON netlist of module top: `ports` maps a name to [direction, width]; the
// clock ports drive a flip-flop's C, as synthesis leaves them.
export function netlist(ports, clocks = []) {
  let bit = 2;
  const entries = {};
  const bits = {};
  for (const [name, [direction, width]] of Object.entries(ports)) {
    bits[name] = Array.from({ length: width }, () => bit++);
    entries[name] = { direction, bits: bits[name] };
  }
  const cells = {};
  for (const clock of clocks) {
    cells[`q_${clock}`] = { type: 'SB_DFF', connections: { C: [bits[clock][0]], D: [bit], Q: [bit + 1] } };
    bit += 2;
  }
  return JSON.stringify({ creator: 'Yosys', modules: { top: { attributes: { top: '1' }, ports: entries, cells, netnames: {} } } });
}
