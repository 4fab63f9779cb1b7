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

// Serves the folder `site`; resolves to {address, stop()}.
export async function serveSite(site) {
  const root = path.resolve(site);
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                          'Cache-Control': 'no-cache'});
      res.end(data);
    });
  });
  server.on('connection', s => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  return {
    address: `http://127.0.0.1:${server.address().port}/`,
    stop() {
      server.close();
      for (const s of sockets) s.destroy();
    },
  };
}

// Chromium on this closed machine: no background traffic, no first-run pages, WebGL in
// software (SwiftShader), a profile of its own that close() removes.
export async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tobrenna-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          headless: true, userDataDir: profile, args});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, {recursive: true, force: true});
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
