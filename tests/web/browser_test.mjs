// The browser version in Debian's Chromium (headless, SwiftShader WebGL), as a player
// on a phone held sideways would use it: touches on a 915 x 412 mobile screen.
//
//   node tests/web/browser_test.mjs SITE_DIR OUT_DIR PNG_CHECK
//
// Opens the page from a server of its own on 127.0.0.1, taps through the title, the
// preloader and the tutorial to the first question, peels a sticker and answers; the
// saved progress must be what the scripted driver (the same module, under node, on
// the same seed and taps) saves, the screenshots must not be blank, a reload must keep
// the level, Back must open the quit dialog and its No keep the game, and with the
// server stopped a reload must still start the game. Sound waits for the first touch
// and the music is heard from its start then; links open new tabs (web addresses
// only); a new version of the site replaces the cached one. A browser without
// WebAssembly, and a phone held upright, get a message.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {SCREEN, launchChromium, phonePage, serveSite, titleShown} from './chromium.mjs';

const [siteArg, outDir, pngCheck] = process.argv.slice(2);
const site = path.resolve(siteArg || '.');
if (!siteArg || !outDir || !pngCheck) {
  console.error('usage: node browser_test.mjs SITE_DIR OUT_DIR PNG_CHECK');
  process.exit(2);
}
fs.rmSync(outDir, {recursive: true, force: true});
fs.mkdirSync(outDir, {recursive: true});

const SEED = 5;
const STAGE = {w: 1280, h: 800};
const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// The preloader's store link goes to the maker's store page (the game's own setting).
const STORE_URL = 'https://play.google.com/store/apps/developer?id=Tobrenna+Games';
// A place on the title screen where a tap does nothing.
const EMPTY_TITLE_SPOT = {x: 80, y: 740, width: 0, height: 0};
let passed = 0, failed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) passed++; else failed++;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// The route a player taps, with the waits between: the same for the page and the driver.
const route = [
  ['wait', 1000], ['tap', 'Titlescreen.play_btn'], ['wait', 4500], ['tap', 'PRELOADER.closeAd'],
  ['wait', 800], ['tap', 'GAME.TUTORIAL.tut1.close_tutorial1'], ['wait', 800],
  ['tap', 'GAME.TUTORIAL.tut2.close_tutorial2'], ['wait', 800], ['tap', 'GAME.TUTORIAL.tut3.close_tutorial3'],
  ['wait', 800], ['tap', 'GAME.variante.varianta_corecta'], ['wait', 1600],
  ['tap', 'GAME.TUTORIAL.tut5.close_tutorial5'], ['wait', 4200], ['tap', 'GAME.greatJob.next_photo'],
  ['wait', 700], ['tap', 'GAME.stichere.sticker5'], ['wait', 300], ['tap', 'GAME.variante.varianta_corecta'],
  ['wait', 2500],
];

// Where each tap lands, and what the game saves at the end, from the scripted driver;
// also where the preloader's store link is, and the quit dialog's No after Back.
const STORE_LINK = 'PRELOADER.addsPre';
const QUIT_NO = 'confirmQuit_mc.noBtn_mc';
const METER = 'Titlescreen.musicPlayer._equalizer._eq';
function driverRun() {
  const lines = ['advance 533'];  // the splash, until the title's first frame
  for (const [what, arg] of route) {
    if (what === 'wait') lines.push(`advance ${arg}`);
    else lines.push(`bounds ${arg}`, `tap ${arg}`);
    if (arg === 'Titlescreen.play_btn') lines.push(`bounds ${STORE_LINK}`);
  }
  lines.push('store', 'key back', 'advance 300', `bounds ${QUIT_NO}`, `tap ${QUIT_NO}`);
  const script = path.join(outDir, 'route.txt');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', script,
                                    '--seed', String(SEED), '--data-dir', path.join(outDir, 'driver-data')],
                           {encoding: 'utf8'});
  const parsed = out.trim().split('\n').map(l => JSON.parse(l));
  const errors = parsed.filter(l => l.type === 'error');
  if (errors.length) throw new Error('the driver refused the route: ' + JSON.stringify(errors));
  return {bounds: parsed.filter(l => l.type === 'bounds'),
          meterAtStart: parsed.filter(l => l.type === 'clip' && l.path.startsWith(METER)).map(l => l.frame), store: parsed.find(l => l.type === 'store').values};
}

// Before the page's scripts: the sound rule of a phone's browser, which headless Chromium
// does not keep (it lets every page play). An audio context starts suspended, and resume()
// starts it only once the player has activated the page (a touch counts when the finger
// lifts, a click, a key), as Chromium's own rule for pages is; until then it does nothing.
// Also counts what the game's sound sends to the speakers, block by block (SDL plays
// through a script processor node).
function phoneSound() {
  const speakers = window.tobrennaSpeakers = {blocks: 0, loud: 0, firstLoudAt: null, refused: 0};
  const Audio = window.AudioContext;
  const resume = Audio.prototype.resume;
  window.AudioContext = window.webkitAudioContext = class extends Audio {
    constructor(...args) {
      super(...args);
      this.suspend();
    }
  };
  Audio.prototype.resume = function () {
    if (navigator.userActivation.hasBeenActive) return resume.call(this);
    speakers.refused++;
    return new Promise(() => {});
  };
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  const create = Audio.prototype.createScriptProcessor;
  Audio.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler.get.call(node),
      set: fill => handler.set.call(node, e => {
        fill(e);
        speakers.blocks++;
        const out = e.outputBuffer.getChannelData(0);
        let peak = 0;
        for (let i = 0; i < out.length; i++) peak = Math.max(peak, Math.abs(out[i]));
        if (peak > 0.01) {
          speakers.loud++;
          if (speakers.firstLoudAt === null) speakers.firstLoudAt = Date.now();
        }
      }),
    });
    return node;
  };
}
// Runs fn(arg) in the page the way a script of the page would: puppeteer's own evaluate
// counts as a user's gesture, which would let the sound play before any touch.
async function quietly(page, fn, arg) {
  const cdp = await page.createCDPSession();
  try {
    const answer = await cdp.send('Runtime.evaluate', {expression: `(${fn})(${JSON.stringify(arg)})`,
                                                       returnByValue: true, awaitPromise: true});
    if (answer.exceptionDetails) throw new Error(answer.exceptionDetails.text);
    return answer.result.value;
  } finally {
    await cdp.detach();
  }
}
async function quietlyWaitForTitle(page) {
  for (const start = Date.now(); Date.now() - start < 30000; await sleep(100)) {
    if (await quietly(page, () => !!(window.tobrennaPage && window.tobrennaPage.titleShownAt !== null))) return true;
  }
  check(false, 'sound: the title screen did not show');
  return false;
}
// The page's audio, what reached the speakers, and the title's level meter.
function soundState(page) {
  return quietly(page, meterBar => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    const sp = window.tobrennaSpeakers;
    const describe = p => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], [p]));
    const meter = [];
    for (let i = 1; i <= 26; i++) {
      const bar = describe(meterBar + i);
      meter.push(bar.exists ? bar.frame : 0);
    }
    return {state: audio ? audio.state : 'none', blocks: sp.blocks, loud: sp.loud, firstLoudAt: sp.firstLoudAt,
            refused: sp.refused, meter, title: describe('Titlescreen').shown};
  }, METER);
}

const server = await serveSite(site);
const address = server.address;
const stopServer = () => server.stop();
const browser = await launchChromium();
const pageErrors = [];
const mobilePage = () => phonePage(browser, m => pageErrors.push(m));
async function waitForTitle(page, what) {
  if (await titleShown(page)) return true;
  check(false, `${what}: the title screen did not show`);
  return false;
}
// Where a tap on an object lands on the phone's screen: the stage is stretched over the
// whole page, as on the desktop.
function screenPoint(b) {
  return {x: (b.x + b.width / 2) * SCREEN.width / STAGE.w, y: (b.y + b.height / 2) * SCREEN.height / STAGE.h};
}
// An object of the game as the page sees it: {exists, shown, frame}.
function describe(page, objectPath) {
  return page.evaluate(p => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], [p])), objectPath);
}
async function savedProgress(page) {
  return page.evaluate(() => {
    try {
      return FS.readFile('/data/tobrenna-.store', {encoding: 'utf8'});
    } catch (e) {
      return null;
    }
  });
}
function parseStore(text) {
  const values = {};
  for (const line of (text || '').split('\n')) {
    const m = /^(\w+) = (.*)$/.exec(line);
    if (m) values[m[1]] = m[2].trim().startsWith('[') ? JSON.parse(m[2]) : Number(m[2]);
  }
  return values;
}
async function screenshot(page, name) {
  const file = path.join(outDir, name);
  await page.screenshot({path: file});
  return file;
}
function notBlank(files) {
  try {
    execFileSync(pngCheck, files, {encoding: 'utf8'});
    return true;
  } catch (e) {
    console.log(e.stdout || e.message);
    return false;
  }
}

try {
  const expected = driverRun();
  const where = Object.fromEntries(expected.bounds.map(b => [b.path, b]));

  // --- A phone held upright is asked to turn ---------------------------------------
  const upright = await mobilePage();
  await upright.setViewport({width: 412, height: 915, isMobile: true, hasTouch: true});
  await upright.goto('about:blank');
  await upright.setContent(fs.readFileSync(path.join(site, 'index.html'), 'utf8').replace(
      '<script src="shell.js"></script>', ''));
  const turn = await upright.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  check(turn !== 'none', 'a phone held upright is asked to turn it');
  await upright.close();

  // --- No WebAssembly: a message, not a blank page --------------------------------
  const old = await mobilePage();
  await old.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await old.goto(address);
  const message = await old.evaluate(() => {
    const u = document.getElementById('unsupported');
    return getComputedStyle(u).display !== 'none' ? u.innerText : '';
  });
  check(/WebAssembly/.test(message), `a browser without WebAssembly reads: "${message.split('\n')[0]}"`);
  await old.close();

  // --- Storage refused: the game plays and says so once -----------------------------
  const noStore = await mobilePage();
  await noStore.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', {get: () => { throw new Error('storage refused'); }});
  });
  await noStore.goto(address + '?seed=1');
  const startedWithout = await titleShown(noStore);
  const said = await noStore.evaluate(() => document.getElementById('notice').textContent);
  check(startedWithout && /cannot be kept/.test(said), `without storage the game starts and says: "${said}"`);
  await noStore.close();

  // --- Sound waits for the first touch; links open new tabs -----------------------
  // A page of its own (its own address, so its own storage) in a browser that, as a
  // phone's, holds sound back until the player touches the page.
  const soundServer = await serveSite(site);
  try {
    const heard = await mobilePage();
    await heard.evaluateOnNewDocument(phoneSound);
    await heard.goto(soundServer.address + `?seed=${SEED}`);
    if (await quietlyWaitForTitle(heard)) {
      // Two seconds on the title before any touch: the music the game started is not heard,
      // so it waits at its start, and its level meter stands still.
      const waiting = [];
      for (let i = 0; i < 8; i++) { await sleep(250); waiting.push(await soundState(heard)); }
      const later = waiting[waiting.length - 1];
      check(waiting.every(w => w.state === 'suspended') && later.blocks === 0,
            `before any touch the sound is held back (${later.state}, ${later.blocks} blocks played)`);
      const meters = new Set(waiting.map(w => w.meter.join(',')));
      const atStart = later.meter.join(',');
      check(later.title && meters.size === 1,
            `meanwhile the title plays on and its music waits at its start: the level meter stands at ` +
                `${[...meters].join(' / ')}`);
      const touched = Date.now();
      const {x, y} = screenPoint(EMPTY_TITLE_SPOT);
      await heard.touchscreen.tap(x, y);
      for (let i = 0; i < 30 && !(await soundState(heard)).loud; i++) await sleep(100);
      await sleep(400);
      const after = await soundState(heard);
      check(after.state === 'running' && after.loud > 0 && after.title,
            `the first touch lets the sound play (${after.state}, ${after.loud} loud blocks ` +
                `${after.firstLoudAt === null ? '' : Math.round(after.firstLoudAt - touched) + ' ms after the touch'})`);
      // The music goes on from its start at the touch: the meter follows it from then on.
      const moving = [];
      for (let i = 0; i < 3; i++) { await sleep(150); moving.push((await soundState(heard)).meter.join(',')); }
      check(new Set([atStart, ...moving]).size > 2, `after the touch the meter moves with the music (${moving.join(' ')})`);

      // --- A link opens a new tab ----------------------------------------------------
      await heard.touchscreen.tap(screenPoint(where['Titlescreen.play_btn']).x,
                                  screenPoint(where['Titlescreen.play_btn']).y);
      await sleep(800);
      const tabs = () => heard.browserContext().targets().filter(t => t.type() === 'page').length;
      const tabsBefore = tabs();
      const opened = heard.browserContext().waitForTarget(t => t.url() === STORE_URL, {timeout: 5000})
                         .then(() => true, () => false);
      const link = screenPoint(where[STORE_LINK]);
      await heard.touchscreen.tap(link.x, link.y);
      check(await opened, `a tap on the preloader's store link opens ${STORE_URL} in a new tab`);
      const stays = heard.url().startsWith(soundServer.address);
      // Only web addresses leave the game.
      const refusals = [['javascript:alert(1)', false], ['file:///etc/passwd', false], ['data:text/html,hi', false],
                        ['intent://store#Intent;end', false], ['ftp://127.0.0.1/', false], ['not an address', false],
                        ['http://127.0.0.1:9/x', true]];
      const tabsBetween = tabs();
      const answers = await heard.evaluate(cases => cases.map(([u]) => window.tobrennaPage.openLink(u)), refusals);
      await sleep(500);
      const wrong = refusals.filter(([u, ok], i) => answers[i] !== ok).map(([u]) => u);
      check(stays && wrong.length === 0 && tabs() === tabsBetween + 1 && tabsBetween === tabsBefore + 1,
            `the game's page stays; only http and https open a tab (${refusals.length} addresses` +
                `${wrong.length ? ', wrong: ' + wrong.join(' ') : ''}; tabs ${tabsBefore} -> ${tabsBetween} -> ${tabs()})`);
    }
    for (const p of await heard.browserContext().pages()) if (p !== heard && p.url() !== 'about:blank') await p.close();
    await heard.close();
  } finally {
    soundServer.stop();
  }

  // --- A first visit: the route by touch -------------------------------------------
  const page = await mobilePage();
  const opened = Date.now();
  await page.goto(address + `?seed=${SEED}`);
  if (await waitForTitle(page, 'first visit')) {
    console.log(`title screen's first frame ${Date.now() - opened} ms after opening`);
    const shots = [await screenshot(page, 'title.png')];
    for (const [what, arg] of route) {
      if (what === 'wait') { await sleep(arg); continue; }
      const b = where[arg];
      if (!b || !b.exists) { check(false, `the driver knows no ${arg}`); continue; }
      const {x, y} = screenPoint(b);
      await page.touchscreen.tap(x, y);
      if (arg === 'GAME.greatJob.next_photo') { await sleep(600); shots.push(await screenshot(page, 'question.png')); }
    }
    shots.push(await screenshot(page, 'answered.png'));
    check(notBlank(shots), 'the title, the first question and the answer are drawn (not blank, all different)');

    const saved = parseStore(await savedProgress(page));
    for (const key of ['storedLevel', 'storedrandomGen', 'storedmyArray']) {
      check(JSON.stringify(saved[key]) === JSON.stringify(expected.store[key]),
            `touches saved what the driver's taps save: ${key} ${JSON.stringify(saved[key])} ` +
                `(driver: ${JSON.stringify(expected.store[key])})`);
    }
    check(saved.storedLevel === 2, `the game stands at level 2 after the first question (${saved.storedLevel})`);

    // Back is the phone's Back key: on the game screen it opens the quit dialog, and No
    // keeps the game, with Back still inside it (the page keeps its own history entry on top).
    const historyBefore = await page.evaluate(() => history.length);
    for (const time of ['first', 'second']) {
      const before = await describe(page, 'confirmQuit_mc');
      await page.goBack({timeout: 3000}).catch(() => {});
      await sleep(500);
      const open = await describe(page, 'confirmQuit_mc');
      check(page.url().startsWith(address) && !before.shown && open.shown,
            `Back, the ${time} time, keeps the player in the game and opens the quit dialog`);
      const no = screenPoint(where[QUIT_NO]);
      await page.touchscreen.tap(no.x, no.y);
      await sleep(400);
      const closed = await describe(page, 'confirmQuit_mc');
      check(!closed.shown && (await describe(page, 'GAME')).shown, `its No closes it and the game goes on`);
    }
    const historyAfter = await page.evaluate(() => history.length);
    check(historyAfter === historyBefore, `the page's history does not grow (${historyBefore} -> ${historyAfter})`);
    check(parseStore(await savedProgress(page)).storedLevel === saved.storedLevel, 'the stored game is the same');

    // --- A reload resumes from IndexedDB ------------------------------------------
    await page.reload();
    if (await waitForTitle(page, 'reload')) {
      await sleep(300);
      const again = parseStore(await savedProgress(page));
      check(again.storedLevel === saved.storedLevel && JSON.stringify(again.storedmyArray) ===
                                                            JSON.stringify(saved.storedmyArray),
            `a reload keeps the stored game (level ${again.storedLevel})`);
    }

    // --- Offline: the service worker has every file -------------------------------
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
    check(controlled, 'the service worker controls the page after the first visit');
    stopServer();
    await page.reload();
    if (await waitForTitle(page, 'offline')) {
      check(true, 'with the server stopped, a reload still starts the game');
      check(notBlank([await screenshot(page, 'offline.png'), shots[1]]), 'the offline title screen is drawn');

      // --- Sent to the background: the game ends as on a phone, the page offers another
      await page.evaluate(() => {
        const setHidden = hidden => {
          Object.defineProperty(document, 'hidden', {get: () => hidden, configurable: true});
          Object.defineProperty(document, 'visibilityState', {get: () => hidden ? 'hidden' : 'visible',
                                                               configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));
        };
        window.tobrennaTestSetHidden = setHidden;
        setHidden(true);
      });
      await sleep(2600);
      await page.evaluate(() => window.tobrennaTestSetHidden(false));
      await sleep(300);
      const endCard = await page.evaluate(() => document.getElementById('ended').classList.contains('shown'));
      check(endCard, 'hidden for longer than the game waits, the game ends and the page offers "Tap to play again"');
      if (endCard) {
        await page.touchscreen.tap(SCREEN.width / 2, SCREEN.height / 2);
        check(await titleShown(page), 'a tap on the card starts the game again (offline still)');
      }
    }
    await page.close();
  }

  // --- A new version replaces the cached one ---------------------------------------
  // Served by a plain file server (dates, no caching rules) as scripts/web.sh does, from
  // a site published an hour ago; then the same address serves a new build whose page
  // script changed, with the service worker the site maker writes for it.
  const sites = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-sites-'));
  const siteA = path.join(sites, 'a'), siteB = path.join(sites, 'b');
  fs.cpSync(site, siteA, {recursive: true});
  const hourAgo = new Date(Date.now() - 3600 * 1000);
  for (const f of fs.readdirSync(siteA)) fs.utimesSync(path.join(siteA, f), hourAgo, hourAgo);
  fs.cpSync(siteA, siteB, {recursive: true, preserveTimestamps: true});
  fs.appendFileSync(path.join(siteB, 'shell.js'), "\nwindow.tobrennaTestBuild = 'B';\n");
  execFileSync('bash', [path.join(repo, 'tools', 'web', 'make-sw.sh'), siteB]);
  const version = dir => 'tobrenna-' + fs.readFileSync(path.join(dir, 'version.txt'), 'utf8').trim();
  const updateServer = await serveSite(siteA, {asPlainServer: true});
  try {
    const cacheNames = p => p.evaluate(() => caches.keys());
    const build = p => p.evaluate(() => window.tobrennaTestBuild || 'A');
    const cachedScript = (p, name) => p.evaluate(n => caches.open(n).then(c => c.match('./shell.js'))
                                                          .then(r => r ? r.text() : ''), name);
    const upd = await mobilePage();
    await upd.goto(updateServer.address + '?seed=1');
    if (await waitForTitle(upd, 'version A')) {
      await upd.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      const first = await cacheNames(upd);
      check(JSON.stringify(first) === JSON.stringify([version(siteA)]), `the first visit fills ${first.join(' ')}`);
      updateServer.serve(siteB);
      await upd.reload();
      const loadedB = await titleShown(upd);
      const replaced = await upd.waitForFunction(name => caches.keys().then(k => k.length === 1 && k[0] === name),
                                                 {timeout: 20000}, version(siteB)).then(() => true, () => false);
      const names = await cacheNames(upd);
      const script = await cachedScript(upd, version(siteB));
      check(loadedB && replaced && /tobrennaTestBuild = 'B'/.test(script),
            `the next visit starts (version ${await build(upd)}), fills ${names.join(' ')} with the new ` +
                `files and drops ${version(siteA)}`);
      await upd.reload();
      check(await titleShown(upd) && await build(upd) === 'B', `the visit after that plays the new version`);
      updateServer.stop();
      await upd.reload();
      check(await titleShown(upd) && await build(upd) === 'B', 'with the server stopped, the new version starts');
    }
    await upd.close();
  } finally {
    updateServer.stop();
    fs.rmSync(sites, {recursive: true, force: true});
  }

  check(pageErrors.length === 0, `no script errors on the page${pageErrors.length ? ': ' + pageErrors.join('; ') : ''}`);
} catch (e) {
  check(false, `the browser test stopped: ${e.stack || e}`);
} finally {
  await browser.close();
  stopServer();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
