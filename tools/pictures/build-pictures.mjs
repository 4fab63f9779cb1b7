#!/usr/bin/env node
// Builds the quiz picture set from the catalogue.
//
//   node build-pictures.mjs <catalogue.json> <outdir>
//
// Picture 1 is the tutorial's, picture n+1 belongs to question n. Every picture
// comes out as <outdir>/pictures/NNN.png, 360x360, transparent around the art,
// and <outdir>/pictures/CREDITS.txt says where each one came from. The same credits
// go to <outdir>/pictures/credits.json for the game's credits view:
//   { "packages": [{ package, collection, author, licence }],
//     "pictures": [{ number, animal, author, licence, package }] }
// with "package" the installable package's name, short enough to show a player.
//
// Sources are named in the catalogue as
//   npm:<package>  with path = icon name in an iconify JSON icon set
//   deb:<package>  with path = file inside the installed Debian package (SVG, PNG or JPEG)
// Nothing is fetched: npm packages come from the node_modules folder named by
// TOBRENNA_NODE_MODULES (the build installs them there, outside the source tree) or
// else ./node_modules, Debian files from the installed system (or from
// TOBRENNA_DEB_ROOT when set, for staged trees).

import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import zlib from 'node:zlib';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
export const SIZE = 360;
const MARGIN = 8;          // keeps the art off the edge of the tile
const debRoot = process.env.TOBRENNA_DEB_ROOT || '/';
const nodeModules = process.env.TOBRENNA_NODE_MODULES || path.join(here, 'node_modules');

class PictureError extends Error {}

function recordLabel(n) { return n === 0 ? 'tutorial' : `question ${n}`; }

export function pictureList(catalogue) {
  if (!catalogue || typeof catalogue !== 'object' || !catalogue.tutorial || !Array.isArray(catalogue.questions))
    throw new PictureError('catalogue must hold a "tutorial" record and a "questions" array');
  const list = [{ number: 1, label: 'tutorial', record: catalogue.tutorial }];
  catalogue.questions.forEach((q, i) => {
    list.push({ number: i + 2, label: recordLabel(q.questionNumber ?? i + 1), record: q });
  });
  for (const item of list) {
    const p = item.record.picture;
    if (!p || typeof p.package !== 'string' || typeof p.path !== 'string')
      throw new PictureError(`${item.label}: picture needs string fields "package" and "path"`);
  }
  return list;
}

// ---- npm icon sets -------------------------------------------------------

const iconSets = new Map();
function loadIconSet(pkg, label) {
  if (iconSets.has(pkg)) return iconSets.get(pkg);
  const dir = path.join(nodeModules, pkg);
  const iconsFile = path.join(dir, 'icons.json');
  if (!fs.existsSync(iconsFile))
    throw new PictureError(`${label}: npm package ${pkg} is not installed in ${nodeModules} (npm ci installs it)`);
  const icons = JSON.parse(fs.readFileSync(iconsFile, 'utf8'));
  const meta = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
  let info = {};
  const infoFile = path.join(dir, 'info.json');
  if (fs.existsSync(infoFile)) info = JSON.parse(fs.readFileSync(infoFile, 'utf8'));
  const set = {
    icons,
    version: meta.version,
    name: info.name || pkg,
    author: info.author?.name || meta.author?.name || String(meta.author || 'unknown'),
    authorUrl: info.author?.url || '',
    licence: info.license?.title || meta.license || 'unknown',
    licenceSpdx: info.license?.spdx || meta.license || '',
    licenceUrl: info.license?.url || '',
  };
  iconSets.set(pkg, set);
  return set;
}

function iconSvg(set, name, label) {
  const all = set.icons.icons || {};
  const aliases = set.icons.aliases || {};
  let key = name;
  for (let hops = 0; !all[key]; hops++) {
    const alias = aliases[key];
    if (!alias || hops > 8) throw new PictureError(`${label}: icon "${name}" not found in ${set.name}`);
    key = alias.parent;
  }
  const icon = all[key];
  const w = icon.width ?? set.icons.width ?? 16;
  const h = icon.height ?? set.icons.height ?? 16;
  const left = icon.left ?? set.icons.left ?? 0;
  const top = icon.top ?? set.icons.top ?? 0;
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
         `width="${w}" height="${h}" viewBox="${left} ${top} ${w} ${h}">${icon.body}</svg>`;
}

// ---- Debian packages -----------------------------------------------------

const debInfo = new Map();
async function loadDeb(pkg, label) {
  if (debInfo.has(pkg)) return debInfo.get(pkg);
  let version;
  try {
    const { stdout } = await run('dpkg-query', ['-W', '-f=${Version}', pkg]);
    version = stdout.trim();
  } catch {
    version = '';
  }
  if (!version && debRoot === '/')
    throw new PictureError(`${label}: Debian package ${pkg} is not installed (apt-get install ${pkg})`);
  const info = { version: version || 'staged', ...debLicence(pkg) };
  debInfo.set(pkg, info);
  return info;
}

// What each Debian source says about its pictures, from its own documentation.
function debLicence(pkg) {
  const doc = `/usr/share/doc/${pkg}/copyright`;
  switch (pkg) {
    case 'openclipart-svg':
      return { author: 'Open Clip Art Library contributors', licence: 'Public Domain (Creative Commons Public Domain Dedication)', licenceRef: doc,
               collection: 'Open Clip Art Library', shortLicence: 'Public Domain' };
    case 'pysiogame': {
      let credit = 'Art4Apps images by Smart4Kids, Creative Commons licence (CC BY-SA)';
      try {
        const text = zlib.gunzipSync(fs.readFileSync('/usr/share/doc/pysiogame/CREDITS.txt.gz')).toString('utf8');
        const line = text.split('\n').find(l => /art4apps/i.test(l) && /cc by/i.test(l));
        if (line) credit = line.trim().replace(/^"|"$/g, '');
      } catch { /* keep the summary above */ }
      return { author: 'Art4Apps / Smart4Kids', licence: 'CC BY-SA (as stated in the package credits: ' + credit + ')', licenceRef: `/usr/share/doc/${pkg}/CREDITS.txt.gz, ${doc}`,
               collection: 'Art4Apps (in pysiogame)', shortLicence: 'CC BY-SA' };
    }
    case 'tuxpaint-stamps-default':
      return { author: 'Tux Paint stamp contributors (copyright 2002-2022 Bill Kendrick and others)', licence: 'GPL-2', licenceRef: doc,
               collection: 'Tux Paint stamps', shortAuthor: 'Tux Paint stamp contributors', shortLicence: 'GPL-2' };
    default:
      return { author: 'see package copyright', licence: 'see package copyright', licenceRef: doc,
               collection: pkg, shortAuthor: 'see the package copyright', shortLicence: 'see the package copyright' };
  }
}

function svgAuthor(text) {
  const m = /<dc:creator>[\s\S]*?<dc:title>([^<]+)<\/dc:title>/.exec(text);
  return m ? m[1].trim() : '';
}

// ---- rendering -----------------------------------------------------------

function escapeXml(s) { return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;'); }

// Every source is placed as an <image> inside a 360x360 tile, so SVG, PNG and
// JPEG art all come out the same size, centred and with transparent margins.
function tileSvg(mime, data, opaque) {
  const inner = SIZE - 2 * MARGIN;
  const href = `data:${mime};base64,${data.toString('base64')}`;
  // Opaque raster art (JPEG) gets rounded corners so it reads as a card.
  const clip = opaque
    ? `<defs><clipPath id="c"><rect x="${MARGIN}" y="${MARGIN}" width="${inner}" height="${inner}" rx="36"/></clipPath></defs>`
    : '';
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${SIZE}" height="${SIZE}" viewBox="0 0 ${SIZE} ${SIZE}">` +
         clip +
         `<image x="${MARGIN}" y="${MARGIN}" width="${inner}" height="${inner}" preserveAspectRatio="xMidYMid meet"` +
         (opaque ? ' clip-path="url(#c)"' : '') + ` xlink:href="${escapeXml(href)}"/></svg>`;
}

async function renderTile(svgText, outFile, label) {
  const tmp = outFile + '.svg';
  fs.writeFileSync(tmp, svgText);
  try {
    await run('rsvg-convert', ['--width', String(SIZE), '--height', String(SIZE), '--format', 'png', '--output', outFile, tmp]);
  } catch (e) {
    throw new PictureError(`${label}: rsvg-convert failed: ${(e.stderr || e.message).toString().trim()}`);
  } finally {
    fs.rmSync(tmp, { force: true });
  }
}

async function buildOne(item, outDir) {
  const { record, label, number } = item;
  const { package: source, path: where } = record.picture;
  const outFile = path.join(outDir, String(number).padStart(3, '0') + '.png');
  const colon = source.indexOf(':');
  const kind = source.slice(0, colon);
  const pkg = source.slice(colon + 1);
  if (colon < 1 || !pkg) throw new PictureError(`${label}: picture package "${source}" must be "npm:<name>" or "deb:<name>"`);

  if (kind === 'npm') {
    const set = loadIconSet(pkg, label);
    const svg = Buffer.from(iconSvg(set, where, label));
    await renderTile(tileSvg('image/svg+xml', svg, false), outFile, label);
    return { number, animal: record.correctName, source: `npm ${pkg}@${set.version}`, file: `icon "${where}" (${set.name})`,
             author: set.author + (set.authorUrl ? ` <${set.authorUrl}>` : ''), licence: set.licence,
             credit: { package: pkg, author: set.author, licence: set.licence } };
  }
  if (kind === 'deb') {
    const info = await loadDeb(pkg, label);
    const file = path.join(debRoot, where.replace(/^\/+/, ''));
    if (!fs.existsSync(file)) throw new PictureError(`${label}: file ${file} not found in Debian package ${pkg}`);
    const data = fs.readFileSync(file);
    const ext = path.extname(file).toLowerCase();
    let mime, author = info.author, shortAuthor = info.shortAuthor || info.author;
    if (ext === '.svg') {
      mime = 'image/svg+xml';
      const who = svgAuthor(data.toString('utf8'));
      if (who) {
        author = who + ' (' + info.author + ')';
        shortAuthor = who;
      }
    } else if (ext === '.png') mime = 'image/png';
    else if (ext === '.jpg' || ext === '.jpeg') mime = 'image/jpeg';
    else throw new PictureError(`${label}: ${file} is not an SVG, PNG or JPEG picture`);
    await renderTile(tileSvg(mime, data, mime === 'image/jpeg'), outFile, label);
    return { number, animal: record.correctName, source: `Debian ${pkg} ${info.version}`, file: '/' + where.replace(/^\/+/, ''),
             author, licence: info.licence,
             credit: { package: pkg, author: shortAuthor, licence: info.shortLicence || info.licence } };
  }
  throw new PictureError(`${label}: picture package "${source}" must start with "npm:" or "deb:"`);
}

async function inBatches(items, width, fn) {
  const results = new Array(items.length);
  let next = 0;
  const workers = Array.from({ length: width }, async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await fn(items[i]);
    }
  });
  await Promise.all(workers);
  return results;
}

function creditsText(entries) {
  const lines = [];
  lines.push('Tobrenna picture credits');
  lines.push('========================');
  lines.push('');
  lines.push('The pictures are converted at build time from these packages, under their own licences:');
  lines.push('');
  for (const [pkg, set] of iconSets)
    lines.push(`- npm ${pkg}@${set.version}: ${set.name} by ${set.author}; licence ${set.licence}` +
               (set.licenceSpdx ? ` (${set.licenceSpdx})` : '') + (set.licenceUrl ? `, text: ${set.licenceUrl}` : '') +
               `; licence also in the package's package.json`);
  for (const [pkg, info] of debInfo)
    lines.push(`- Debian ${pkg} ${info.version}: ${info.author}; licence ${info.licence}; text: ${info.licenceRef}`);
  lines.push('');
  lines.push('Pictures were scaled to 360x360 and placed on a transparent tile; nothing else was changed.');
  lines.push('');
  lines.push('No.  Animal | Source | File or icon | Author | Licence');
  for (const e of entries)
    lines.push(`${String(e.number).padStart(3, '0')}  ${e.animal} | ${e.source} | ${e.file} | ${e.author} | ${e.licence}`);
  return lines.join('\n') + '\n';
}

// The credits as data, without file paths or versions: what the game's credits view shows.
export function creditsJson(entries) {
  const packages = [];
  for (const [pkg, set] of iconSets)
    packages.push({ package: pkg, collection: set.name, author: set.author, licence: set.licence });
  for (const [pkg, info] of debInfo)
    packages.push({ package: pkg, collection: info.collection || pkg, author: info.shortAuthor || info.author,
                    licence: info.shortLicence || info.licence });
  const pictures = entries.map(e => ({ number: e.number, animal: e.animal, author: e.credit.author,
                                       licence: e.credit.licence, package: e.credit.package }));
  const list = items => items.map(item => '  ' + JSON.stringify(item)).join(',\n');
  return `{\n "packages": [\n${list(packages)}\n ],\n "pictures": [\n${list(pictures)}\n ]\n}\n`;
}

export async function buildPictures(cataloguePath, outDir) {
  let catalogue;
  try {
    catalogue = JSON.parse(fs.readFileSync(cataloguePath, 'utf8'));
  } catch (e) {
    throw new PictureError(`cannot read catalogue ${cataloguePath}: ${e.message}`);
  }
  const list = pictureList(catalogue);
  const pictures = path.join(outDir, 'pictures');
  fs.mkdirSync(pictures, { recursive: true });
  const entries = await inBatches(list, Math.max(2, Math.min(8, os.cpus().length)), item => buildOne(item, pictures));
  fs.writeFileSync(path.join(pictures, 'CREDITS.txt'), creditsText(entries));
  fs.writeFileSync(path.join(pictures, 'credits.json'), creditsJson(entries));
  return entries.length;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [cataloguePath, outDir] = process.argv.slice(2);
  if (!cataloguePath || !outDir) {
    console.error('usage: node build-pictures.mjs <catalogue.json> <outdir>');
    process.exit(2);
  }
  buildPictures(cataloguePath, outDir).then(
    n => console.log(`pictures: wrote ${n} pictures and CREDITS.txt to ${path.join(outDir, 'pictures')}`),
    e => { console.error(`pictures: ${e instanceof PictureError ? e.message : e.stack || e}`); process.exit(1); });
}
