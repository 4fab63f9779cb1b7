// The browser version's targets, measured: what a phone downloads (every file of the
// site, compressed as a server would send it), the time from opening the page to the
// title screen's first frame from a local server in headless Chromium, and the page's
// memory once a game is under way.
//
//   node bench/web_bench.mjs [SITE_DIR] [RUNS]      (default build-web/site, 5 runs)
//
// Prints one line per measure with its target, and exits with 1 when a target is missed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launchChromium, phonePage, serveSite, titleShown} from '../tests/web/chromium.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 5);
const MB = 1024 * 1024;
let missed = 0;
function report(name, value, unit, target) {
  const ok = value <= target;
  if (!ok) missed++;
  console.log(`${ok ? 'ok  ' : 'MISS'} ${name}: ${value.toFixed(unit === 'MB' ? 2 : 0)} ${unit} (target <= ${target} ${unit})`);
}

// --- Transfer size ---------------------------------------------------------------------
let raw = 0, gzip = 0, brotli = 0;
const rows = [];
for (const name of fs.readdirSync(site).sort()) {
  const data = fs.readFileSync(path.join(site, name));
  const g = zlib.gzipSync(data, {level: 9}).length;
  const b = zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  raw += data.length;
  gzip += g;
  brotli += b;
  rows.push(`  ${name.padEnd(22)} ${(data.length / 1024).toFixed(0).padStart(6)} KiB, gzip ${(g / 1024).toFixed(0).padStart(6)} KiB`);
}
console.log('files of the site:');
console.log(rows.join('\n'));
console.log(`  all: ${(raw / MB).toFixed(2)} MB as stored, ${(gzip / MB).toFixed(2)} MB gzip, ${(brotli / MB).toFixed(2)} MB brotli`);
report('transfer size, gzip', gzip / MB, 'MB', 5);

// --- Time to the title screen, and memory ----------------------------------------------
// The resident memory of Chromium's page processes (renderers) under the browser, largest.
function rendererRss(browserPid) {
  let largest = 0;
  for (const pid of fs.readdirSync('/proc').filter(n => /^\d+$/.test(n))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('--type=renderer')) continue;
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const ppid = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      const grand = Number(/PPid:\s+(\d+)/.exec(fs.readFileSync(`/proc/${ppid}/status`, 'utf8'))[1]);
      if (ppid !== browserPid && grand !== browserPid) continue;
      largest = Math.max(largest, Number(/VmRSS:\s+(\d+)/.exec(status)[1]) * 1024);
    } catch (e) { /* the process went */ }
  }
  return largest;
}

const server = await serveSite(site);
const browser = await launchChromium();
const times = [];
let memory = null;
let blankRss = 0;
try {
  // For comparison: what Chromium's page process holds for an empty page.
  {
    const context = await browser.createBrowserContext();
    const blank = await context.newPage();
    await blank.goto('about:blank');
    await new Promise(r => setTimeout(r, 500));
    blankRss = rendererRss(browser.process().pid);
    await context.close();
  }
  for (let i = 0; i < runs; ++i) {
    // A first visit each time: a fresh page in a fresh context, nothing cached.
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await page.goto(server.address);
    if (!(await titleShown(page))) throw new Error('the title screen did not show');
    times.push(await page.evaluate(() => window.tobrennaPage.titleShownAt));
    if (i === runs - 1) {
      // Memory with a game going: through the title and the preloader onto the game
      // screen (its pictures drawn), at the centres of Play and of the preloader's close
      // button (stage coordinates, 1280 x 800, stretched over the page).
      const tap = (x, y) => page.touchscreen.tap(915 * x / 1280, 412 * y / 800);
      const shown = p => page.evaluate(
          q => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], [q])).shown, p);
      await new Promise(r => setTimeout(r, 1000));
      await tap(640, 432);
      await new Promise(r => setTimeout(r, 4500));
      await tap(1125, 728);
      await new Promise(r => setTimeout(r, 2000));
      if (!(await shown('GAME'))) throw new Error('the game screen did not show for the memory measure');
      const session = await page.createCDPSession();
      await session.send('HeapProfiler.collectGarbage');
      const m = await page.metrics();
      const wasm = await page.evaluate(() => Module.HEAP8 ? Module.HEAP8.buffer.byteLength : 0);
      memory = {js: m.JSHeapUsedSize, wasm, rendererRss: rendererRss(browser.process().pid)};
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.stop();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`page open to the title screen's first frame, ${runs} first visits: ${times.map(t => t.toFixed(0)).join(', ')} ms`);
report('page open to the title screen, median', median, 'ms', 3000);
console.log(`memory: JavaScript heap ${(memory.js / MB).toFixed(1)} MB, WebAssembly memory ${(memory.wasm / MB).toFixed(1)} MB, ` +
            `page process resident ${(memory.rendererRss / MB).toFixed(1)} MB ` +
            `(an empty page's: ${(blankRss / MB).toFixed(1)} MB)`);
report('memory of the page (JavaScript heap + WebAssembly memory)', (memory.js + memory.wasm) / MB, 'MB', 150);
process.exit(missed ? 1 : 0);
