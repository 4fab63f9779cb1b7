// The page as a phone's browser installs it and as assistive technology reads it, in
// Debian's Chromium (headless) on a 915 x 412 touch screen held sideways:
//
//   node tests/web/page_test.mjs SITE_DIR OUT_DIR
//
// The manifest as Chromium reads it: no error, the id Chromium recommends, a description,
// categories, separate "any" and "maskable" icons, and screenshots that load at a phone's
// size; nothing keeps the page from being installed. The page has a description and may
// be zoomed, while the canvas keeps pinches for the game. The canvas is an application
// with a name, and its live text tells which screen shows and, on a question, the four
// names in the order the keys 1 to 4 answer them (read from the scripted driver on the
// same seed and taps) while it is open, the result panel, and the quit dialog over the game.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {SCREEN, launchChromium, phonePage, serveSite, titleShown} from './chromium.mjs';
import {check, finish, sleep} from './checks.mjs';

const [siteArg, outDir] = process.argv.slice(2);
if (!siteArg || !outDir) {
  console.error('usage: node page_test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const site = path.resolve(siteArg);
fs.rmSync(outDir, {recursive: true, force: true});
fs.mkdirSync(outDir, {recursive: true});

const SEED = 7;
const STAGE = {w: 1280, h: 800};

// The taps of a first run to the tutorial's question, its answer and the first question,
// with the waits between; the same for the page and the driver.
const ANSWERS = ['varianta_gresita1.varianta1', 'varianta_gresita2.varianta2', 'varianta_gresita3.varianta3',
                 'varianta_corecta.varianta4'].map(p => `GAME.variante.${p}`);
const route = [
  ['wait', 1000, 'title'], ['tap', 'Titlescreen.play_btn', 'preloader'], ['wait', 4500],
  ['tap', 'PRELOADER.closeAd'], ['wait', 800], ['tap', 'GAME.TUTORIAL.tut1.close_tutorial1'], ['wait', 800],
  ['tap', 'GAME.TUTORIAL.tut2.close_tutorial2'], ['wait', 800], ['tap', 'GAME.TUTORIAL.tut3.close_tutorial3'],
  ['wait', 800, 'tutorial'], ['tap', 'GAME.variante.varianta_corecta'], ['wait', 1600, 'answered'],
  ['tap', 'GAME.TUTORIAL.tut5.close_tutorial5'], ['wait', 4200, 'result'], ['tap', 'GAME.greatJob.next_photo'],
  ['wait', 1500, 'question'],
];
const QUIT_NO = 'confirmQuit_mc.noBtn_mc';

// What the driver says: where each tap lands, and at each named moment the answers'
// names and the places of their labels.
function driverRun() {
  const lines = ['advance 533'];
  for (const [what, arg, moment] of route) {
    if (what === 'wait') lines.push(`advance ${arg}`);
    else lines.push(`bounds ${arg}`, `tap ${arg}`);
    if (moment) lines.push(`# ${moment}`, ...ANSWERS.flatMap(a => [`clip ${a}`, `bounds ${a}`]));
  }
  lines.push('key back', 'advance 300', `bounds ${QUIT_NO}`);
  const script = path.join(outDir, 'route.txt');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', script, '--seed',
                                    String(SEED), '--data-dir', path.join(outDir, 'route-data')], {encoding: 'utf8'});
  const parsed = out.trim().split('\n').map(l => JSON.parse(l));
  const errors = parsed.filter(l => l.type === 'error');
  if (errors.length) throw new Error('the driver refused the route: ' + JSON.stringify(errors));
  return parsed;
}
// The four names at a moment in reading order (top to bottom, left to right), from the
// driver's lines after that moment's last tap or wait.
function namesAt(lines, count) {
  const slots = [];
  for (let i = 0; i < ANSWERS.length; i++) {
    const clip = lines.filter(l => l.type === 'clip' && l.path === ANSWERS[i])[count];
    const place = lines.filter(l => l.type === 'bounds' && l.path === ANSWERS[i])[count];
    slots.push({name: clip.text, x: place.x, y: place.y});
  }
  slots.sort((a, b) => Math.abs(a.y - b.y) > 12 ? a.y - b.y : a.x - b.x);
  return slots.map((s, i) => `${i + 1} ${s.name}`).join(', ');
}

const server = await serveSite(site);
const browser = await launchChromium();
const pageErrors = [];
try {
  const lines = driverRun();
  const where = Object.fromEntries(lines.filter(l => l.type === 'bounds').map(b => [b.path, b]));
  const names = {tutorial: namesAt(lines, 2), question: namesAt(lines, 5)};
  const page = await phonePage(browser, m => pageErrors.push(m));
  await page.goto(server.address + '?seed=' + SEED);
  const cdp = await page.createCDPSession();

  // --- The manifest, as Chromium reads it --------------------------------------------
  const read = await cdp.send('Page.getAppManifest');
  const manifest = JSON.parse(read.data || '{}');
  check(read.errors.length === 0, `the manifest reads without errors ${JSON.stringify(read.errors)}`);
  const ids = await cdp.send('Page.getAppId');
  check(manifest.id === '/index.html' && ids.appId === new URL('/index.html', server.address).href &&
            ids.appId === new URL(ids.recommendedId, server.address).href,
        `the app's id is "/index.html", the one Chromium recommends (${ids.appId}, recommended ${ids.recommendedId})`);
  check(typeof manifest.description === 'string' && manifest.description.length > 20, 'the manifest has a description');
  check(Array.isArray(manifest.categories) && manifest.categories.includes('games'),
        `the manifest's categories name games (${manifest.categories})`);
  const purposes = (manifest.icons || []).map(i => i.purpose || 'any');
  check(purposes.includes('any') && purposes.includes('maskable') && purposes.every(p => !/\s/.test(p)),
        `the icons are "any" and "maskable", each its own drawing (${purposes.join(' | ')})`);
  const shots = manifest.screenshots || [];
  const loaded = await page.evaluate(list => Promise.all(list.map(s => new Promise(resolve => {
    const img = new Image();
    img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
    img.onerror = () => resolve('not loaded');
    img.src = s.src;
  }))), shots);
  const phone = `${SCREEN.width}x${SCREEN.height}`;
  check(shots.length >= 1 && shots.every((s, i) => s.sizes === phone && loaded[i] === phone && s.label),
        `the screenshots load at a phone's size, ${phone}, each with a label (${loaded.join(', ')})`);
  const installable = await cdp.send('Page.getInstallabilityErrors');
  check(installable.installabilityErrors.length === 0,
        `nothing keeps the page from being installed ${JSON.stringify(installable.installabilityErrors)}`);

  // --- The page: described, zoomable; the canvas keeps its touches ---------------------
  const facts = await page.evaluate(() => ({
    description: (document.querySelector('meta[name="description"]') || {}).content || '',
    viewport: (document.querySelector('meta[name="viewport"]') || {}).content || '',
    touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
  }));
  check(facts.description.length > 50, `the page has a description ("${facts.description}")`);
  check(!/user-scalable\s*=\s*(no|0)|maximum-scale/.test(facts.viewport),
        `the page may be zoomed (viewport "${facts.viewport}")`);
  check(facts.touchAction === 'none', `the canvas keeps pinches for the game (touch-action ${facts.touchAction})`);

  // --- To assistive technology ---------------------------------------------------------
  const canvasNode = await page.$('#canvas');
  const ax = await page.accessibility.snapshot({root: canvasNode, interestingOnly: false});
  check(ax && ax.role === 'application' && ax.name === 'Tobrenna, the animal picture quiz',
        `the canvas is an application named "Tobrenna, the animal picture quiz" (${ax && ax.role}, "${ax && ax.name}")`);
  const liveFacts = await page.evaluate(() => {
    const live = document.getElementById('screen-text');
    const box = live.getBoundingClientRect();
    return {live: live.getAttribute('aria-live'), described: document.getElementById('canvas').getAttribute(
                'aria-describedby'), shown: box.width <= 1 && box.height <= 1 && getComputedStyle(live).display !== 'none'};
  });
  check(liveFacts.live === 'polite' && liveFacts.described === 'screen-text' && liveFacts.shown,
        `the live text is read politely, describes the canvas and takes no room on the screen ${JSON.stringify(liveFacts)}`);

  // --- The live text through a first run -----------------------------------------------
  const liveText = () => page.evaluate(() => document.getElementById('screen-text').textContent);
  async function expectText(what, wanted) {
    let text = '';
    for (const start = Date.now(); Date.now() - start < 8000; await sleep(100)) {
      text = await liveText();
      if (text === wanted) break;
    }
    check(text === wanted, `${what}: the live text says "${text}"${text === wanted ? '' : `, not "${wanted}"`}`);
  }
  const tapOn = b => page.touchscreen.tap((b.x + b.width / 2) * SCREEN.width / STAGE.w,
                                          (b.y + b.height / 2) * SCREEN.height / STAGE.h);
  const wanted = {
    title: 'Title screen',
    preloader: 'Preloader screen',
    tutorial: `Game screen, the tutorial's question: ${names.tutorial}`,
    answered: 'Game screen',
    result: 'Game screen, the result panel',
    question: `Game screen, question 1: ${names.question}`,
  };
  if (!(await titleShown(page))) throw new Error('the title screen did not show');
  for (const [what, arg, moment] of route) {
    if (what === 'wait') await sleep(arg);
    else await tapOn(where[arg]);
    if (moment) await expectText(`the ${moment}`, wanted[moment]);
  }
  await page.evaluate(() => history.back());
  await expectText('Back on a question', `${wanted.question}. The quit dialog asks whether to leave`);
  await tapOn(where[QUIT_NO]);
  await expectText('No in the quit dialog', wanted.question);
  check(pageErrors.length === 0, `the page threw nothing ${JSON.stringify(pageErrors)}`);
} catch (e) {
  check(false, `the test ran to its end: ${e.stack || e}`);
} finally {
  await browser.close();
  server.stop();
}
finish();
