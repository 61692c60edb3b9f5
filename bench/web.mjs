// Load + consult of a base in the page's core under Node and in headless Chromium, beside native
// kbconsult, in one run: node bench/web.mjs BUILD_DIR RUL FCT GOAL [RUNS]
// Prints the best of RUNS (default 3) for each, in seconds. Chromium runs the core in the page
// (kbcore.js served on 127.0.0.1), timed with performance.now() around the calls.
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join, resolve, basename } from 'node:path';

const [build, rul, fct, goal, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);
const web = resolve(build, 'web');
const require = createRequire(resolve('package.json'));
const KbCore = require(join(web, 'kbcore.js'));
const { Core } = require(join(web, 'core.js'));
const files = [rul, fct].map((f) => ({ name: basename(f), bytes: readFileSync(f) }));

const best = (xs) => Math.min(...xs).toFixed(2);
const native = [];
for (let k = 0; k < runs; ++k) {
  const t = process.hrtime.bigint();
  spawnSync(resolve(build, 'kbconsult'), [rul, fct, '-g', goal, '--how'], { input: '', stdio: ['pipe', 'ignore', 'ignore'] });
  native.push(Number(process.hrtime.bigint() - t) / 1e9);
}
const node = [];
const wasmBinary = readFileSync(join(web, 'kbcore.wasm')); // Node's fetch cannot read a file
for (let k = 0; k < runs; ++k) {
  const core = await Core.create(KbCore, { wasmBinary });
  const t = performance.now();
  for (const f of files) core.load(f.name, f.bytes);
  const state = core.begin(goal);
  if (state.asking) throw new Error('the base asks');
  core.how();
  node.push((performance.now() - t) / 1000);
}
const server = createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname.slice(1);
  if (name === 'favicon.ico') return res.writeHead(404).end();
  if (name === '') return res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!DOCTYPE html><script src="kbcore.js"></script><script src="core.js"></script>');
  res.writeHead(200, { 'Content-Type': name.endsWith('.wasm') ? 'application/wasm' : 'text/javascript' });
  res.end(readFileSync(join(web, name)));
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const { chromium } = require('playwright-core');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--disable-gpu', '--disable-background-networking'] });
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
const chrome = [];
for (let k = 0; k < runs; ++k) {
  chrome.push(await page.evaluate(async ({ files, goal }) => {
    const core = await Core.create(KbCore);
    const bytes = files.map((f) => ({ name: f.name, bytes: Uint8Array.from(atob(f.data), (c) => c.charCodeAt(0)) }));
    const t = performance.now();
    for (const f of bytes) core.load(f.name, f.bytes);
    core.begin(goal);
    core.how();
    return (performance.now() - t) / 1000;
  }, { files: files.map((f) => ({ name: f.name, data: f.bytes.toString('base64') })), goal }));
}
await browser.close();
server.close();
console.log(`native kbconsult ${best(native)} s, Node ${best(node)} s (${(best(node) / best(native)).toFixed(2)}x), ` +
  `Chromium ${best(chrome)} s (${(best(chrome) / best(native)).toFixed(2)}x)`);
