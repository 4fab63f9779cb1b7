// The browser version in Debian's Chromium (headless, SwiftShader WebGL), as a player
// on a phone held sideways would use it: touches on a 915 x 412 mobile screen.
//
//   node tests/web/browser_test.mjs SITE_DIR OUT_DIR PNG_CHECK
//
// Opens the page from a server of its own on 127.0.0.1, taps through the title, the
// preloader and the tutorial to the first question, peels a sticker and answers; the
// saved progress must be what the scripted driver (the same module, under node, on
// the same seed and taps) saves, the screenshots must not be blank, a reload must keep
// the level, and with the server stopped a reload must still start the game. A browser
// without WebAssembly, and a phone held upright, get a message.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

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

// Where each tap lands, and what the game saves at the end, from the scripted driver.
function driverRun() {
  const lines = ['advance 533'];  // the splash, until the title's first frame
  for (const [what, arg] of route) {
    if (what === 'wait') lines.push(`advance ${arg}`);
    else lines.push(`bounds ${arg}`, `tap ${arg}`);
  }
  lines.push('store');
  const script = path.join(outDir, 'route.txt');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', script,
                                    '--seed', String(SEED), '--data-dir', path.join(outDir, 'driver-data')],
                           {encoding: 'utf8'});
  const parsed = out.trim().split('\n').map(l => JSON.parse(l));
  const errors = parsed.filter(l => l.type === 'error');
  if (errors.length) throw new Error('the driver refused the route: ' + JSON.stringify(errors));
  return {bounds: parsed.filter(l => l.type === 'bounds'), store: parsed.filter(l => l.type === 'store').pop().values};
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

  // --- A first visit: the route by touch -------------------------------------------
  const page = await mobilePage();
  const opened = Date.now();
  await page.goto(address + `?seed=${SEED}`);
  if (await waitForTitle(page, 'first visit')) {
    console.log(`title screen's first frame ${Date.now() - opened} ms after opening`);
    const audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ?
                                                  Module.SDL2.audioContext.state : 'none');
    const shots = [await screenshot(page, 'title.png')];
    for (const [what, arg] of route) {
      if (what === 'wait') { await sleep(arg); continue; }
      const b = where[arg];
      if (!b || !b.exists) { check(false, `the driver knows no ${arg}`); continue; }
      // The stage is stretched over the whole page, as on the desktop.
      const x = (b.x + b.width / 2) * SCREEN.width / STAGE.w;
      const y = (b.y + b.height / 2) * SCREEN.height / STAGE.h;
      await page.touchscreen.tap(x, y);
      if (arg === 'Titlescreen.play_btn') {
        await sleep(200);
        const audioAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ?
                                                     Module.SDL2.audioContext.state : 'none');
        check(audioAfter === 'running', `the first touch lets the sound play (${audioBefore} -> ${audioAfter})`);
      }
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

    // Back stays in the game: the page keeps its own history entry on top.
    await page.goBack({timeout: 3000}).catch(() => {});
    await sleep(500);
    check(page.url().startsWith(address), 'Back keeps the player in the game');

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

  check(pageErrors.length === 0, `no script errors on the page${pageErrors.length ? ': ' + pageErrors.join('; ') : ''}`);
} catch (e) {
  check(false, `the browser test stopped: ${e.stack || e}`);
} finally {
  await browser.close();
  stopServer();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
