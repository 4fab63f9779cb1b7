// The browser version's saved progress when the browser's storage misbehaves, in Debian's
// Chromium (headless) as a phone shows it:
//
//   node tests/web/storage_test.mjs SITE_DIR OUT_DIR
//
// IndexedDB refusing writes for a while (its put wrapped to throw) and the site's data
// cleared through the browser's protocol in the middle of a game: the page keeps what it
// could not write, writes it once it can, and says so truthfully. Two pages of one browser:
// one left on the title (or behind) never writes its older game over the one the other has
// saved since, and is told so when it plays. Records the game did not write (other keys,
// paths outside its folder, records of another shape, a store dropped, a database of
// another version) are never read into the game and stay as they are. A new version whose
// server sends a wrong file (a maintenance page for the module) is not taken: the version
// already kept plays on, and the new one is taken once the server sends it right.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {SCREEN, launchChromium, phonePage, serveSite, titleShown} from './chromium.mjs';
import {check, finish, sleep} from './checks.mjs';

const [siteArg, outDir] = process.argv.slice(2);
if (!siteArg || !outDir) {
  console.error('usage: node storage_test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const site = path.resolve(siteArg);
fs.rmSync(outDir, {recursive: true, force: true});
fs.mkdirSync(outDir, {recursive: true});
const repo = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

const STAGE = {w: 1280, h: 800};
const SEED = 3;

// A game at level 3 as the game saves it: three questions drawn, the third to play.
const DRAWN = [10, 20, 30];
const deck = Array.from({length: 200}, (_, i) => i + 1).filter(q => !DRAWN.includes(q));
const LEVEL3 = `# Tobrenna saved progress.\nstoredLevel = 3\nstoredREALscore = 1000\nstoredfinal_score = 0\n` +
               `storedmyArray = [${deck.join(', ')}]\nstoredrandomGen = 30\nstoredrategamenow = 1\n# end\n`;

// From the title into the game at level 3, then levels answered one after another; the
// driver (the same module under node, the same seed and store) says where each tap lands.
const INTO_GAME = [['wait', 1000], ['tap', 'Titlescreen.play_btn'], ['wait', 4500], ['tap', 'PRELOADER.closeAd'],
                   ['wait', 800]];
const LEVEL = [['tap', 'GAME.variante.varianta_corecta'], ['wait', 4400], ['tap', 'GAME.greatJob.next_photo'],
               ['wait', 800]];
function driverBounds(steps, name) {
  const dir = path.join(outDir, `${name}-data`);
  fs.mkdirSync(dir, {recursive: true});
  fs.writeFileSync(path.join(dir, 'tobrenna-.store'), LEVEL3);
  const lines = ['advance 533'];
  for (const [what, arg] of steps) {
    if (what === 'wait') lines.push(`advance ${arg}`);
    else lines.push(`bounds ${arg}`, `tap ${arg}`);
  }
  const script = path.join(outDir, `${name}.txt`);
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const out = execFileSync('node', [path.join(site, 'tobrenna.js'), '--headless', '--script', script, '--seed',
                                    String(SEED), '--data-dir', dir], {encoding: 'utf8'});
  const parsed = out.trim().split('\n').map(l => JSON.parse(l));
  const errors = parsed.filter(l => l.type === 'error');
  if (errors.length) throw new Error(`the driver refused ${name}: ` + JSON.stringify(errors));
  return parsed.filter(l => l.type === 'bounds');
}
async function play(page, steps, bounds) {
  let tap = 0;
  for (const [what, arg] of steps) {
    if (what === 'wait') { await sleep(arg); continue; }
    const b = bounds[tap++];
    await page.touchscreen.tap((b.x + b.width / 2) * SCREEN.width / STAGE.w,
                               (b.y + b.height / 2) * SCREEN.height / STAGE.h);
  }
}
const levels = n => Array.from({length: n}, () => LEVEL).flat();

// What IndexedDB holds under the page's origin: key -> record (contents as byte arrays).
function stored(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result, out = {};
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(out); return; }
      const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(out); return; }
        const v = c.value;
        out[String(c.key)] = v && typeof v === 'object' && v.contents instanceof Uint8Array ?
            {...v, contents: Array.from(v.contents), timestamp: String(v.timestamp)} : v;
        c.continue();
      };
    };
  }));
}
const text = record => record && record.contents ? Buffer.from(record.contents).toString('utf8') : null;
const levelIn = t => { const m = /storedLevel = (\d+)/.exec(t || ''); return m ? Number(m[1]) : null; };
async function storedLevel(page) { return levelIn(text((await stored(page))['/data/tobrenna-.store'])); }
// What the game's folder holds in the page's memory: name -> text.
function folder(page) {
  return page.evaluate(() => {
    const out = {};
    for (const name of FS.readdir('/data')) {
      const p = '/data/' + name;
      if (FS.isFile(FS.stat(p).mode)) out[p] = new TextDecoder().decode(FS.readFile(p));
    }
    return out;
  });
}
// The page sent to the background (hidden) or back (shown), as the browser tells it.
function setHidden(page, hidden) {
  return page.evaluate(h => {
    Object.defineProperty(document, 'hidden', {get: () => h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {get: () => h ? 'hidden' : 'visible', configurable: true});
    const e = new Event('visibilitychange');
    e.tobrennaTest = true;
    document.dispatchEvent(e);
  }, hidden);
}
// Before the page's scripts, for two pages side by side: the page is hidden or shown only when
// the test says so, not as the browser brings one or the other to the front (a page of a
// phone left in another tab would be hidden; here both stay open and in play).
function shownUntilTheTestHidesIt() {
  Object.defineProperty(document, 'hidden', {get: () => false, configurable: true});
  Object.defineProperty(document, 'visibilityState', {get: () => 'visible', configurable: true});
  window.addEventListener('visibilitychange', e => { if (!e.tobrennaTest) e.stopImmediatePropagation(); }, true);
}
// Every notice the page shows, in order.
function watchNotices() {
  window.tobrennaNotices = [];
  new MutationObserver(() => {
    const n = document.getElementById('notice');
    if (n && n.classList.contains('shown') && window.tobrennaNotices[window.tobrennaNotices.length - 1] !== n.textContent)
      window.tobrennaNotices.push(n.textContent);
  }).observe(document, {subtree: true, attributes: true, childList: true, characterData: true});
}
const notices = page => page.evaluate(() => window.tobrennaNotices);
// The store of a level-3 game written into the page's IndexedDB as the game itself would,
// then the page loaded again to play it.
async function withLevel3(page) {
  await page.evaluate(t => {
    FS.writeFile('/data/tobrenna-.store', t);
    return tobrennaPage.whenSaved();
  }, LEVEL3);
  await page.reload();
  return titleShown(page);
}

const browser = await launchChromium();
const pageErrors = [];
const newPage = async () => {
  const p = await phonePage(browser, m => pageErrors.push(m));
  await p.evaluateOnNewDocument(watchNotices);
  return p;
};
const servers = [];
// A server of its own for each case: its own origin, so its own storage.
async function ownServer(dir = site) {
  const s = await serveSite(dir);
  servers.push(s);
  return s;
}

try {
  // Into the game (two taps), then four levels (an answer and Next each), in the order played.
  const taps = driverBounds([...INTO_GAME, ...levels(4)], 'levels');
  const intoGame = taps.slice(0, 2), levelTaps = taps.slice(2);

  // --- Writes refused for a while: kept, and written once the browser takes them -----
  {
    const server = await ownServer();
    const page = await newPage();
    await page.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.tobrennaRefuseWrites) throw new DOMException('no room left', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    await page.goto(server.address + `?seed=${SEED}`);
    if (await titleShown(page) && await withLevel3(page)) {
      await play(page, INTO_GAME, intoGame);
      await page.evaluate(() => { window.tobrennaRefuseWrites = true; });
      await play(page, LEVEL, levelTaps.slice(0, 2));
      const whileRefused = await storedLevel(page);
      await page.evaluate(() => { window.tobrennaRefuseWrites = false; });
      await play(page, levels(2), levelTaps.slice(2, 6));
      await setHidden(page, true);
      await sleep(800);
      const inMemory = await folder(page);
      const after = await stored(page);
      const said = await notices(page);
      const same = Object.keys(inMemory).every(p => text(after[p]) === inMemory[p]);
      check(whileRefused === 3 && levelIn(inMemory['/data/tobrenna-.store']) === 6 &&
                levelIn(text(after['/data/tobrenna-.store'])) === 6 && same,
            `a level played while IndexedDB refused writes is written once it takes them again: stored level ` +
                `${whileRefused} while refused, ${levelIn(text(after['/data/tobrenna-.store']))} after two more ` +
                `(the game: ${levelIn(inMemory['/data/tobrenna-.store'])}); every file of the folder as the game has it`);
      check(said.length === 1 && /cannot be kept right now/.test(said[0]) && !/afresh/.test(said[0]),
            `and the page said so once, truthfully: ${JSON.stringify(said)}`);
      await setHidden(page, false);
      await page.reload();
      if (await titleShown(page)) {
        check(levelIn((await folder(page))['/data/tobrenna-.store']) === 6, 'the next visit resumes at level 6');
      }
    }
    await page.close();
  }

  // --- The site's data cleared in the middle of a game ---------------------------------
  {
    const server = await ownServer();
    const page = await newPage();
    await page.goto(server.address + `?seed=${SEED}`);
    if (await titleShown(page) && await withLevel3(page)) {
      await play(page, INTO_GAME, intoGame);
      const cdp = await page.createCDPSession();
      await cdp.send('Storage.clearDataForOrigin', {origin: server.address.replace(/\/$/, ''), storageTypes: 'all'});
      await cdp.detach();
      const cleared = await stored(page);
      await play(page, levels(2), levelTaps.slice(0, 4));
      await sleep(300);
      const inMemory = await folder(page);
      const after = await stored(page);
      const same = Object.keys(inMemory).length > 0 && Object.keys(inMemory).every(p => text(after[p]) === inMemory[p]);
      check(!cleared['/data/tobrenna-.store'] && levelIn(text(after['/data/tobrenna-.store'])) === 5 && same,
            `the site's data cleared mid-game, the next saves write the game again: stored level ` +
                `${levelIn(text(after['/data/tobrenna-.store']))}, every file of the folder as the game has it`);
      await page.reload();
      if (await titleShown(page)) {
        check(levelIn((await folder(page))['/data/tobrenna-.store']) === 5, 'and the next visit resumes at level 5');
      }
    }
    await page.close();
  }

  // --- IndexedDB that cannot be opened as a visit starts -----------------------------------
  {
    const server = await ownServer();
    const page = await newPage();
    // While the test says so, the page's first open of the database at its start is refused.
    await page.evaluateOnNewDocument(() => {
      if (!localStorage.getItem('tobrennaRefuseFirstOpen')) return;
      const open = IDBFactory.prototype.open;
      let first = true;
      IDBFactory.prototype.open = function (...args) {
        if (first) { first = false; throw new DOMException('not now', 'UnknownError'); }
        return open.apply(this, args);
      };
    });
    await page.goto(server.address + `?seed=${SEED}`);
    if (await titleShown(page) && await withLevel3(page)) {
      await page.evaluate(() => localStorage.setItem('tobrennaRefuseFirstOpen', '1'));
      await page.reload();
      const started = await titleShown(page);
      await sleep(1000);
      await setHidden(page, true);  // the first run's defaults, written as the page goes to the background
      await sleep(800);
      const played = levelIn((await folder(page))['/data/tobrenna-.store']);
      const kept = await storedLevel(page);
      const said = await notices(page);
      check(started && played === 0 && kept === 3 && said.length === 1 && /cannot be read right now/.test(said[0]) &&
                /leaves the saved game as it is/.test(said[0]) && /Reload to try again/.test(said[0]) &&
                !/keeps trying/.test(said[0]),
            `a visit that cannot read IndexedDB starts from the beginning (level ${played}), leaves the saved game ` +
                `as it is (stored level ${kept}) and says so: ${JSON.stringify(said)}`);
      await page.evaluate(() => localStorage.removeItem('tobrennaRefuseFirstOpen'));
      await setHidden(page, false);
      await page.reload();
      if (await titleShown(page)) {
        check(levelIn((await folder(page))['/data/tobrenna-.store']) === 3 && (await notices(page)).length === 0,
              'and the next visit resumes the saved game at level 3');
      }
    }
    await page.close();
  }

  // --- Pages of one browser side by side ------------------------------------------------
  {
    const server = await ownServer();
    const a = await newPage();
    await a.evaluateOnNewDocument(shownUntilTheTestHidesIt);
    await a.goto(server.address + `?seed=${SEED}`);
    if (await titleShown(a) && await withLevel3(a)) {
      // B and C open the same game at level 3 and stay on the title.
      const opened = async () => {
        const p = await newPage();
        await p.evaluateOnNewDocument(shownUntilTheTestHidesIt);
        await p.goto(server.address + `?seed=${SEED}`);
        return {p, shown: await titleShown(p)};
      };
      const {p: b, shown: bShown} = await opened();
      const {p: c, shown: cShown} = await opened();
      if (bShown && cShown) {
        // (the page played is brought to the front: a page behind gets no frames and no touches)
        await a.bringToFront();
        await play(a, [...INTO_GAME, ...levels(3)], [...intoGame, ...levelTaps]);
        await sleep(500);
        const byA = await storedLevel(a);
        // B, still on the title, goes to the background (and ends there, as the game does).
        await b.bringToFront();
        await sleep(300);
        await setHidden(b, true);
        await sleep(2500);
        const afterB = await storedLevel(a);
        check(byA === 6 && afterB === 6,
              `a page left on the title does not write its older game over the other's: stored level ${byA}, ` +
                  `then ${afterB} once that page went to the background`);
        // C plays its (older) game: its saves are not written, and it is told why.
        await c.bringToFront();
        await play(c, [...INTO_GAME, ...LEVEL.slice(0, 2)], [...intoGame, levelTaps[0]]);
        await setHidden(c, true);
        await sleep(800);
        const afterC = await storedLevel(a);
        const told = await notices(c);
        check(afterC === 6 && told.length === 1 && /another tab/.test(told[0]),
              `a page playing an older game than the one saved writes nothing over it (stored level ${afterC}) ` +
                  `and says: ${JSON.stringify(told)}`);
        // The page with the newer game goes on saving.
        await a.bringToFront();
        await play(a, LEVEL, levelTaps.slice(6, 8));
        await sleep(1500);
        const afterA = await storedLevel(a);
        check(afterA === 7 && (await notices(a)).length === 0,
              `the page with the newer game goes on saving (stored level ${afterA}), told nothing`);
      }
      await b.close();
      await c.close();
    }
    await a.close();
  }

  // --- Records the game did not write ---------------------------------------------------
  const bytes = t => Array.from(Buffer.from(t));
  const GAMES_STORE = 'unlocked = [4, 9]\n# end\n';
  const cases = [
    {what: 'records of other keys, paths and shapes', prepare: {version: 21, drop: false, records: [
       {key: 123, value: {timestamp: 'now', mode: 33206, contents: bytes('a numeric key')}},
       {key: '/content/catalogue.json', value: {timestamp: 'now', mode: 33206, contents: bytes('{ not json')}},
       {key: '/data/a/b/tobrenna-.store', value: {timestamp: 'now', mode: 33206, contents: bytes('under folders')}},
       {key: '/data/notes.txt', value: {timestamp: 'now', mode: 33206, contents: bytes('the player\'s own')}},
       {key: '/data/tobrenna-games.store', value: {timestamp: 'not a date', mode: 33206, contents: bytes(GAMES_STORE)}},
       {key: '/data/tobrenna-settings.store', value: {timestamp: 'now', mode: 41471, contents: bytes('a link')}},
       {key: '/data/tobrenna-x.store', value: 'not a record'},
     ]}},
    {what: 'a database whose store was dropped', prepare: {version: 9, drop: true, records: []}},
    {what: 'a database at version 22', prepare: {version: 22, drop: false, records: []}},
  ];
  for (const c of cases) {
    const server = await ownServer();
    const page = await newPage();
    // A page of the site that does not start the game, to put the records there first.
    await page.goto(server.address + 'version.txt');
    await page.evaluate(({version, drop, records}) => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data', version);
      open.onupgradeneeded = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('FILE_DATA'))
          db.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
        if (drop) db.deleteObjectStore('FILE_DATA');
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        if (!records.length) { db.close(); resolve(); return; }
        const tx = db.transaction(['FILE_DATA'], 'readwrite');
        for (const r of records) {
          const v = r.value && r.value.contents ? {...r.value, contents: new Uint8Array(r.value.contents)} : r.value;
          tx.objectStore('FILE_DATA').put(v, r.key);
        }
        tx.oncomplete = () => { db.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }), c.prepare);
    const before = await stored(page);
    await page.goto(server.address + '?seed=1');
    const started = await titleShown(page);
    await sleep(500);
    const failedCard = await page.evaluate(() => document.getElementById('unsupported').classList.contains('shown'));
    const after = await stored(page);
    const said = await notices(page);
    const own = after['/data/tobrenna-.store'];
    check(started && !failedCard && levelIn(text(own)) === 0 && said.length === 0,
          `${c.what}: the game starts and saves (${text(own) ? 'stored level ' + levelIn(text(own)) : 'nothing stored'}` +
              `${said.length ? '; said ' + JSON.stringify(said) : ''})`);
    if (c.prepare.records.length) {
      const foreign = ['123', '/content/catalogue.json', '/data/a/b/tobrenna-.store', '/data/notes.txt'];
      const kept = foreign.filter(k => JSON.stringify(after[k]) === JSON.stringify(before[k]));
      check(kept.length === foreign.length, `records it did not write stay as they were (${kept.length} of ${foreign.length})`);
      const inFolder = Object.keys(await folder(page));
      check(!inFolder.includes('/data/notes.txt') && !inFolder.includes('/data/a/b/tobrenna-.store'),
            `and are not read into the game's folder (${inFolder.join(' ')})`);
      const games = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/data/tobrenna-games.store')));
      check(games === GAMES_STORE, 'a record of the game\'s own whose date is not a date is read all the same');
      const aside = Object.keys(after).filter(k => /\.unreadable-\d+$/.test(k)).sort();
      const asideKept = aside.length === 2 &&
          JSON.stringify(after[aside[0]]) === JSON.stringify(before['/data/tobrenna-settings.store']) &&
          JSON.stringify(after[aside[1]]) === JSON.stringify(before['/data/tobrenna-x.store']);
      check(asideKept && after['/data/tobrenna-x.store'] === undefined,
            `records under the game's names that it cannot read are kept as they were under other names ` +
                `(${aside.join(' ')}), their names free for the game`);
    }
    await page.close();
  }

  // --- A bad deploy -----------------------------------------------------------------------
  // A new version whose server answers 200 with a maintenance page for the module.
  const sites = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-deploy-'));
  try {
    const siteA = path.join(sites, 'a'), siteB = path.join(sites, 'b'), broken = path.join(sites, 'broken');
    fs.cpSync(site, siteA, {recursive: true});
    fs.cpSync(siteA, siteB, {recursive: true});
    fs.appendFileSync(path.join(siteB, 'tobrenna.js'), "\nwindow.tobrennaTestModule = 'B';\n");
    execFileSync('bash', [path.join(repo, 'tools', 'web', 'make-sw.sh'), siteB]);
    fs.cpSync(siteB, broken, {recursive: true});
    fs.writeFileSync(path.join(broken, 'tobrenna.wasm'), '<html><body>Down for maintenance</body></html>');
    const version = dir => 'tobrenna-' + fs.readFileSync(path.join(dir, 'version.txt'), 'utf8').trim();
    const server = await ownServer(siteA);
    const page = await newPage();
    const build = () => page.evaluate(() => window.tobrennaTestModule || 'A');
    // The worker's next version tried now, and what became of it.
    const update = () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      await reg.update().catch(() => {});
      const w = reg.installing || reg.waiting;
      if (w && w.state !== 'redundant' && w.state !== 'activated') {
        await new Promise(resolve => {
          w.addEventListener('statechange', () => { if (w.state === 'redundant' || w.state === 'activated') resolve(); });
          setTimeout(resolve, 20000);
        });
      }
      return {tried: w ? w.state : 'none', caches: await caches.keys()};
    });
    await page.goto(server.address + '?seed=1');
    if (await titleShown(page)) {
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      server.serve(broken);
      const tried = await update();
      check(tried.tried === 'redundant' && JSON.stringify(tried.caches) === JSON.stringify([version(siteA)]),
            `a new version whose module the server answers with a maintenance page is not taken ` +
                `(the new worker: ${tried.tried}; caches ${tried.caches.join(' ')})`);
      await page.reload();
      const onA = await titleShown(page) && await build() === 'A';
      await page.reload();
      check(onA && await titleShown(page) && await build() === 'A' && pageErrors.length === 0,
            `visits meanwhile play the version kept, from its cache${pageErrors.length ? ': ' + pageErrors.join('; ') : ''}`);
      server.serve(siteB);
      const fixed = await update();
      // (While the page that asked is open, Chromium may hold the new worker's taking over, and
      // that page's requests, until the old worker is done: the player's next visit is what counts.)
      await page.close();
      const next = await newPage();
      const started = Date.now();
      let onB = false;
      for (let visit = 0; visit < 3 && !onB; visit++) {
        await next.goto(server.address + '?seed=1', {timeout: 90000}).catch(() => {});
        onB = await titleShown(next) && await next.evaluate(() => window.tobrennaTestModule || 'A') === 'B';
      }
      const kept = await next.evaluate(() => caches.keys()).catch(() => []);
      check((fixed.tried === 'installed' || fixed.tried === 'activated') && onB &&
                JSON.stringify(kept) === JSON.stringify([version(siteB)]),
            `once the server sends the right files the new version is taken (${fixed.tried}; caches ` +
                `${kept.join(' ')}) and the next visit plays it (after ${Math.round((Date.now() - started) / 1000)} s)`);
      await next.close();
    } else {
      await page.close();
    }
  } finally {
    fs.rmSync(sites, {recursive: true, force: true});
  }
  check(pageErrors.length === 0, `no script errors on the pages${pageErrors.length ? ': ' + pageErrors.join('; ') : ''}`);
} catch (e) {
  check(false, `the storage test stopped: ${e.stack || e}`);
} finally {
  await browser.close();
  for (const s of servers) s.stop();
}
finish();
