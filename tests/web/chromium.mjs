// What the browser tests and the web benchmark share: the site served from 127.0.0.1
// by a server they can stop, and Debian's Chromium started headless with a fresh
// profile, touch and a phone's screen.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';

// puppeteer-core is installed by scripts/web.sh into build-web/test-packages.
const here = path.dirname(fileURLToPath(import.meta.url));
const packages = process.env.TOBRENNA_WEB_TEST_PACKAGES || path.join(here, '..', '..', 'build-web', 'test-packages');
const puppeteer = createRequire(path.join(packages, 'package.json'))('puppeteer-core');

export const SCREEN = {width: 915, height: 412};

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.txt': 'text/plain'};

// Serves the folder `site`; resolves to {address, stop(), serve(otherSite)}. By default
// every answer says "no-cache"; with {asPlainServer: true} the answers are those of a
// plain file server (python's http.server, as scripts/web.sh serves the game): a
// Last-Modified date and no caching rules, so the browser may keep files by its own
// reckoning, and a 304 to a request that already has the file.
export async function serveSite(site, {asPlainServer = false} = {}) {
  let root = path.resolve(site);
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.stat(file, (statError, stat) => {
      if (statError) { res.writeHead(404); res.end(); return; }
      const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream'};
      if (asPlainServer) {
        const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
        const since = Date.parse(req.headers['if-modified-since'] || '');
        if (!Number.isNaN(since) && modified.getTime() <= since) { res.writeHead(304); res.end(); return; }
        headers['Last-Modified'] = modified.toUTCString();
      } else {
        headers['Cache-Control'] = 'no-cache';
      }
      fs.readFile(file, (err, data) => {
        if (err) { res.writeHead(404); res.end(); return; }
        res.writeHead(200, headers);
        res.end(data);
      });
    });
  });
  server.on('connection', s => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  return {
    address: `http://127.0.0.1:${server.address().port}/`,
    // From now on the same address serves another folder (a new version of the site).
    serve(otherSite) { root = path.resolve(otherSite); },
    stop() {
      server.close();
      for (const s of sockets) s.destroy();
    },
  };
}

// Chromium on this closed machine: no background traffic, no first-run pages, no host
// names looked up (links to other sites open tabs that go nowhere), WebGL in software
// (SwiftShader), a profile of its own that close() removes, or the profile folder given,
// kept at close() so that another start finds what the first left (a browser restarted).
// (Headless Chromium lets every page play sound whatever its autoplay switch says: the
// tests give a page a phone's rule themselves.)
export async function launchChromium({profile: keptProfile} = {}) {
  const profile = keptProfile || fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
                '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, userDataDir: profile, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    if (!keptProfile) fs.rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// A page as a phone held sideways shows it.
export async function phonePage(browser, onError) {
  const page = await browser.newPage();
  if (onError) page.on('pageerror', e => onError(e.message));
  if (process.env.TOBRENNA_TEST_VERBOSE) page.on('console', m => console.log('page:', m.text()));
  await page.emulate({viewport: {...SCREEN, isMobile: true, hasTouch: true, isLandscape: true, deviceScaleFactor: 1},
                      userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 Mobile Safari/537.36'});
  return page;
}

// Waits for the title screen's first frame; false when it did not come.
export async function titleShown(page, timeout = 30000) {
  try {
    await page.waitForFunction(() => window.tobrennaPage && window.tobrennaPage.titleShownAt !== null, {timeout});
    return true;
  } catch (e) {
    return false;
  }
}
