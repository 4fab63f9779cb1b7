// The browser version's main road in the other engines phones use: Firefox (ESR, driven
// by puppeteer over WebDriver BiDi) and WebKit (WebKitGTK's MiniBrowser, driven by
// selenium-webdriver through Debian's WebKitWebDriver), each in a window on a virtual
// display for WebGL (run under xvfb-run; GDK_SCALE=2 gives WebKit a phone's density).
//
//   node tests/web/engines_test.mjs firefox|webkit SITE_DIR
//
// The page loads and shows the title; Play opens the preloader, its close button enters
// the game; the tutorial's cards close; its question and the first real question are
// answered (a wrong name first, then the right one), the result panel shows and Next
// brings the next question. Every tap goes where the page says the control is, by
// touch where the engine's driver offers touch, else by the mouse, and must reach that
// control; sound plays after the first tap where the engine has a sound device.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';

import {serveSite} from './chromium.mjs';

const [engine, siteArg] = process.argv.slice(2);
if (!['firefox', 'webkit'].includes(engine) || !siteArg) {
  console.error('usage: node engines_test.mjs firefox|webkit SITE_DIR');
  process.exit(2);
}
const site = path.resolve(siteArg);
const here = path.dirname(fileURLToPath(import.meta.url));
const packages = process.env.TOBRENNA_WEB_TEST_PACKAGES || path.join(here, '..', '..', 'build-web', 'test-packages');
const requireFromPackages = createRequire(path.join(packages, 'package.json'));
const STAGE = {w: 1280, h: 800};
const SCREEN = {width: 915, height: 412};
const SEED = 3;
const sleep = ms => new Promise(r => setTimeout(r, ms));
let passed = 0, failed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${engine}: ${what}`);
  if (ok) passed++; else failed++;
}

// The road: each control by its path and the wait after its tap. The tutorial's cards
// close one after another; on the first real question a wrong name is tried first.
const ROAD = [
  ['Titlescreen.play_btn', 4200], ['PRELOADER.closeAd', 1000],
  ['GAME.TUTORIAL.tut1.close_tutorial1', 700], ['GAME.TUTORIAL.tut2.close_tutorial2', 700],
  ['GAME.TUTORIAL.tut3.close_tutorial3', 700], ['GAME.variante.varianta_corecta', 1600],
  ['GAME.TUTORIAL.tut5.close_tutorial5', 4300], ['GAME.greatJob.next_photo', 1500],
  ['GAME.variante.varianta_gresita1', 600], ['GAME.variante.varianta_corecta', 1200, 'result'],
  ['wait', 3300], ['GAME.greatJob.next_photo', 1200, 'next'],
];

// --- The two drivers behind one face: open, run in the page, tap, look -------------
// run(fn, arg) runs fn(arg) in the page and answers its JSON-able result; tap(x, y)
// taps at CSS pixels from the page's top left.

async function firefoxDriver() {
  const puppeteer = requireFromPackages('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', product: 'firefox', protocol: 'webDriverBiDi', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: false, userDataDir: profile,
    extraPrefsFirefox: {
      // A closed machine: nothing fetched in the background, no first-run pages; sound may
      // start without a gesture being faked (the test's taps are the gestures).
      'app.update.auto': false, 'browser.shell.checkDefaultBrowser': false, 'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false, 'network.dns.disableIPv6': true, 'webgl.force-enabled': true,
      'dom.w3c_touch_events.enabled': 1,
    },
  });
  const page = (await browser.pages())[0] || (await browser.newPage());
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  await page.setViewport({width: SCREEN.width, height: SCREEN.height, deviceScaleFactor: 2.6});
  let touch = true;
  return {
    errors,
    open: url => page.goto(url),
    run: (fn, arg) => page.evaluate(fn, arg),
    async tap(x, y) {
      if (touch) {
        try {
          // One finger down and up in one sequence, every property of the touch given
          // (puppeteer's own tap sends its lift apart, which Firefox refuses).
          const finger = {width: 1, height: 1, pressure: 0.5, tiltX: 0, tiltY: 0, twist: 0,
                          altitudeAngle: Math.PI / 2, azimuthAngle: 0};
          await page.mainFrame().browsingContext.performActions([{
            type: 'pointer', id: 'finger', parameters: {pointerType: 'touch'},
            actions: [{type: 'pointerMove', x: Math.round(x), y: Math.round(y)}, {type: 'pointerDown', button: 0, ...finger},
                      {type: 'pause', duration: 50}, {type: 'pointerUp', button: 0, ...finger}],
          }]);
          return 'touch';
        } catch (e) {
          touch = false;  // the engine's driver has no touch: the mouse stands in
          console.log(`firefox: no touch from the driver (${String(e.message).split('\n')[0]}); the mouse taps`);
        }
      }
      await page.mouse.click(x, y);
      return 'mouse';
    },
    screenshot: file => page.screenshot({path: file}),
    async close() {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}
async function waitForPort(port, ms) {
  for (const start = Date.now(); Date.now() - start < ms; await sleep(100)) {
    const up = await new Promise(r => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); r(true); });
      c.on('error', () => r(false));
    });
    if (up) return true;
  }
  return false;
}

async function webkitDriver() {
  const {Builder, Capabilities} = requireFromPackages('selenium-webdriver');
  const {Origin, Pointer} = requireFromPackages('selenium-webdriver/lib/input');
  const port = await freePort();
  const driverLog = [];
  const server = spawn(process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver', [`--port=${port}`],
                       {stdio: ['ignore', 'pipe', 'pipe']});
  for (const s of [server.stdout, server.stderr]) s.on('data', d => driverLog.push(String(d)));
  if (!(await waitForPort(port, 10000))) {
    server.kill();
    throw new Error(`WebKitWebDriver did not listen: ${driverLog.join('')}`);
  }
  const caps = new Capabilities();
  caps.set('browserName', 'MiniBrowser');
  caps.set('webkitgtk:browserOptions', {
    binary: process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
    args: ['--automation'],
  });
  let driver;
  try {
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(caps).build();
  } catch (e) {
    server.kill();
    throw new Error(`WebKitWebDriver started no browser: ${e.message}; ${driverLog.join('').slice(-2000)}`);
  }
  // The window's content as a phone's screen held sideways (the window's own frame aside).
  await driver.manage().window().setRect({width: SCREEN.width, height: SCREEN.height});
  const inner = await driver.executeScript('return [innerWidth, innerHeight]');
  await driver.manage().window().setRect({width: 2 * SCREEN.width - inner[0], height: 2 * SCREEN.height - inner[1]});
  let touch = true;
  return {
    // WebDriver classic tells no page errors: the page counts its own once loaded.
    errors: [],
    async open(url) {
      await driver.get(url);
      await driver.executeScript(`window.tobrennaErrors = [];
        addEventListener('error', e => tobrennaErrors.push(String(e.message)));
        addEventListener('unhandledrejection', e => tobrennaErrors.push(String(e.reason)));`);
    },
    pageErrors: () => driver.executeScript('return window.tobrennaErrors || []'),
    // The function's text runs in the page, its argument passed as JSON.
    run: (fn, arg) => driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve((${fn})(${JSON.stringify(arg === undefined ? null : arg)}))
           .then(v => done({ok: true, v}), e => done({ok: false, v: String(e && e.stack || e)}));`)
        .then(r => { if (!r.ok) throw new Error(r.v); return r.v; }),
    async tap(x, y) {
      const at = {x: Math.round(x), y: Math.round(y)};
      if (touch) {
        try {
          // A finger: a pointer of type touch, down and up where it lands.
          const finger = new Pointer('finger', Pointer.Type.TOUCH);
          const actions = driver.actions();
          actions.insert(finger, finger.move({...at, duration: 0, origin: Origin.VIEWPORT}), finger.press(),
                         finger.release());
          await actions.perform();
          return 'touch';
        } catch (e) {
          touch = false;  // the engine's driver has no touch: the mouse stands in
          console.log(`webkit: no touch from the driver (${String(e.message).split('\n')[0]}); the mouse taps`);
        }
      }
      await driver.actions().move({...at, duration: 0, origin: Origin.VIEWPORT}).press().release().perform();
      return 'mouse';
    },
    async screenshot(file) { fs.writeFileSync(file, await driver.takeScreenshot(), 'base64'); },
    async close() {
      try { await driver.quit(); } finally { server.kill(); }
    },
  };
}

// --- The road ------------------------------------------------------------------------

const server = await serveSite(site);
let b;
try {
  b = engine === 'firefox' ? await firefoxDriver() : await webkitDriver();
} catch (e) {
  check(false, `the browser did not start: ${e.stack || e}`);
  server.stop();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(1);
}
const describe = p => b.run(q => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], [q])), p);
const lastTap = () => b.run(() => Module.ccall('tobrenna_last_tap', 'string', [], []));
try {
  await b.open(server.address + `?seed=${SEED}`);
  let title = false, unsupported = false;
  for (const start = Date.now(); Date.now() - start < 60000 && !title && !unsupported; await sleep(200)) {
    [title, unsupported] = await b.run(() => [
      !!(window.tobrennaPage && window.tobrennaPage.titleShownAt !== null),
      document.getElementById('unsupported').classList.contains('shown'),
    ]);
  }
  check(title, `the page loads and shows the title${unsupported ? ' (the page says the browser cannot run it)' : ''}`);
  if (title) {
    await sleep(1000);
    const page = await b.run(() => {
      const r = Module.canvas.getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height, innerWidth, innerHeight, dpr: devicePixelRatio,
              backing: [Module.canvas.width, Module.canvas.height],
              gl: !!Module.canvas.getContext('webgl2') || !!Module.canvas.getContext('webgl')};
    });
    check(page.left === 0 && page.top === 0 && page.width === page.innerWidth && page.height === page.innerHeight,
          `the canvas fills the page exactly (${page.left}, ${page.top}, ${page.width} x ${page.height} in ` +
              `${page.innerWidth} x ${page.innerHeight}, ${page.dpr} device pixels a CSS pixel, drawn on ` +
              `${page.backing.join(' x ')})`);
    const missed = [], ways = new Set();
    let result = false, next = false, wrongMarked = false;
    for (const [what, wait, mark] of ROAD) {
      if (what === 'wait') { await sleep(wait); continue; }
      const shown = await describe(what);
      if (!shown.shown) { missed.push(`${what} not shown`); break; }
      const bx = shown.bounds;
      ways.add(await b.tap(page.left + (bx.x + bx.width / 2) * page.width / STAGE.w,
                           page.top + (bx.y + bx.height / 2) * page.height / STAGE.h));
      await sleep(200);
      const reached = await lastTap();
      if (reached !== what) missed.push(`${what} (reached ${reached || 'nothing'})`);
      if (what === 'GAME.variante.varianta_gresita1') wrongMarked = (await describe(`${what}.tried`)).shown;
      await sleep(Math.max(0, wait - 200));
      if (mark === 'result') result = (await describe('GAME.greatJob')).shown;
      if (mark === 'next') {
        next = !(await describe('GAME.greatJob')).shown && (await describe('GAME.variante')).shown &&
               (await describe('GAME.game_level')).text === '2';
      }
    }
    check(missed.length === 0, `every tap (${[...ways].join(', ')}) reaches its control, from Play through the ` +
                                   `tutorial to the next question${missed.length ? ': ' + missed.join('; ') : ''}`);
    check(wrongMarked, 'a wrong name tried is marked on its button');
    check(result, 'the right answer opens the result panel');
    check(next, 'Next brings the next question (level 2)');
    const sound = await b.run(() => {
      const audio = Module.SDL2 && Module.SDL2.audioContext;
      return audio ? audio.state : 'none';
    });
    if (sound === 'running') {
      check(true, 'the sound plays after the first tap');
    } else {
      // Where a bare audio context made now, after the taps, cannot start either, the
      // engine has no sound output here (no sound device on the machine): said, not failed.
      const bare = await b.run(async () => {
        const a = new AudioContext();
        await Promise.race([a.resume(), new Promise(r => setTimeout(r, 2000))]);
        const state = a.state;
        await a.close();
        return state;
      });
      check(bare !== 'running', `the sound plays after the first tap (the game's audio is ${sound}, ` +
                                    `a bare audio context's ${bare}${bare !== 'running' ? ': no sound output here' : ''})`);
    }
    const out = process.env.TOBRENNA_ENGINE_SHOTS;
    if (out) await b.screenshot(path.join(out, `${engine}-question.png`));
  }
  const errors = b.pageErrors ? [...b.errors, ...(await b.pageErrors())] : b.errors;
  check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.join('; ') : ''}`);
} catch (e) {
  check(false, `the road stopped: ${e.stack || e}`);
} finally {
  await b.close().catch(() => {});
  server.stop();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
