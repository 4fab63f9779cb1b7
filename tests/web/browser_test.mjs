// The browser version in Debian's Chromium (headless, SwiftShader WebGL), as a player
// on a phone held sideways would use it: touches on a 915 x 412 mobile screen.
//
//   node tests/web/browser_test.mjs SITE_DIR OUT_DIR PNG_CHECK
//
// Opens the page from a server of its own on 127.0.0.1, taps through the title, the
// preloader and the tutorial to the first question, peels a sticker and answers; the
// saved progress must be what the scripted driver (the same module, under node, on
// the same seed and taps) saves, the screenshots must not be blank, a reload must keep
// the level, Back must open the quit dialog and its No keep the game (and on the title
// and the preloader do what the driver's Back does), and with the server stopped a
// reload must still start the game, every file from the service worker. The progress
// reaches IndexedDB at the end of the event that saved it and when the page is hidden,
// and a reload (also in the middle of a question), the "tap to play again" card and a
// restarted browser all resume it exactly; a damaged store is set aside, its bytes
// kept. The page hidden and shown again is the app sent away and back. Sound waits for
// the first touch and the music is heard from its start then; one touch is one tap at
// any screen size; links open new tabs (web addresses only); a new version of the site
// replaces the cached one, every file of it, also for a page that was still loading
// when it took over. A browser without WebAssembly, and a phone held upright (also in
// the middle of a game), get a message.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {SCREEN, launchChromium, phonePage, serveSite, titleShown} from './chromium.mjs';
import {check, finish, sleep} from './checks.mjs';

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
const EMPTY_TITLE_SPOT = {x: 640, y: 620, width: 0, height: 0};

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
// The screens Back moves between, away from the game screen.
const BACK_SCREENS = ['Titlescreen', 'PRELOADER', 'confirmQuit_mc'];
// What names the question on the game screen: its picture's frame, the level, the total
// and the right answer's name.
const QUESTION = {answers: 'GAME.variante', picture: 'GAME.poze', level: 'GAME.game_level', total: 'GAME.realscore',
                  name: 'GAME.variante.varianta_corecta.varianta4'};
function drive(lines, name) {
  const script = path.join(outDir, `${name}.txt`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', script,
                                    '--seed', String(SEED), '--data-dir', path.join(outDir, `${name}-data`)],
                           {encoding: 'utf8'});
  const parsed = out.trim().split('\n').map(l => JSON.parse(l));
  const errors = parsed.filter(l => l.type === 'error');
  if (errors.length) throw new Error(`the driver refused ${name}: ` + JSON.stringify(errors));
  return parsed;
}
// The title's sound settings panel: its button, a switch and its close button.
const SOUND_PANEL = ['Titlescreen.sound_btn', 'soundSettings_mc.cues', 'soundSettings_mc.done'];
function driverPanel() {
  const [button, ...inPanel] = SOUND_PANEL;
  const parsed = drive(['advance 1533', `bounds ${button}`, `tap ${button}`, 'advance 300',
                        ...inPanel.map(p => `bounds ${p}`)], 'panel');
  return parsed.filter(l => l.type === 'bounds');
}
function driverRun() {
  const lines = ['advance 533'];  // the splash, until the title's first frame
  for (const [what, arg] of route) {
    if (what === 'wait') lines.push(`advance ${arg}`);
    else lines.push(`bounds ${arg}`, `tap ${arg}`);
    if (arg === 'Titlescreen.play_btn') lines.push(`bounds ${STORE_LINK}`);
  }
  lines.push('store', 'key back', 'advance 300', `bounds ${QUIT_NO}`, `tap ${QUIT_NO}`);
  const parsed = drive(lines, 'route');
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
// The browser is restarted once on its profile folder.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-chromium-'));
let browser = await launchChromium({profile});
const pageErrors = [];
const mobilePage = () => phonePage(browser, m => pageErrors.push(m));
async function waitForTitle(page, what) {
  if (await titleShown(page)) return true;
  check(false, `${what}: the title screen did not show`);
  return false;
}
// Where a tap on an object lands on the phone's screen: the stage is stretched over the
// whole page, as on the desktop.
function screenPoint(b, screen = SCREEN) {
  return {x: (b.x + b.width / 2) * screen.width / STAGE.w, y: (b.y + b.height / 2) * screen.height / STAGE.h};
}
async function tapOn(page, b, screen = SCREEN) {
  const {x, y} = screenPoint(b, screen);
  await page.touchscreen.tap(x, y);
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
    if (!m) continue;
    try {
      values[m[1]] = m[2].trim().startsWith('[') ? JSON.parse(m[2]) : Number(m[2]);
    } catch (e) {
      values[m[1]] = null;  // not a store the game wrote
    }
  }
  return values;
}
// What IndexedDB itself holds (not the page's copy in memory): file path -> its bytes.
// The page keeps the data folder there, one record a file.
function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const files = {};
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(files); return; }
      const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(files); return; }
        if (c.value.contents) files[c.key] = Array.from(c.value.contents);
        c.continue();
      };
    };
  }));
}
async function storedProgress(page) {
  const bytes = (await storedFiles(page))['/data/tobrenna-.store'];
  return bytes ? parseStore(Buffer.from(bytes).toString('utf8')) : null;
}
// The game the store holds: its level, total, deck and the question drawn for the next level.
const GAME_KEYS = ['storedLevel', 'storedREALscore', 'storedmyArray', 'storedrandomGen'];
function sameGame(a, b) {
  return !!a && !!b && GAME_KEYS.every(k => a[k] !== undefined && JSON.stringify(a[k]) === JSON.stringify(b[k]));
}
function gameText(g) {
  return g ? `level ${g.storedLevel}, total ${g.storedREALscore}, next ${g.storedrandomGen}, ` +
                 `deck of ${(g.storedmyArray || []).length}` : 'none';
}
// The page sent to the background (hidden) or back (shown), as the browser tells it.
function setHidden(page, hidden) {
  return page.evaluate(h => {
    Object.defineProperty(document, 'hidden', {get: () => h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {get: () => h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
const endCardShown = page => page.evaluate(() => document.getElementById('ended').classList.contains('shown'));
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
  const panel = Object.fromEntries(driverPanel().map(b => [b.path, b]));
  // The title's empty spot is empty: a tap there changes nothing the driver prints.
  const afterSpot = ['advance 1500', 'clip soundSettings_mc', 'clip PRELOADER', 'store'];
  const untouched = drive(['advance 1533', ...afterSpot], 'spot-none').map(l => JSON.stringify(l));
  const touched = drive(['advance 1533', `tap-at ${EMPTY_TITLE_SPOT.x} ${EMPTY_TITLE_SPOT.y}`, ...afterSpot], 'spot-tap')
                      .map(l => JSON.stringify(l));
  check(JSON.stringify(touched) === JSON.stringify(untouched),
        `a tap at the title's empty spot (${EMPTY_TITLE_SPOT.x}, ${EMPTY_TITLE_SPOT.y}) does nothing in the driver`);

  // --- A phone held upright is asked to turn ---------------------------------------
  const upright = await mobilePage();
  await upright.setViewport({width: 412, height: 915, isMobile: true, hasTouch: true});
  await upright.goto('about:blank');
  await upright.setContent(fs.readFileSync(path.join(site, 'index.html'), 'utf8').replace(
      '<script src="shell.js"></script>', ''));
  const turnCard = () => upright.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  const turn = await turnCard();
  await upright.setViewport({...SCREEN, isMobile: true, hasTouch: true, isLandscape: true});
  const turned = await turnCard();
  check(turn !== 'none' && turned === 'none', `a phone held upright is asked to turn it, and not once turned`);
  await upright.close();

  // --- No WebAssembly, or no WebGL: a message, not a blank page -------------------
  const lacking = {
    WebAssembly: () => { delete window.WebAssembly; },
    WebGL: () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl/.test(type) ? null : getContext.call(this, type, ...rest);
      };
    },
  };
  for (const [what, take] of Object.entries(lacking)) {
    const old = await mobilePage();
    await old.evaluateOnNewDocument(take);
    await old.goto(address);
    // (Without WebGL the page finds out when the game asks for its context.)
    await old.waitForFunction(() => getComputedStyle(document.getElementById('unsupported')).display !== 'none',
                              {timeout: 30000}).catch(() => {});
    const message = await old.evaluate(() => {
      const u = document.getElementById('unsupported');
      return getComputedStyle(u).display !== 'none' ? u.innerText : '';
    });
    const loading = await old.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
    check(new RegExp(what).test(message) && loading === 'none',
          `a browser without ${what} reads: "${message.split('\n')[0]}"`);
    await old.close();
  }

  // --- Storage refused or full: the game plays and says so once --------------------
  const noRoom = {
    refused: () => {
      Object.defineProperty(window, 'indexedDB', {get: () => { throw new Error('storage refused'); }});
    },
    full: () => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('no room left', 'QuotaExceededError'); };
    },
  };
  for (const [how, take] of Object.entries(noRoom)) {
    const noStore = await mobilePage();
    await noStore.evaluateOnNewDocument(take);
    await noStore.evaluateOnNewDocument(() => {
      window.tobrennaNoticesShown = 0;
      new MutationObserver(() => {
        if (document.getElementById('notice').classList.contains('shown')) window.tobrennaNoticesShown++;
      }).observe(document, {subtree: true, attributes: true, attributeFilter: ['class']});
    });
    await noStore.goto(address + '?seed=1');
    const startedWithout = await titleShown(noStore);
    // More saving: the sound settings switched twice.
    await tapOn(noStore, panel[SOUND_PANEL[0]]);
    await sleep(300);
    for (let i = 0; i < 2; i++) { await tapOn(noStore, panel[SOUND_PANEL[1]]); await sleep(300); }
    await tapOn(noStore, panel[SOUND_PANEL[2]]);
    await sleep(300);
    await tapOn(noStore, where['Titlescreen.play_btn']);
    await sleep(500);
    const playing = (await describe(noStore, 'PRELOADER')).shown;
    const said = await noStore.evaluate(() => document.getElementById('notice').textContent);
    const times = await noStore.evaluate(() => window.tobrennaNoticesShown);
    check(startedWithout && playing && /cannot be (kept|read)/.test(said) && times === 1,
          `with storage ${how} the game plays on and says once (${times}): "${said}"`);
    await noStore.close();
  }

  // --- Back on the title and on the preloader --------------------------------------
  // As the phone's Back key: on the title it keeps the title, on the preloader it goes
  // back to the title, as the scripted driver's `key back` does; the page stays where it
  // is and its history does not grow. (A page of its own address: its own storage.)
  const backServer = await serveSite(site);
  try {
    const screensOf = clips => {
      const shown = Object.fromEntries(clips.map(c => [c.path, !!c.shown]));
      return BACK_SCREENS.map(s => `${s} ${shown[s] ? 'shown' : 'hidden'}`).join(', ');
    };
    const look = BACK_SCREENS.map(s => `clip ${s}`);
    const driverClips = drive(['advance 1533', 'key back', 'advance 400', ...look, 'tap Titlescreen.play_btn',
                               'advance 800', ...look, 'key back', 'advance 400', ...look], 'back')
                            .filter(l => l.type === 'clip');
    const n = BACK_SCREENS.length;
    const driverSays = [0, 1, 2].map(i => screensOf(driverClips.slice(i * n, (i + 1) * n)));
    const backPage = await mobilePage();
    await backPage.goto(backServer.address + '?seed=1');
    if (await waitForTitle(backPage, 'Back on the title')) {
      const pageSays = async () => {
        const clips = [];
        for (const s of BACK_SCREENS) clips.push({path: s, ...(await describe(backPage, s))});
        return screensOf(clips);
      };
      // A touch first: a browser's own Back button passes over a page the player never touched.
      const {x, y} = screenPoint(EMPTY_TITLE_SPOT);
      await backPage.touchscreen.tap(x, y);
      await sleep(300);
      const historyLength = await backPage.evaluate(() => history.length);
      const seen = [];
      await backPage.goBack({timeout: 3000}).catch(() => {});
      await sleep(400);
      seen.push(await pageSays());
      const stayedOnTitle = backPage.url().startsWith(backServer.address);
      // (Play clicked with a mouse this time: the page plays by mouse too.)
      const play = screenPoint(where['Titlescreen.play_btn']);
      await backPage.mouse.click(play.x, play.y);
      await sleep(800);
      seen.push(await pageSays());
      check(seen[1].startsWith('Titlescreen hidden, PRELOADER shown'), `a mouse click on Play opens the preloader`);
      await backPage.goBack({timeout: 3000}).catch(() => {});
      await sleep(400);
      seen.push(await pageSays());
      const stayed = stayedOnTitle && backPage.url().startsWith(backServer.address);
      const grown = (await backPage.evaluate(() => history.length)) - historyLength;
      const title = 'Titlescreen shown, PRELOADER hidden, confirmQuit_mc hidden';
      check(stayed && grown === 0 && JSON.stringify(seen) === JSON.stringify(driverSays) && seen[0] === title &&
                seen[1].startsWith('Titlescreen hidden, PRELOADER shown') && seen[2] === title,
            `Back on the title keeps it, on the preloader goes back to it, as the driver's key back; the page ` +
                `stays, its history grows by ${grown} (${seen.join(' / ')}; driver: ${driverSays.join(' / ')})`);
    }
    await backPage.close();
  } finally {
    backServer.stop();
  }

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

      // --- Another screen size; one touch is one tap ----------------------------------
      // The page changes size (another phone, the address bar going): the stage is stretched
      // over the new size, and a touch at a control's centre still reaches it. A switch of
      // the sound settings turns once a touch: a touch also taken as a mouse click would
      // turn it twice, back to where it was.
      // The other phone has three device pixels to a CSS pixel, as many do: the canvas takes
      // two of them (the most the game draws at: as sharp to the eye at arm's length, and
      // fewer than half the pixels for the browser to fill), and the touches still land.
      const small = {width: 740, height: 360};
      await heard.setViewport({...small, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: 3});
      await sleep(300);
      const backing = await heard.evaluate(() => [Module.canvas.width, Module.canvas.height].join('x'));
      const [soundButton, cuesSwitch, panelDone] = SOUND_PANEL.map(p => panel[p]);
      await tapOn(heard, soundButton, small);
      await sleep(300);
      const switchFrames = [];
      for (let i = 0; i < 3; i++) {
        const cues = await describe(heard, SOUND_PANEL[1]);
        switchFrames.push(cues.shown ? cues.frame : 'hidden');
        if (i < 2) { await tapOn(heard, cuesSwitch, small); await sleep(300); }
      }
      await tapOn(heard, panelDone, small);
      await sleep(300);
      const panelAfter = await describe(heard, 'soundSettings_mc');
      const sharp = backing === `${small.width * 2}x${small.height * 2}`;
      check(switchFrames.join() === '2,1,2' && !panelAfter.shown && sharp,
            `at ${small.width}x${small.height} (canvas ${backing}) touches open the sound settings, turn a switch ` +
                `once a touch (frames ${switchFrames.join(' -> ')}) and close them`);

      // --- A link opens a new tab ----------------------------------------------------
      await tapOn(heard, where['Titlescreen.play_btn'], small);
      await sleep(800);
      const tabs = () => heard.browserContext().targets().filter(t => t.type() === 'page').length;
      const tabsBefore = tabs();
      const opened = heard.browserContext().waitForTarget(t => t.url() === STORE_URL, {timeout: 5000})
                         .then(() => true, () => false);
      await tapOn(heard, where[STORE_LINK], small);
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
    // At the sticker: what the level's sticker count shows before and after the touch. At
    // the last answer: the deck in IndexedDB before it and a moment after (the time
    // taken is taken from the next wait).
    const STICKER = 'GAME.stichere.sticker5', STICKER_COST = 'GAME.text2', LAST_ANSWER = route.length - 2;
    let stickerCost = [], inStorage = [], early = 0;
    for (const [i, [what, arg]] of route.entries()) {
      if (what === 'wait') { await sleep(Math.max(0, arg - early)); early = 0; continue; }
      const b = where[arg];
      if (!b || !b.exists) { check(false, `the driver knows no ${arg}`); continue; }
      if (arg === STICKER) stickerCost.push((await describe(page, STICKER_COST)).text);
      if (i === LAST_ANSWER) inStorage.push(await storedProgress(page));
      await tapOn(page, b);
      if (arg === STICKER) { await sleep(150); early = 150; stickerCost.push((await describe(page, STICKER_COST)).text); }
      if (i === LAST_ANSWER) { await sleep(200); early = 200; inStorage.push(await storedProgress(page)); }
      if (arg === 'GAME.greatJob.next_photo') { await sleep(600); shots.push(await screenshot(page, 'question.png')); }
    }
    check(stickerCost.length === 2 && Number(stickerCost[1]) === Number(stickerCost[0]) - 10,
          `a touch on a sticker peels it for 10 points, once (sticker points ${stickerCost.join(' -> ')})`);
    const [beforeAnswer, afterAnswer] = inStorage;
    check(!!beforeAnswer && !!afterAnswer && afterAnswer.storedrandomGen === expected.store.storedrandomGen &&
              beforeAnswer.storedrandomGen !== afterAnswer.storedrandomGen,
          `the question drawn at the answer is in IndexedDB 200 ms after the touch ` +
              `(${beforeAnswer && beforeAnswer.storedrandomGen} -> ${afterAnswer && afterAnswer.storedrandomGen})`);
    shots.push(await screenshot(page, 'answered.png'));
    check(notBlank(shots), 'the title, the first question and the answer are drawn (not blank, all different)');

    const saved = parseStore(await savedProgress(page));
    for (const key of ['storedLevel', 'storedrandomGen', 'storedmyArray']) {
      check(JSON.stringify(saved[key]) === JSON.stringify(expected.store[key]),
            `touches saved what the driver's taps save: ${key} ${JSON.stringify(saved[key])} ` +
                `(driver: ${JSON.stringify(expected.store[key])})`);
    }
    check(saved.storedLevel === 2, `the game stands at level 2 after the first question (${saved.storedLevel})`);
    const savedInStorage = await storedProgress(page);
    check(sameGame(savedInStorage, saved), `IndexedDB holds the game as saved: ${gameText(savedInStorage)}`);

    // Turned upright in the middle of the game, the phone is asked to turn back, the card
    // over the game; turned back, the game is there again, under the finger.
    const onTop = () => page.evaluate(() => {
      const e = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return e ? (e.closest('#turn') ? 'turn' : e.id) : 'nothing';
    });
    await page.setViewport({width: SCREEN.height, height: SCREEN.width, isMobile: true, hasTouch: true});
    await sleep(300);
    const uprightTop = await onTop();
    const uprightText = await page.evaluate(() => document.getElementById('turn').innerText.trim());
    await page.setViewport({...SCREEN, isMobile: true, hasTouch: true, isLandscape: true});
    await sleep(300);
    const turnedTop = await onTop();
    check(uprightTop === 'turn' && /turn/i.test(uprightText) && turnedTop === 'canvas' &&
              (await describe(page, 'GAME')).shown,
          `held upright during the game the page reads "${uprightText}" over it; turned back, the game ` +
              `(${uprightTop} -> ${turnedTop})`);

    // At rest (the result panel, all of it shown) the page draws and presents nothing for
    // a second, while the game's every-frame scripts still run at the display's rate;
    // what comes after the rest (Back, a tap on No) is heard and drawn.
    const counts = () => page.evaluate(() => JSON.parse(Module.ccall('tobrenna_counts', 'string', [], [])));
    await sleep(2000);
    const restFrom = await counts();
    await sleep(1200);
    const restTo = await counts();
    const inRest = k => restTo[k] - restFrom[k];
    check(inRest('rects') === 0 && inRest('presents') === 0 && (restTo.resting || inRest('frames') >= 30),
          `a page at rest draws nothing for 1.2 s (${inRest('draws')} drawings of ${inRest('rects')} rectangles, ` +
              `${inRest('presents')} presented, ${inRest('frames')} display frames, ${inRest('steps')} turns)`);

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
    const afterRest = await counts();
    check(afterRest.presents > restTo.presents && afterRest.rects > restTo.rects,
          `after the rest, Back and the taps on No are drawn and shown (${afterRest.presents - restTo.presents} ` +
              `frames presented)`);
    const historyAfter = await page.evaluate(() => history.length);
    check(historyAfter === historyBefore, `the page's history does not grow (${historyBefore} -> ${historyAfter})`);
    check(parseStore(await savedProgress(page)).storedLevel === saved.storedLevel, 'the stored game is the same');

    // --- A reload resumes from IndexedDB ------------------------------------------
    await page.reload();
    if (await waitForTitle(page, 'reload')) {
      await sleep(300);
      const again = parseStore(await savedProgress(page));
      check(sameGame(again, saved), `a reload resumes the stored game exactly (${gameText(again)})`);
    }

    // --- Offline: the service worker has every file -------------------------------
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
    check(controlled, 'the service worker controls the page after the first visit');
    // Installable: the browser finds nothing missing (manifest with its icons, a worker).
    const cdp = await page.createCDPSession();
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    const {errors: manifestErrors, data: manifestText} = await cdp.send('Page.getAppManifest');
    await cdp.detach();
    const manifest = JSON.parse(manifestText || '{}');
    const problems = [...installabilityErrors.map(e => e.errorId), ...manifestErrors.map(e => e.message)];
    check(problems.length === 0 && manifest.display === 'fullscreen' && manifest.orientation === 'landscape' &&
              manifest.name === 'Tobrenna',
          `the browser can install the game (${problems.join(', ') || 'nothing missing'}; ` +
              `${manifest.name}, ${manifest.display}, ${manifest.orientation})`);
    stopServer();
    const answeredBy = {};
    const noteAnswer = r => {
      answeredBy[path.basename(new URL(r.url()).pathname) || 'index.html'] = r.fromServiceWorker();
    };
    page.on('response', noteAnswer);
    await page.reload();
    const offlineTitle = await waitForTitle(page, 'offline');
    page.off('response', noteAnswer);
    const gameFiles = ['index.html', 'shell.js', 'tobrenna.js', 'tobrenna.wasm', 'tobrenna.data'];
    const notFromWorker = gameFiles.filter(f => answeredBy[f] !== true);
    check(notFromWorker.length === 0, `offline, every file of the game comes from the service worker's cache` +
                                          `${notFromWorker.length ? ' (not: ' + notFromWorker.join(' ') + ')' : ''}`);
    if (offlineTitle) {
      check(true, 'with the server stopped, a reload still starts the game');
      check(notBlank([await screenshot(page, 'offline.png'), shots[1]]), 'the offline title screen is drawn');

      // --- Sent to the background: the game ends as on a phone, the page offers another
      // Hidden, the page writes what is not in IndexedDB yet (here a file put in the data
      // folder without the game saving anything).
      await page.evaluate(() => FS.writeFile('/data/written-when-hidden', 'x'));
      await setHidden(page, true);
      await sleep(400);
      const writtenHidden = '/data/written-when-hidden' in await storedFiles(page);
      check(writtenHidden, 'the page hidden writes the data folder to IndexedDB');
      await page.evaluate(() => FS.unlink('/data/written-when-hidden'));
      await sleep(2200);
      await setHidden(page, false);
      await sleep(300);
      const endText = await page.evaluate(() => document.getElementById('ended').innerText.split('\n').map(t => t.trim()));
      check(await endCardShown(page) && endText.includes('tap to play again'),
            `hidden for longer than the game waits, the game ends and the page reads "${endText.join(' / ')}"`);
      if (await endCardShown(page)) {
        await page.touchscreen.tap(SCREEN.width / 2, SCREEN.height / 2);
        const restarted = await titleShown(page);
        const resumed = parseStore(await savedProgress(page));
        check(restarted && sameGame(resumed, saved),
              `a tap on the card starts the game again (offline still) with the saved game (${gameText(resumed)})`);

        // Shown again is the app's return: it arms the exit again. Entering the game disarms
        // it for 5 s, so a first stay in the background ends nothing; after the return, the
        // next one ends the game.
        await tapOn(page, where['Titlescreen.play_btn']);
        await sleep(4500);
        await tapOn(page, where['PRELOADER.closeAd']);
        await sleep(300);
        await setHidden(page, true);
        await sleep(1000);
        await setHidden(page, false);
        await sleep(300);
        const inGame = !(await endCardShown(page)) && (await describe(page, 'GAME')).shown;
        await setHidden(page, true);
        await sleep(2000);
        await setHidden(page, false);
        await sleep(300);
        check(inGame && await endCardShown(page),
              'entering the game, a second in the background ends nothing; back, the next time away ends the game');
      }
    }
    await page.close();

    // --- A browser restarted on the same profile resumes the game --------------------
    await browser.close();
    browser = await launchChromium({profile});
    const restartedPage = await mobilePage();
    const logged = [];
    restartedPage.on('console', m => logged.push(m.text()));
    await restartedPage.goto(address + `?seed=${SEED}`);
    if (await waitForTitle(restartedPage, 'browser restarted')) {
      const resumed = parseStore(await savedProgress(restartedPage));
      check(sameGame(resumed, saved), `a restarted browser resumes the saved game (${gameText(resumed)})`);

      // --- A reload in the middle of a question brings the same question back ----------
      // Into the game to the stored question, a sticker peeled, the page reloaded, into the
      // game again: the same picture (the one the store drew), level, total and right name.
      const question = async () => {
        const at = {};
        for (const [k, p] of Object.entries(QUESTION)) at[k] = await describe(restartedPage, p);
        return {shown: at.answers.shown, picture: at.picture.frame, level: at.level.text, total: at.total.text,
                name: at.name.text};
      };
      const intoGame = async () => {
        await tapOn(restartedPage, where['Titlescreen.play_btn']);
        await sleep(4500);
        await tapOn(restartedPage, where['PRELOADER.closeAd']);
        await sleep(800);
        return question();
      };
      const before = await intoGame();
      await tapOn(restartedPage, where['GAME.stichere.sticker5']);
      await sleep(300);
      const peeled = (await describe(restartedPage, 'GAME.stichere.sticker5')).frame;
      await restartedPage.reload();
      if (await waitForTitle(restartedPage, 'reload mid-question')) {
        await sleep(300);
        const after = await intoGame();
        const drawn = resumed.storedrandomGen;
        check(before.shown && peeled > 1 && before.picture === drawn + 1 &&
                  before.level === String(resumed.storedLevel) && !!before.name &&
                  JSON.stringify(after) === JSON.stringify(before),
              `reloaded in the middle of a question (a sticker peeled), the game comes back to the same question: ` +
                  `${JSON.stringify(after)} (before: ${JSON.stringify(before)}; the store drew ${drawn})`);
      }

      // --- A damaged store is set aside, its bytes kept, and the game starts afresh ---
      const damaged = [...Buffer.from('# Tobrenna saved progress.\nstoredLevel = 7\nstoredmyArray = [3, 1'),
                       0xff, 0xfe, 0x0a];
      await restartedPage.evaluate(bytes => {
        FS.writeFile('/data/tobrenna-.store', new Uint8Array(bytes));
        return tobrennaPage.whenSaved();
      }, damaged);
      await restartedPage.reload();
      if (await waitForTitle(restartedPage, 'damaged store')) {
        await sleep(300);
        const files = await storedFiles(restartedPage);
        const aside = Object.keys(files).filter(f => /^\/data\/tobrenna-\.store\.damaged-/.test(f));
        const kept = aside.length === 1 && JSON.stringify(files[aside[0]]) === JSON.stringify(damaged);
        const fresh = files['/data/tobrenna-.store'] && parseStore(Buffer.from(files['/data/tobrenna-.store']).toString());
        const full = Array.from({length: 200}, (_, i) => i + 1);
        const said = logged.find(l => /is damaged/.test(l) && /set aside/.test(l));
        check(kept && fresh && fresh.storedLevel === 0 && JSON.stringify(fresh.storedmyArray) === JSON.stringify(full),
              `a damaged store is kept in IndexedDB as it was (${aside.join(' ') || 'not kept'}) and the game ` +
                  `starts afresh (${gameText(fresh)})`);
        check(!!said, `and says so in its log: "${said || ''}"`);
      }
    }
    await restartedPage.close();
  }

  // --- A new version replaces the cached one ---------------------------------------
  // Served by a plain file server (dates, no caching rules) as scripts/web.sh does, from
  // a site published an hour ago; then the same address serves a new build whose page
  // script and module changed, with the service worker the site maker writes for it. The
  // visit that finds the new build is slow to load, as on a slow phone: it asks for the
  // module only once the new version has taken over; it must not start with files of
  // both versions.
  const sites = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-sites-'));
  const siteA = path.join(sites, 'a'), siteB = path.join(sites, 'b');
  fs.cpSync(site, siteA, {recursive: true});
  const hourAgo = new Date(Date.now() - 3600 * 1000);
  for (const f of fs.readdirSync(siteA)) fs.utimesSync(path.join(siteA, f), hourAgo, hourAgo);
  fs.cpSync(siteA, siteB, {recursive: true, preserveTimestamps: true});
  fs.writeFileSync(path.join(siteB, 'shell.js'),
                   "window.tobrennaTestBuild = 'B';\n" + fs.readFileSync(path.join(siteB, 'shell.js'), 'utf8'));
  fs.appendFileSync(path.join(siteB, 'tobrenna.js'), "\nwindow.tobrennaTestModule = 'B';\n");
  execFileSync('bash', [path.join(repo, 'tools', 'web', 'make-sw.sh'), siteB]);
  const version = dir => 'tobrenna-' + fs.readFileSync(path.join(dir, 'version.txt'), 'utf8').trim();
  const updateServer = await serveSite(siteA, {asPlainServer: true});
  try {
    const cacheNames = p => p.evaluate(() => caches.keys());
    const build = p => p.evaluate(() => (window.tobrennaTestBuild || 'A') + (window.tobrennaTestModule || 'A'));
    const cachedScript = (p, name) => p.evaluate(n => caches.open(n).then(c => c.match('./shell.js'))
                                                          .then(r => r ? r.text() : ''), name);
    const upd = await mobilePage();
    await upd.evaluateOnNewDocument(() => {
      const append = Node.prototype.appendChild;
      Node.prototype.appendChild = function (node) {
        const slow = node.tagName === 'SCRIPT' && /tobrenna\.js(\?|$)/.test(node.src) && !window.tobrennaTestBuild &&
                     navigator.serviceWorker.controller;
        if (!slow) return append.call(this, node);
        navigator.serviceWorker.addEventListener('controllerchange', () => append.call(this, node), {once: true});
        return node;
      };
    });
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
      const module = await upd.evaluate(n => caches.open(n).then(c => c.match('./tobrenna.js', {ignoreSearch: true}))
                                                .then(r => r ? r.text() : ''), version(siteB));
      // Every file the new worker lists is in its cache.
      const listed = JSON.parse(/var FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(siteB, 'sw.js'), 'utf8'))[1]
                                    .replace(/'/g, '"')).map(f => new URL(f, updateServer.address).href).sort();
      const held = (await upd.evaluate(n => caches.open(n).then(c => c.keys()).then(k => k.map(r => r.url)),
                                       version(siteB))).sort();
      const mixed = await build(upd);
      check(loadedB && replaced && version(siteA) !== version(siteB) && /tobrennaTestBuild = 'B'/.test(script) &&
                /tobrennaTestModule = 'B'/.test(module) && JSON.stringify(held) === JSON.stringify(listed),
            `the next visit starts, fills ${names.join(' ')} with the new files (${held.length} of ` +
                `${listed.length}) and drops ${version(siteA)}`);
      check(loadedB && (mixed === 'AA' || mixed === 'BB'),
            `the visit still loading when the new version took over plays one version, not two ` +
                `(page and module: ${mixed})`);
      await upd.reload();
      check(await titleShown(upd) && await build(upd) === 'BB', `the visit after that plays the new version`);
      updateServer.stop();
      await upd.reload();
      check(await titleShown(upd) && await build(upd) === 'BB', 'with the server stopped, the new version starts');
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
  fs.rmSync(profile, {recursive: true, force: true});
  stopServer();
}
finish();
