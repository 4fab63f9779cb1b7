// The browser version on phones held sideways, as a child would play it with a finger:
// 667 x 375 (2 device pixels a CSS pixel), 844 x 390 (3) and 915 x 412 (2.6), with the
// house ads showing.
//
//   node tests/web/phone_test.mjs SITE_DIR
//
// On each phone a finger taps the centre of every control of the title, the sound
// settings, the preloader, the tutorial, a question, the help panel with its credits
// and sound settings, the best scores, the album, the restart question and the result
// panel: each tap reaches the control it was meant for (where the scripted driver's
// `bounds` puts it, and the page agrees), and only the links ask for a new tab. The phone
// is turned upright and back on the preloader (its ad keeps to its room and the close
// button still closes it) and held upright 5 s in the middle of a question: the
// countdown, and so the quick bonus, stands still meanwhile and goes on once turned back.
// A lifted finger leaves no answer in its pointer-over look. With a notch and a home bar
// the canvas keeps to the safe area; nothing can be selected or long-pressed into a menu;
// the page asks to keep its storage. Then, from a saved game at
// level 7, the question after the seventh shows its full-screen ad: turned upright and
// back over it, the ad still covers the stage with its close button on it, the close
// button closes it, the in-game banner keeps to its room, and the question is answered.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchChromium, serveSite, titleShown} from './chromium.mjs';
import {check, finish, sleep} from './checks.mjs';

const [siteArg] = process.argv.slice(2);
if (!siteArg) {
  console.error('usage: node phone_test.mjs SITE_DIR');
  process.exit(2);
}
const site = path.resolve(siteArg);
const STAGE = {w: 1280, h: 800};
const PHONES = [{width: 667, height: 375, deviceScaleFactor: 2}, {width: 844, height: 390, deviceScaleFactor: 3},
                {width: 915, height: 412, deviceScaleFactor: 2.6}];
const SEED = 3;

// The controls a finger taps, in order, with the waits between; `link` marks those that
// open a page of their own (a new tab). The answers move with each question, so they are
// found where they are when tapped.
const route = [
  ['Titlescreen.sound_btn', 400], ['soundSettings_mc.cues', 300], ['soundSettings_mc.cues', 300],
  ['soundSettings_mc.music', 300], ['soundSettings_mc.music', 300], ['soundSettings_mc.readAloud', 300],
  ['soundSettings_mc.readAloud', 300], ['soundSettings_mc.done', 300],
  ['Titlescreen.musicPlayer.play_btn', 300], ['Titlescreen.musicPlayer.play_btn', 300],
  ['Titlescreen.musicPlayer.volumeSlider.sliderKnob', 300],
  ['Titlescreen.play_btn', 800], ['PRELOADER.addsPre', 300, 'link'], ['turn', 4500],
  ['PRELOADER.closeAd', 800],
  ['GAME.TUTORIAL.tut1.close_tutorial1', 600], ['GAME.TUTORIAL.tut2.close_tutorial2', 600],
  ['GAME.TUTORIAL.tut3.close_tutorial3', 600], ['GAME.variante.varianta_corecta', 1600],
  ['GAME.TUTORIAL.tut5.close_tutorial5', 4200], ['GAME.greatJob.next_photo', 1300], ['hold', 0],
  ['GAME.stichere.sticker1', 300], ['GAME.stichere.sticker11', 300], ['GAME.stichere.sticker28', 300],
  ['GAME.extra.hint_info', 500], ['GAME.variante.varianta_gresita2', 500],
  ['GAME.extra.help_info', 500], ['GAME.info_help.credits_btn', 400], ['GAME.info_help.credits_view.next', 300],
  ['GAME.info_help.credits_view.prev', 300], ['GAME.info_help.credits_view.close', 300],
  ['GAME.info_help.sound_btn', 400], ['soundSettings_mc.done', 300], ['GAME.info_help.back_help', 400],
  ['GAME.extra.highscorebtn', 1900], ['gamesView.closeBtn', 400],
  ['GAME.extra.achievements', 600], ['gamesView.nextBtn', 300], ['gamesView.prevBtn', 300],
  ['gamesView.closeBtn', 400],
  ['GAME.FIRST_FRAME', 500], ['GAME.tryagain.try_no', 400],
  ['GAME.extra.tweeter_button', 400, 'link'], ['GAME.extra.facebook_button', 400, 'link'],
  ['GAME.extra.google_button', 400, 'link'], ['GAME.moregames', 400, 'link'], ['GAME.adds.moxel', 400, 'link'],
  ['GAME.adds.moxel.flag', 400, 'link'],
  ['GAME.variante.varianta_corecta', 4300], ['GAME.greatJob.next_photo', 800],
];

// Where the scripted driver puts each control (the same module under node, the same
// seed and the same taps up to where the page taps it).
function driverBounds() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-phone-'));
  try {
    const lines = ['advance 533', 'advance 1000'];
    for (const [what, wait] of route) {
      if (what !== 'turn' && what !== 'hold') lines.push(`bounds ${what}`, `tap ${what}`);
      if (wait) lines.push(`advance ${wait}`);
    }
    fs.writeFileSync(path.join(dir, 'route.txt'), lines.join('\n') + '\n');
    const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--local-services', '--script',
                                      path.join(dir, 'route.txt'), '--seed', String(SEED), '--data-dir',
                                      path.join(dir, 'data')], {encoding: 'utf8'});
    return out.trim().split('\n').map(l => JSON.parse(l)).filter(l => l.type === 'bounds' || l.type === 'error');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const describe = (page, p) =>
  page.evaluate(q => JSON.parse(Module.ccall('tobrenna_describe', 'string', ['string'], [q])), p);
const lastTap = page => page.evaluate(() => Module.ccall('tobrenna_last_tap', 'string', [], []));
const sameBox = (a, b) => ['x', 'y', 'width', 'height'].every(k => Math.abs(a[k] - b[k]) < 0.01);
const inside = (a, room) => a.x >= room.x - 0.01 && a.y >= room.y - 0.01 && a.x + a.width <= room.x + room.w + 0.01 &&
                           a.y + a.height <= room.y + room.h + 0.01;
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

async function turn(page, phone, upright) {
  await page.setViewport({width: upright ? phone.height : phone.width, height: upright ? phone.width : phone.height,
                          deviceScaleFactor: phone.deviceScaleFactor, isMobile: true, hasTouch: true,
                          isLandscape: !upright});
}
const turnCardShown = page => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
const tapAt = (page, phone, b) =>
  page.touchscreen.tap((b.x + b.width / 2) * phone.width / STAGE.w, (b.y + b.height / 2) * phone.height / STAGE.h);
// Where the in-game banner may lie: the top left, left of the tool bar.
const GAME_BANNER_ROOM = {x: 0, y: 0, w: 460, h: 104};

// The page on a phone with a notch and a home bar (the safe area inset as an iPhone's
// held sideways): the canvas keeps inside the safe area and a tap on a control there still
// reaches it; nothing on the page can be selected or long-pressed into a menu; the page
// has asked the browser to keep its storage.
async function pageFitsThePhone(page, phone, name) {
  const cdp = await page.createCDPSession();
  const insets = {left: 44, right: 44, top: 0, bottom: 21};
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
  await sleep(300);
  const r = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return {x: b.left, y: b.top, width: b.width, height: b.height};
  });
  const inSafeArea = r.x === insets.left && r.y === insets.top && r.width === phone.width - insets.left - insets.right &&
                     r.height === phone.height - insets.top - insets.bottom;
  const reached = [];
  for (const what of ['Titlescreen.sound_btn', 'soundSettings_mc.done']) {
    const b = (await describe(page, what)).bounds;
    await page.touchscreen.tap(r.x + (b.x + b.width / 2) * r.width / STAGE.w, r.y + (b.y + b.height / 2) * r.height / STAGE.h);
    await sleep(400);
    reached.push(await lastTap(page));
  }
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});
  await cdp.detach();
  await sleep(300);
  check(inSafeArea && reached.join() === 'Titlescreen.sound_btn,soundSettings_mc.done',
        `${name}: with a notch and a home bar the canvas keeps to the safe area (${JSON.stringify(r)}) and taps ` +
            `there reach their controls (${reached.join(', ')})`);
  const page_ = await page.evaluate(() => {
    document.execCommand('selectAll');
    const selected = String(getSelection());
    getSelection().removeAllRanges();
    const menus = [Module.canvas, document.body, document.getElementById('turn')].map(el => {
      const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      el.dispatchEvent(e);
      return e.defaultPrevented;
    });
    return {selected, menus, persist: window.tobrennaPersistAsked};
  });
  check(page_.selected === '' && page_.menus.every(Boolean),
        `${name}: nothing on the page is selected (${JSON.stringify(page_.selected)}) or opens a menu on a long press ` +
            `(${page_.menus.join(', ')})`);
  check(page_.persist >= 1, `${name}: the page asks the browser to keep its storage (${page_.persist})`);
}

// A saved game at `level`, the deck holding the questions after it.
function savedGame(level) {
  const deck = [];
  for (let q = level + 1; q <= 200; q++) deck.push(q);
  return `storedLevel = ${level}\nstoredmyArray = [${deck.join(', ')}]\nstoredREALscore = 1000\n` +
         `storedfinal_score = 0\nstoredrategamenow = 1\nstoredrandomGen = ${level}\n# end\n`;
}

// From a saved game at level 7 to the full-screen ad over the next question; the phone
// turned upright and back over it; the ad closed and the question answered.
async function turnOverTheInterstitial(page, phone, name, server) {
  // Written into the page's IndexedDB as the game itself writes it, then the page loaded again.
  await page.evaluate(text => {
    FS.writeFile('/data/tobrenna-.store', text);
    return tobrennaPage.whenSaved();
  }, savedGame(7));
  await page.reload();
  if (!(await titleShown(page))) {
    check(false, `${name}: the title did not show again with the saved game`);
    return;
  }
  const steps = [['Titlescreen.play_btn', 4200], ['PRELOADER.closeAd', 900], ['GAME.variante.varianta_corecta', 4300],
                 ['GAME.greatJob.next_photo', 1200 + 600]];
  const missed = [];
  for (const [what, wait] of steps) {
    const shown = await describe(page, what);
    if (!shown.shown) { missed.push(`${what} not shown`); break; }
    await tapAt(page, phone, shown.bounds);
    await sleep(150);
    const reached = await lastTap(page);
    if (reached !== what) missed.push(`${what} (reached ${reached || 'nothing'})`);
    await sleep(wait - 150);
  }
  const ad = await describe(page, 'houseInterstitial');
  check(missed.length === 0 && ad.shown,
        `${name}: from level 7 the next question brings the full-screen ad${missed.length ? ': ' + missed.join('; ') : ''}`);
  if (!ad.shown) return;
  await turn(page, phone, true);
  await sleep(1000);
  const uprightCard = await turnCardShown(page);
  await turn(page, phone, false);
  await sleep(700);
  const over = await describe(page, 'houseInterstitial');
  const close = await describe(page, 'houseInterstitial.closeBtn');
  const onStage = close.shown && inside(close.bounds, {x: 0, y: 0, w: STAGE.w, h: STAGE.h});
  const covers = over.shown && over.bounds.x <= 0.01 && over.bounds.y <= 0.01 &&
                 over.bounds.x + over.bounds.width >= STAGE.w - 0.01 && over.bounds.y + over.bounds.height >= STAGE.h - 0.01;
  check(uprightCard && covers && onStage,
        `${name}: turned upright over the full-screen ad the card asks to turn (${uprightCard}); turned back the ad ` +
            `covers the stage (${JSON.stringify(over.bounds)}) and its close button is on it ` +
            `(${close.shown ? JSON.stringify(close.bounds) : 'not shown'})`);
  if (!close.shown) return;
  const tabsBefore = await page.evaluate(() => window.tobrennaTabsOpened.length);
  await tapAt(page, phone, close.bounds);
  await sleep(300);
  const reachedClose = await lastTap(page);
  const gone = !(await describe(page, 'houseInterstitial')).exists;
  const tabs = (await page.evaluate(() => window.tobrennaTabsOpened.length)) - tabsBefore;
  const banner = await describe(page, 'houseBanner');
  check(reachedClose === 'houseInterstitial.closeBtn' && gone && tabs === 0 && banner.shown &&
            inside(banner.bounds, GAME_BANNER_ROOM),
        `${name}: a tap on its close button reaches it (${reachedClose || 'nothing'}) and closes the ad (${gone}) ` +
            `without a tab (${tabs}); the in-game banner keeps to its room (${JSON.stringify(banner.bounds)})`);
  const answer = await describe(page, 'GAME.variante.varianta_corecta');
  if (answer.shown) await tapAt(page, phone, answer.bounds);
  await sleep(1200);
  const reachedAnswer = await lastTap(page);
  const result = await describe(page, 'GAME.greatJob');
  check(reachedAnswer === 'GAME.variante.varianta_corecta' && result.shown,
        `${name}: the game goes on: the question is answered (${reachedAnswer || 'nothing'}) and the result panel shows`);
}

const expected = driverBounds();
const refused = expected.filter(l => l.type === 'error');
check(refused.length === 0, `the driver plays the route${refused.length ? ': ' + JSON.stringify(refused) : ''}`);
const driverSays = expected.filter(l => l.type === 'bounds');

const browser = await launchChromium();
try {
  for (const phone of PHONES) {
    const name = `${phone.width}x${phone.height}@${phone.deviceScaleFactor}`;
    const server = await serveSite(site);
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    // The tabs the page opens are counted where it opens them, and not opened: a tab in
    // front sends the game's page to the background, which (as on a phone) ends the game
    // after a link that leaves it armed to.
    // So are the page's asks to keep its storage.
    await page.evaluateOnNewDocument(() => {
      window.tobrennaTabsOpened = [];
      window.open = url => { window.tobrennaTabsOpened.push(String(url)); return null; };
      window.tobrennaPersistAsked = 0;
      if (navigator.storage && navigator.storage.persist) {
        const persist = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => { window.tobrennaPersistAsked++; return persist(); };
      }
    });
    const tabsOpened = () => page.evaluate(() => window.tobrennaTabsOpened.length);
    try {
      await page.emulate({viewport: {...phone, isMobile: true, hasTouch: true, isLandscape: true},
                          userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 Mobile Safari/537.36'});
      await page.goto(server.address + `?seed=${SEED}`);
      if (!(await titleShown(page))) {
        check(false, `${name}: the title screen did not show`);
        continue;
      }
      await sleep(1000);
      const canvas = await page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height, innerWidth, innerHeight];
      });
      check(canvas[0] === 0 && canvas[1] === 0 && canvas[2] === canvas[4] && canvas[3] === canvas[5],
            `${name}: the canvas fills the page exactly (${canvas.slice(0, 4).join(', ')})`);
      await pageFitsThePhone(page, phone, name);
      const missed = [], wrongTabs = [], disagree = [], hovered = [];
      let taps = 0, driverAt = 0;
      for (const [what, wait, link] of route) {
        if (what === 'turn') {
          // Upright on the preloader and back: the ad keeps to the room its screen leaves
          // it, away from the close button, which still closes it and enters the game.
          await turn(page, phone, true);
          await sleep(700);
          const uprightCard = await turnCardShown(page);
          await turn(page, phone, false);
          await sleep(wait);
          const ad = await describe(page, 'houseBanner');
          const close = await describe(page, 'PRELOADER.closeAd');
          const room = {x: 380, y: 148, w: 520, h: 410};
          check(uprightCard && ad.shown && inside(ad.bounds, room) && close.shown && !overlap(ad.bounds, close.bounds),
                `${name}: turned upright on the preloader the card asks to turn (${uprightCard}); turned back, its ad ` +
                    `keeps to its room (${JSON.stringify(ad.bounds)}) away from the close button ` +
                    `(${close.shown ? JSON.stringify(close.bounds) : 'not shown'})`);
          continue;
        }
        if (what === 'hold') {
          // Upright 5 s in the middle of a question: the countdown stands still.
          const before = (await describe(page, 'GAME.time_for_bonus.timeforbonus')).text;
          await turn(page, phone, true);
          await sleep(5000);
          const held = (await describe(page, 'GAME.time_for_bonus.timeforbonus')).text;
          await turn(page, phone, false);
          await sleep(300);
          const back = (await describe(page, 'GAME.time_for_bonus.timeforbonus')).text;
          await sleep(1500);
          const later = (await describe(page, 'GAME.time_for_bonus.timeforbonus')).text;
          check(Number(before) > 0 && held === before && back === before && Number(later) < Number(before),
                `${name}: held upright 5 s in a question, the countdown stands at ${before} (${held}, then ${back}) ` +
                    `and goes on once turned back (${later})`);
          continue;
        }
        const shown = await describe(page, what);
        const fromDriver = driverSays[driverAt++];
        if (!fromDriver || fromDriver.path !== what || !shown.bounds || !sameBox(shown.bounds, fromDriver)) {
          disagree.push(`${what} (page ${JSON.stringify(shown.bounds)}, driver ${JSON.stringify(fromDriver)})`);
        }
        const b = shown.bounds || fromDriver;
        const tabsBefore = await tabsOpened();
        await tapAt(page, phone, b);
        taps++;
        await sleep(150);
        const reached = await lastTap(page);
        if (reached !== what) missed.push(`${what} (reached ${reached || 'nothing'})`);
        // The finger lifted: an answer (the buttons with a pointer-over look) shows its
        // own look again, as after the mouse moved away.
        if (what.startsWith('GAME.variante.') || what === 'GAME.FIRST_FRAME') {
          const look = await describe(page, what);
          if (look.frame !== 1) hovered.push(`${what} at frame ${look.frame}`);
        }
        await sleep(Math.max(0, wait - 150));
        const opened = (await tabsOpened()) - tabsBefore;
        if ((link ? opened < 1 : opened !== 0)) wrongTabs.push(`${what} opened ${opened}`);
      }
      check(disagree.length === 0, `${name}: the page puts every control where the driver's bounds say` +
                                       `${disagree.length ? ': ' + disagree.join('; ') : ''}`);
      check(missed.length === 0 && taps > 40,
            `${name}: each of ${taps} taps at a control's centre reaches it${missed.length ? ': ' + missed.join('; ') : ''}`);
      check(hovered.length === 0, `${name}: a lifted finger leaves no pointer-over look` +
                                     `${hovered.length ? ': ' + hovered.join('; ') : ''}`);
      check(wrongTabs.length === 0, `${name}: only the links ask for a new tab${wrongTabs.length ? ': ' + wrongTabs.join('; ') : ''}`);
      const atEnd = await describe(page, 'GAME.greatJob');
      check((await describe(page, 'GAME.variante')).shown && !atEnd.shown,
            `${name}: the game goes on to the next question`);
      await turnOverTheInterstitial(page, phone, name, server);
      check(errors.length === 0, `${name}: no script errors${errors.length ? ': ' + errors.join('; ') : ''}`);
    } finally {
      await page.close();
      server.stop();
    }
  }
} catch (e) {
  check(false, `the phone test stopped: ${e.stack || e}`);
} finally {
  await browser.close();
}
finish();
