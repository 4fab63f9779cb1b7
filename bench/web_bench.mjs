// The browser version's targets, measured: what a phone downloads (every file of the
// site, compressed as a server would send it), the time from opening the page to the
// title screen's first frame from a local server in headless Chromium, and the page's
// memory once a game is under way. Then what the page costs at rest, on the title and
// on the game screen (a question shown, its countdown over): the share of a core its
// page process (renderer) and the whole browser take, the page's own work as Chromium
// counts it, and the game's turns, display frames and drawings in that time, and the
// animation frames a second the page asks for. Then Lighthouse (from npm, installed
// into build-web/bench-packages on first use) on its mobile preset (simulated slow 4G,
// a 4x slower CPU) at 915 x 412, a phone held sideways: the performance score, Total
// Blocking Time and Speed Index of the game's page and of an empty page, served as
// scripts/web.sh serves them (tools/web/serve.py: precompressed files), and the bytes a
// first visit transfers before the title's first frame. LIGHTHOUSE_RUNS=0 leaves it out.
//
//   node bench/web_bench.mjs [SITE_DIR] [RUNS]      (default build-web/site, 5 runs;
//                                                    SECONDS_AT_REST=10 for each resting state)
//
// Prints one line per measure with its target, and exits with 1 when a target is missed.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {createRequire} from 'node:module';
import {fileURLToPath, pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import {launchChromium, phonePage, serveSite, titleShown} from '../tests/web/chromium.mjs';
import {wasmParts} from '../tools/web/wasm-parts.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 5);
const MB = 1024 * 1024;
let missed = 0;
function report(name, value, unit, target, atLeast = false) {
  const ok = atLeast ? value >= target : value <= target;
  if (!ok) missed++;
  console.log(`${ok ? 'ok  ' : 'MISS'} ${name}: ${value.toFixed(unit === 'MB' ? 2 : 0)} ${unit} ` +
              `(target ${atLeast ? '>=' : '<='} ${target} ${unit})`);
}
const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');

// --- Transfer size ---------------------------------------------------------------------
let raw = 0, gzip = 0, brotli = 0;
const rows = [];
const siteFiles = dir => fs.readdirSync(dir, {withFileTypes: true}).flatMap(
    e => e.isDirectory() ? siteFiles(path.join(dir, e.name)).map(f => path.join(e.name, f)) : [e.name]);
for (const name of siteFiles(site).sort()) {
  if (/\.(br|gz)$/.test(name)) continue;  // the precompressed forms of the files below
  const data = fs.readFileSync(path.join(site, name));
  const g = zlib.gzipSync(data, {level: 9}).length;
  const b = zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
  raw += data.length;
  gzip += g;
  brotli += b;
  if (!name.startsWith('pictures' + path.sep))
    rows.push(`  ${name.padEnd(22)} ${(data.length / 1024).toFixed(0).padStart(6)} KiB, gzip ${(g / 1024).toFixed(0).padStart(6)} KiB`);
}
{
  const pictures = siteFiles(site).filter(f => f.startsWith('pictures' + path.sep) && f.endsWith('.webp'));
  const bytes = pictures.reduce((n, f) => n + fs.statSync(path.join(site, f)).size, 0);
  rows.push(`  ${'pictures/'.padEnd(22)} ${(bytes / 1024).toFixed(0).padStart(6)} KiB in ${pictures.length} files, fetched after the start`);
}
console.log('files of the site:');
console.log(rows.join('\n'));
{
  // The module's code by part, where the build's symbol map is at hand (build-web/game).
  const symbols = path.join(site, '..', 'game', 'tobrenna.js.symbols');
  const parts = wasmParts(path.join(site, 'tobrenna.wasm'), symbols);
  if (parts.named) {
    console.log('tobrenna.wasm by part (KiB, before compression): ' +
                [...parts.code].map(([p, n]) => `${p} ${(n / 1024).toFixed(0)}`).join(', ') +
                `; data ${((parts.sections.data || 0) / 1024).toFixed(0)}`);
  }
}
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

// --- At rest ---------------------------------------------------------------------------
// The processes of the browser: pid -> {type, parent}.
function browserProcesses(browserPid) {
  const all = new Map();
  for (const pid of fs.readdirSync('/proc').filter(n => /^\d+$/.test(n))) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = /--type=([\w-]+)/.exec(cmd);
      all.set(Number(pid), {parent: Number(/PPid:\s+(\d+)/.exec(status)[1]), type: type ? type[1] : 'browser'});
    } catch (e) { /* the process went */ }
  }
  const mine = new Map();
  for (const [pid, p] of all) {
    for (let q = pid; q > 1 && all.has(q); q = all.get(q).parent) {
      if (q === browserPid) { mine.set(pid, p); break; }
    }
  }
  return mine;
}
// Nanoseconds on a core so far of every thread of the processes: {renderer, gpu, all}.
function cpuNs(browserPid) {
  const used = {renderer: 0, gpu: 0, all: 0};
  for (const [pid, p] of browserProcesses(browserPid)) {
    let ns = 0;
    try {
      for (const t of fs.readdirSync(`/proc/${pid}/task`))
        ns += Number(fs.readFileSync(`/proc/${pid}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
    } catch (e) { continue; }
    used.all += ns;
    if (p.type === 'renderer') used.renderer += ns;
    if (p.type === 'gpu-process') used.gpu += ns;
  }
  return used;
}
// Where the route's taps land, from the scripted driver (the same module under node).
const restRoute = [
  ['wait', 1000], ['tap', 'Titlescreen.play_btn'], ['wait', 4500], ['tap', 'PRELOADER.closeAd'],
  ['wait', 800], ['tap', 'GAME.TUTORIAL.tut1.close_tutorial1'], ['wait', 800],
  ['tap', 'GAME.TUTORIAL.tut2.close_tutorial2'], ['wait', 800], ['tap', 'GAME.TUTORIAL.tut3.close_tutorial3'],
  ['wait', 800], ['tap', 'GAME.variante.varianta_corecta'], ['wait', 1600],
  ['tap', 'GAME.TUTORIAL.tut5.close_tutorial5'], ['wait', 4200], ['tap', 'GAME.greatJob.next_photo'],
  ['wait', 7000],  // the countdown's five seconds, and more
];
function routeBounds() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-bench-'));
  try {
    const lines = ['advance 533'];
    for (const [what, arg] of restRoute) lines.push(...(what === 'wait' ? [`advance ${arg}`] : [`bounds ${arg}`, `tap ${arg}`]));
    for (let i = 1; i <= 8; ++i) lines.push(`bounds GAME.stichere.sticker${i}`);
    fs.writeFileSync(path.join(work, 'route.txt'), lines.join('\n') + '\n');
    const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', path.join(work, 'route.txt'),
                                      '--seed', '5', '--data-dir', path.join(work, 'data')], {encoding: 'utf8'});
    const bounds = out.trim().split('\n').map(l => JSON.parse(l)).filter(l => l.type === 'bounds');
    return Object.fromEntries(bounds.map(b => [b.path, b]));
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
}
const restSeconds = Number(process.env.SECONDS_AT_REST || 10);
const sleep = ms => new Promise(r => setTimeout(r, ms));
// The game's own counts, where the page has them: turns run, display frames, drawings.
const gameCounts = page => page.evaluate(
    () => typeof Module === 'object' && typeof Module._tobrenna_counts === 'function' ?
        JSON.parse(Module.ccall('tobrenna_counts', 'string', [], [])) : null);
async function atRest(browser, page, what) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metrics = async () =>
      Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map(m => [m.name, m.value]));
  const pid = browser.process().pid;
  const rafs = () => page.evaluate(() => window.tobrennaBenchFrames || 0);
  const [m0, c0, g0, r0, t0] = [await metrics(), cpuNs(pid), await gameCounts(page), await rafs(), process.hrtime.bigint()];
  await sleep(restSeconds * 1000);
  const [m1, c1, g1, r1, t1] = [await metrics(), cpuNs(pid), await gameCounts(page), await rafs(), process.hrtime.bigint()];
  await session.detach();
  const wall = Number(t1 - t0);
  const pct = ns => (100 * ns / wall).toFixed(2);
  const sec = k => (100 * (m1[k] - m0[k]) * 1e9 / wall).toFixed(2);
  let counts = '';
  if (g0 && g1) {
    const per = k => ((g1[k] - g0[k]) * 1e9 / wall).toFixed(1);
    counts = `\n    a second: ${per('steps')} turns, ${per('frames')} display frames, ${per('draws')} drawings of ` +
             `${per('rects')} rectangles, ${per('presents')} frames presented; frames ` +
             (g1.resting ? 'resting' : `kept going by ${g1.moving.join(', ') || 'nothing'}`);
  }
  const askedPerSecond = (r1 - r0) * 1e9 / wall;
  console.log(`at rest, ${what} (${restSeconds} s): ${askedPerSecond.toFixed(1)} animation frames a second asked for, ` +
              `page process ${pct(c1.renderer - c0.renderer)} % of a core, ` +
              `GPU process (SwiftShader) ${pct(c1.gpu - c0.gpu)} %, whole browser ${pct(c1.all - c0.all)} %; ` +
              `the page's tasks ${sec('TaskDuration')} %, its scripts ${sec('ScriptDuration')} %${counts}`);
  return {frames: askedPerSecond, renderer: 100 * (c1.renderer - c0.renderer) / wall};
}
// Counts the animation frames the page asks for, and times what each one runs.
const countFrames = page => page.evaluateOnNewDocument(() => {
  const ask = window.requestAnimationFrame.bind(window);
  window.tobrennaBenchFrames = 0;
  window.tobrennaBenchFrameTimes = [];
  window.requestAnimationFrame = f => {
    window.tobrennaBenchFrames++;
    return ask(t => {
      const start = performance.now();
      f(t);
      window.tobrennaBenchFrameTimes.push([start, performance.now() - start]);
    });
  };
});
// At a 4x slower CPU: the longest animation frame in the half second after each of
// eight taps, and the display refreshes (60 a second) those frames missed.
async function tapFrames(page, taps) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', {rate: 4});
  const longest = [];
  let missed = 0;
  for (const tap of taps) {
    const from = await page.evaluate(() => performance.now());
    await tap();
    await sleep(500);
    const times = await page.evaluate(f => window.tobrennaBenchFrameTimes.filter(([s]) => s >= f).map(([, d]) => d), from);
    longest.push(Math.max(0, ...times));
    missed += times.reduce((n, d) => n + Math.max(0, Math.ceil(d / (1000 / 60)) - 1), 0);
  }
  await session.send('Emulation.setCPUThrottlingRate', {rate: 1});
  await session.detach();
  return {longest, missed};
}
let emptyAtRest = {frames: 0, renderer: 0};
let emptyTaps = {longest: [0], missed: 0};
{
  const where = routeBounds();
  const restServer = await serveSite(site);
  const restBrowser = await launchChromium();
  try {
    // For comparison: an empty page, and one that asks for every animation frame and does nothing in it.
    for (const [what, script] of [['an empty page', ''],
                                  ['an empty page asking for every animation frame',
                                   '<script>(function f() { requestAnimationFrame(f); })();</script>']]) {
      const context = await restBrowser.createBrowserContext();
      const blank = await phonePage(context);
      await countFrames(blank);
      await blank.goto('data:text/html,' + encodeURIComponent(`<!doctype html><body>${script}</body>`));
      await sleep(1000);
      const r = await atRest(restBrowser, blank, what);
      if (!script) emptyAtRest = r;
      else emptyTaps = await tapFrames(blank, Array(8).fill(() => blank.touchscreen.tap(100, 100)));
      await context.close();
    }
    const context = await restBrowser.createBrowserContext();
    const page = await phonePage(context);
    await countFrames(page);
    await page.goto(restServer.address + '?seed=5');
    if (!(await titleShown(page))) throw new Error('the title screen did not show');
    await sleep(3000);
    await atRest(restBrowser, page, 'title');
    // Again from the start, this time along the route to the game screen.
    await page.reload();
    if (!(await titleShown(page))) throw new Error('the title screen did not show');
    for (const [what, arg] of restRoute) {
      if (what === 'wait') { await sleep(arg); continue; }
      const b = where[arg];
      await page.touchscreen.tap(915 * (b.x + b.width / 2) / 1280, 412 * (b.y + b.height / 2) / 800);
    }
    const shown = await page.evaluate(
        () => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], ['GAME.variante'])).shown);
    if (!shown) throw new Error('the question did not show for the measure at rest');
    const game = await atRest(restBrowser, page, 'game screen, question shown, countdown over');
    report('game screen at rest, animation frames asked for', game.frames, '/s', 0);
    report('game screen at rest, page process beyond an empty page\'s', game.renderer - emptyAtRest.renderer, '% of a core', 1);
    // Eight stickers peeled, one at a time, at a 4x slower CPU.
    const peel = await tapFrames(page, [1, 2, 3, 4, 5, 6, 7, 8].map(i => () => {
      const b = where[`GAME.stichere.sticker${i}`];
      return page.touchscreen.tap(915 * (b.x + b.width / 2) / 1280, 412 * (b.y + b.height / 2) / 800);
    }));
    console.log(`a sticker's tap at a 4x slower CPU, eight peels: longest frame ${peel.longest.map(v => v.toFixed(1)).join(', ')} ms, ` +
                `${peel.missed} display refreshes missed (an empty page asking for every frame, tapped: longest ` +
                `${emptyTaps.longest.map(v => v.toFixed(1)).join(', ')} ms, ${emptyTaps.missed} missed)`);
    report('a sticker\'s tap frame at a 4x slower CPU, longest of eight', Math.max(...peel.longest), 'ms', 1000 / 60);
    await context.close();
  } finally {
    await restBrowser.close();
    restServer.stop();
  }
}

// --- Lighthouse, and the bytes before the title ------------------------------------------
// The site served as scripts/web.sh serves it; an empty page from the same server kind.
async function startServe(dir) {
  const child = spawn('python3', [path.join(repo, 'tools', 'web', 'serve.py'), dir, '--port', '0', '--bind', '127.0.0.1'],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const first = await new Promise((resolve, reject) => {
    readline.createInterface({input: child.stdout}).once('line', resolve);
    child.once('exit', code => reject(new Error(`the server ended (${code})`)));
  });
  return {address: /serving (\S+)/.exec(first)[1], stop: () => child.kill()};
}
// Lighthouse from npm, pinned in bench/lighthouse (12: the major that runs on Node 20).
function lighthouseModule() {
  const packages = process.env.TOBRENNA_BENCH_PACKAGES || path.join(repo, 'build-web', 'bench-packages');
  const pinned = path.join(repo, 'bench', 'lighthouse');
  const lock = path.join(packages, 'package-lock.json');
  if (!fs.existsSync(path.join(packages, 'node_modules', 'lighthouse')) ||
      !fs.existsSync(lock) || !fs.readFileSync(lock).equals(fs.readFileSync(path.join(pinned, 'package-lock.json')))) {
    fs.mkdirSync(packages, {recursive: true});
    for (const f of ['package.json', 'package-lock.json']) fs.copyFileSync(path.join(pinned, f), path.join(packages, f));
    execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], {cwd: packages, stdio: 'inherit'});
  }
  return pathToFileURL(createRequire(path.join(packages, 'package.json')).resolve('lighthouse')).href;
}
const lighthouseRuns = Number(process.env.LIGHTHOUSE_RUNS ?? 3);
{
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-empty-'));
  // (One word on it: Lighthouse refuses a page that paints nothing.)
  fs.writeFileSync(path.join(empty, 'index.html'), '<!doctype html><html lang="en"><title>empty</title><body><p>empty</p></body></html>\n');
  const gameServer = await startServe(site);
  const emptyServer = await startServe(empty);
  const browser = await launchChromium();
  try {
    // Bytes before the title's first frame, a first visit with nothing throttled: every
    // response that ended before it, as sent (compressed, headers included).
    const before = [];
    for (let i = 0; i < 3; ++i) {
      const context = await browser.createBrowserContext();
      const page = await phonePage(context);
      await page.goto(gameServer.address);
      if (!(await titleShown(page))) throw new Error('the title screen did not show');
      before.push(await page.evaluate(() => {
        const at = window.tobrennaPage.titleShownAt;
        return performance.getEntries().filter(e => (e.entryType === 'navigation' || e.entryType === 'resource') &&
                                                    e.responseEnd <= at)
                                       .reduce((n, e) => n + (e.transferSize || 0), 0);
      }));
      await context.close();
    }
    before.sort((a, b) => a - b);
    report('bytes transferred before the title\'s first frame', before[1] / MB, 'MB', 1.5);

    if (lighthouseRuns > 0) {
      const {default: lighthouse} = await import(lighthouseModule());
      const port = Number(new URL(browser.wsEndpoint()).port);
      const flags = {port, output: 'json', logLevel: 'error', onlyCategories: ['performance'], formFactor: 'mobile',
                     screenEmulation: {mobile: true, width: 915, height: 412, deviceScaleFactor: 2.625, disabled: false}};
      const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
      const measure = async url => {
        const found = {score: [], tbt: [], si: [], fcp: [], bytes: []};
        for (let i = 0; i < lighthouseRuns; ++i) {
          const {lhr} = await lighthouse(url, flags);
          if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
          found.score.push(100 * lhr.categories.performance.score);
          found.tbt.push(lhr.audits['total-blocking-time'].numericValue);
          found.si.push(lhr.audits['speed-index'].numericValue);
          found.fcp.push(lhr.audits['first-contentful-paint'].numericValue);
          found.bytes.push(lhr.audits['total-byte-weight'].numericValue);
        }
        return found;
      };
      const blank = await measure(emptyServer.address);
      const game = await measure(gameServer.address);
      const line = (what, f) => console.log(
          `Lighthouse, mobile (slow 4G, 4x CPU), 915 x 412, ${what}, ${lighthouseRuns} runs: performance ` +
          `${f.score.map(v => v.toFixed(0)).join(', ')}; Total Blocking Time ${f.tbt.map(v => v.toFixed(0)).join(', ')} ms; ` +
          `Speed Index ${f.si.map(v => (v / 1000).toFixed(1)).join(', ')} s; First Contentful Paint ` +
          `${f.fcp.map(v => (v / 1000).toFixed(1)).join(', ')} s; bytes ${(median(f.bytes) / MB).toFixed(2)} MB`);
      line('an empty page', blank);
      line('the game', game);
      report('Lighthouse performance, median', median(game.score), 'points', 90, true);
      report('Lighthouse Total Blocking Time, median', median(game.tbt), 'ms', 200);
    }
  } finally {
    await browser.close();
    gameServer.stop();
    emptyServer.stop();
    fs.rmSync(empty, {recursive: true, force: true});
  }
}
process.exit(missed ? 1 : 0);
