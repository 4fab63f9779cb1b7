// A first visit as a phone makes it, against the server scripts/web.sh starts
// (tools/web/serve.py): every file of the site is transferred once, compressed where
// the site has it so, and after the visit every file the game may fetch (the module,
// its first download, each picture fetched after the start) is in the service worker's
// cache. Then a visit whose next question's picture is held back: the question shows
// with the picture's place loading, the game plays on, and the picture shows once it
// comes.
//
//   node tests/web/first_visit_test.mjs SITE_DIR
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {fileURLToPath} from 'node:url';

import {SCREEN, launchChromium, phonePage, titleShown} from './chromium.mjs';
import {check, finish, sleep} from './checks.mjs';

const site = path.resolve(process.argv[2] || '');
if (!process.argv[2] || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node first_visit_test.mjs SITE_DIR');
  process.exit(2);
}
const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-first-visit-'));

// The site's server, on a free port, logging each answer: PATH STATUS BYTES ENCODING.
async function startServer(log) {
  const child = spawn('python3', [path.join(repo, 'tools', 'web', 'serve.py'), site, '--port', '0', '--bind', '127.0.0.1',
                                  '--log', log], {stdio: ['ignore', 'pipe', 'inherit']});
  const first = await new Promise((resolve, reject) => {
    readline.createInterface({input: child.stdout}).once('line', resolve);
    child.once('exit', code => reject(new Error(`the server ended (${code})`)));
  });
  return {address: /serving (\S+)/.exec(first)[1], stop: () => child.kill()};
}
const answers = log => fs.readFileSync(log, 'utf8').trim().split('\n').filter(Boolean).map(l => {
  const [p, status, bytes, encoding] = l.split(' ');
  return {path: p, status: Number(status), bytes: Number(bytes), encoding};
});
// The files the service worker lists, as site paths ('/' for the page).
function listed() {
  const text = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  return JSON.parse(/var FILES = (\[.*\]);/.exec(text)[1].replace(/'/g, '"'));
}
const sitePath = f => '/' + f.replace(/^\.\//, '').replace(/\?.*$/, '');
const describe = (page, p) =>
    page.evaluate(q => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], [q])), p);
const counts = page => page.evaluate(() => JSON.parse(Module.ccall('tobrenna_counts', 'string', [], [])));

// Where the route's taps land (stage coordinates), from the scripted driver.
const route = [
  ['wait', 1000], ['tap', 'Titlescreen.play_btn'], ['wait', 4500], ['tap', 'PRELOADER.closeAd'],
  ['wait', 800], ['tap', 'GAME.TUTORIAL.tut1.close_tutorial1'], ['wait', 800],
  ['tap', 'GAME.TUTORIAL.tut2.close_tutorial2'], ['wait', 800], ['tap', 'GAME.TUTORIAL.tut3.close_tutorial3'],
  ['wait', 800], ['tap', 'GAME.variante.varianta_corecta'], ['wait', 1600],
  ['tap', 'GAME.TUTORIAL.tut5.close_tutorial5'], ['wait', 4200], ['tap', 'GAME.greatJob.next_photo'],
  ['wait', 1500],
];
function routeBounds() {
  const lines = ['advance 533'];
  for (const [what, arg] of route) lines.push(...(what === 'wait' ? [`advance ${arg}`] : [`bounds ${arg}`, `tap ${arg}`]));
  lines.push('bounds GAME.variante.varianta_corecta', 'clip GAME.poze');
  fs.writeFileSync(path.join(work, 'route.txt'), lines.join('\n') + '\n');
  const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', path.join(work, 'route.txt'),
                                    '--seed', '5', '--data-dir', path.join(work, 'route-data')], {encoding: 'utf8'});
  const parsed = out.trim().split('\n').map(l => JSON.parse(l));
  const picture = parsed.find(l => l.type === 'clip' && l.path === 'GAME.poze').frame;
  return {where: Object.fromEntries(parsed.filter(l => l.type === 'bounds').map(b => [b.path, b])),
          picture: `pictures/${String(picture).padStart(3, '0')}.webp`};
}
const tapOn = (page, b) => page.touchscreen.tap(SCREEN.width * (b.x + b.width / 2) / 1280,
                                                SCREEN.height * (b.y + b.height / 2) / 800);

const browser = await launchChromium();
const servers = [];
try {
  // --- The first visit: each file once ---------------------------------------------
  {
    const log = path.join(work, 'first.log');
    const server = await startServer(log);
    servers.push(server);
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await page.goto(server.address);
    check(await titleShown(page), 'the title shows on a first visit');
    const files = listed();
    const cached = await page.waitForFunction(n => caches.keys().then(names => names.length === 1 &&
        caches.open(names[0]).then(c => c.keys()).then(k => k.length === n)), {timeout: 60000}, files.length)
        .then(() => true, () => false);
    const held = (await page.evaluate(() => caches.keys().then(n => n.length ? caches.open(n[0]) : null)
        .then(c => c ? c.keys() : []).then(k => k.map(r => r.url)))).map(u => new URL(u).pathname + new URL(u).search);
    const want = files.map(f => '/' + f.replace(/^\.\//, ''));
    const missing = want.filter(f => !held.includes(f));
    check(cached && missing.length === 0,
          `after the first visit the service worker holds every file the game may fetch (${held.length} of ` +
              `${files.length}${missing.length ? '; not: ' + missing.slice(0, 5).join(' ') : ''})`);
    const late = await page.evaluate(() => window.tobrennaPage.lateFiles || []);
    const unlisted = late.filter(f => !files.some(w => sitePath(w) === '/' + f));
    check(late.length > 0 && unlisted.length === 0,
          `the ${late.length} pictures fetched after the start are all among them`);
    await sleep(500);
    await context.close();
    server.stop();

    const got = answers(log).filter(a => a.status === 200);
    const times = {};
    for (const a of got) times[a.path] = (times[a.path] || 0) + 1;
    const twice = Object.entries(times).filter(([, n]) => n > 1).map(([p, n]) => `${p} ${n}x`);
    // Every file the worker keeps, and the worker itself, is sent; anything else only if the site has it.
    const expected = new Set([...files.map(sitePath), '/sw.js']);
    const unknown = Object.keys(times).filter(p => !expected.has(p) && !fs.existsSync(path.join(site, p)));
    const absent = [...expected].filter(p => !times[p]);
    // What the server sent is what the site holds, once: each file in the form it was sent.
    const onDisk = got.reduce((sum, a) => {
      const file = path.join(site, a.path === '/' ? 'index.html' : a.path);
      return sum + fs.statSync(file + (a.encoding === 'br' ? '.br' : a.encoding === 'gzip' ? '.gz' : '')).size;
    }, 0);
    const sent = got.reduce((sum, a) => sum + a.bytes, 0);
    check(twice.length === 0 && unknown.length === 0 && absent.length === 0 && sent === onDisk,
          `the first visit transfers every file of the site once: ${Object.keys(times).length} files, ` +
              `${(sent / 1024 / 1024).toFixed(2)} MB${twice.length ? '; twice: ' + twice.join(' ') : ''}` +
              `${unknown.length ? '; not of the site: ' + unknown.join(' ') : ''}` +
              `${absent.length ? '; never sent: ' + absent.join(' ') : ''}`);
    const wasm = got.find(a => a.path === '/tobrenna.wasm');
    check(wasm && wasm.encoding === 'br' && got.filter(a => a.path.endsWith('.webp')).every(a => a.encoding === '-'),
          `the module comes brotli-compressed (${wasm ? wasm.encoding : 'not sent'}), the pictures as they are`);
  }

  // --- A picture that comes late ---------------------------------------------------
  {
    // The picture of level 1 (the same seed and taps draw the same question as the driver).
    const {where, picture: holding} = routeBounds();
    const server = await startServer(path.join(work, 'late.log'));
    servers.push(server);
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await page.setRequestInterception(true);
    const held = [];
    page.on('request', r => {
      if (new URL(r.url()).pathname === '/' + holding) held.push(r);
      else r.continue();
    });
    await page.goto(server.address + '?seed=5');
    if (!(await titleShown(page))) throw new Error('the title did not show');
    const next = holding.replace(/\.webp$/, '');
    for (const [what, arg] of route) {
      if (what === 'wait') await sleep(arg);
      else await tapOn(page, where[arg]);
    }
    const level = await describe(page, 'GAME.game_level');
    const waiting = (await counts(page)).waiting;
    check(level.text === '1' && held.length === 1 && waiting.some(w => w.startsWith(next)),
          `the question of level ${level.text} shows while its picture ${holding} is held back, its place loading ` +
              `(${waiting.join(' ') || 'nothing shown loading'})`);
    await tapOn(page, where['GAME.variante.varianta_corecta']);
    await sleep(1200);
    check((await describe(page, 'GAME.greatJob')).shown, 'the game goes on: the answer opens the result panel');
    const before = await page.screenshot({encoding: 'base64'});
    for (const r of held) r.continue();
    const arrived = await page.waitForFunction(() => JSON.parse(Module.ccall('tobrenna_counts', 'string', [], []))
                                                   .waiting.length === 0, {timeout: 10000}).then(() => true, () => false);
    await sleep(300);
    const after = await page.screenshot({encoding: 'base64'});
    if (process.env.FIRST_VISIT_SHOTS) {  // to look at: the loading look, then the picture
      fs.writeFileSync(path.join(process.env.FIRST_VISIT_SHOTS, 'picture-loading.png'), Buffer.from(before, 'base64'));
      fs.writeFileSync(path.join(process.env.FIRST_VISIT_SHOTS, 'picture-arrived.png'), Buffer.from(after, 'base64'));
    }
    check(arrived && after !== before, 'once the picture comes it shows in its place');
    await context.close();
    server.stop();
  }
} catch (e) {
  check(false, `the first-visit test stopped: ${e.stack || e}`);
} finally {
  await browser.close();
  for (const s of servers) s.stop();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();
