#!/usr/bin/env node
// Builds the quiz picture set from the catalogue.
//
//   node build-pictures.mjs <catalogue.json> <outdir> [pictures.json]
//
// Picture 1 is the tutorial's, picture n+1 belongs to question n. Every picture
// comes out as <outdir>/pictures/NNN.png, 600x600 (the size the game shows it
// at on a large screen): the backdrop of the source taken away, the animal cut
// out to fill the tile and given the set's sticker look (white outline, soft
// shadow) on a transparent ground. <outdir>/pictures/CREDITS.txt says where
// each one came from and what was done to it; the same credits
// go to <outdir>/pictures/credits.json for the game's credits view:
//   { "packages": [{ package, collection, author, licence }],
//     "pictures": [{ number, animal, author, licence, package }] }
// with "package" the installable package's name, short enough to show a player. The build fails, naming the
// picture, when one comes out wrong (see check-pictures.mjs).
//
// Sources are named in the catalogue as
//   npm:<package>  with path = icon name in an iconify JSON icon set
//   deb:<package>  with path = file inside the installed Debian package (SVG, PNG or JPEG)
// and content/pictures.json (the optional third argument) may give a picture
// another source and options, by picture number:
//   crop: [left, top, right, bottom] fractions of the source holding the animal
//   dropFills: fill colours of the drawing's shapes to leave out (SVG sources)
//   recolour: { "#from": "#to" } fill colours to paint over (SVG sources)
//   recolourLines: { "#from": "#to" } line (stroke) colours to paint over (SVG
//   sources): an emoji's black outline drawn in a dark shade of its own colour
//   lineScale: a factor for the width of every line of the drawing (SVG sources):
//   an emoji's heavy outline drawn thinner, as the set's other drawings have them
//   dropBitmaps: true to leave out bitmaps embedded in an SVG file
//   removeColours: ["#rrggbb", ...] colours of the scene left around the animal
//   (water, grass) to take away from the outside in, after the backdrop
//   paintOver: { colours: ["#rrggbb", ...], within: [left, top, right, bottom] }
//   things of those colours lying across the animal (grass stalks), painted
//   over with the colours around them, within the part of the source named
//   in fractions (the whole of it when left out), so the same colours elsewhere stay
//   tint: [{ colour: "#rrggbb", within: [left, top, right, bottom], from }, ...]
//   parts of the art painted in a colour (a crest red), with the gaps they
//   enclose; with from: ["#rrggbb", ...] only the pixels near those colours,
//   with gapsOnly: true only the gaps (down to the outline of a head)
//   noGreenCast: true to take a photo's green cast out (grey fur lit through
//   leaves: its greys made neutral, and no pixel greener than its red or blue)
//   smoothEdge: N to round off a ragged cut-out edge over N pixels of the tile
//   flatLook: false to keep a raster or gradient-shaded picture's own shading, or
//   { colours, most, smoothing, texture, blur, tones, marks, spots } to tune the flat look of raster art (see
//   flat-look.mjs), or { sheens: true } to keep a gradient-shaded drawing's soft
//   lights and shadows as crisp see-through tones (see flat-vector.mjs)
//   gradientColours: { "<gradient id>": "#rrggbb" } the colour a gradient of a
//   drawing painted flat takes instead of the one it mostly paints (a fish's eye
//   dark rather than its pale rim)
//   fillPockets: true to close the see-through gaps enclosed by the animal
//   with the colours around them, so no outline ring is drawn inside it
//   keepBackdrop: true to keep a source's edge colour; holes: false to keep
//   pockets of that colour inside the art (raster sources lose them by default)
// Raster art is enlarged at most 2x to fill its tile, or the build fails; its
// "smaller" list names, with the reason (no sharper picture of that animal in
// any package), the pictures shown at 2x, smaller on their tile, instead.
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
import { Worker, isMainThread, parentPort, threadId, workerData } from 'node:worker_threads';
import { readPng, writePng, nodeModules } from './png.mjs';
import { backdropColour, removeBackdrop, removeSpecks, subjectBox, crop, placeOnTile, stickerLook, enlarge, fillPockets, paintOver, tint,
         dropGreenCast, smoothEdge } from './raster.mjs';
import { flatLook } from './flat-look.mjs';
import { flattenGradients, dropFaintShapes, gradients, usedGradients, onlyPaintedWith, mainColour } from './flat-vector.mjs';
import { PICTURE_SIZE, MAX_ENLARGEMENT, checkPicture, checkEnlargement } from './check-pictures.mjs';

const run = promisify(execFile);
const SIZE = PICTURE_SIZE;
const MARGIN = 32;         // room around the subject for its outline and shadow
// The one look of the set: a white sticker outline and a soft shadow towards the lower right.
const LOOK = { outline: 10, shadowOffset: [4, 8], shadowBlur: 5, shadowOpacity: 0.35 };
const debRoot = process.env.TOBRENNA_DEB_ROOT || '/';

class PictureError extends Error {}

function recordLabel(n) { return n === 0 ? 'tutorial' : `question ${n}`; }

const PICTURE_FIELDS = new Set(['animal', 'why', 'package', 'path', 'crop', 'keepBackdrop', 'holes', 'dropFills', 'recolour', 'recolourLines', 'lineScale', 'dropBitmaps', 'removeColours', 'paintOver', 'tint', 'fillPockets', 'flatLook', 'gradientColours', 'noGreenCast', 'smoothEdge']);

// `smaller` names the raster pictures shown at the largest enlargement allowed,
// smaller than their tile, because no package has that animal any larger:
//   { "<number>": { "animal": ..., "why": ... } }
export function pictureList(catalogue, overrides = {}, smaller = {}) {
  if (!catalogue || typeof catalogue !== 'object' || !catalogue.tutorial || !Array.isArray(catalogue.questions))
    throw new PictureError('catalogue must hold a "tutorial" record and a "questions" array');
  const list = [{ number: 1, label: 'tutorial', record: catalogue.tutorial }];
  catalogue.questions.forEach((q, i) => {
    list.push({ number: i + 2, label: recordLabel(q.questionNumber ?? i + 1), record: q });
  });
  for (const key of Object.keys(overrides))
    if (!list.some(item => String(item.number) === key))
      throw new PictureError(`pictures.json: "${key}" is no picture number (1 to ${list.length})`);
  for (const [key, entry] of Object.entries(smaller)) {
    const item = list.find(i => String(i.number) === key);
    if (!item) throw new PictureError(`pictures.json: smaller "${key}" is no picture number (1 to ${list.length})`);
    if (!sameAnimal(entry.animal, item.record.correctName))
      throw new PictureError(`pictures.json: smaller picture ${key} is said to show "${entry.animal}", but ${item.label} is "${item.record.correctName}"`);
    if (typeof entry.why !== 'string' || !entry.why)
      throw new PictureError(`pictures.json: smaller picture ${key} needs "why": the reason no larger picture will do`);
    item.placeSmaller = true;
    item.smallerWhy = entry.why;
  }
  for (const item of list) {
    const own = overrides[String(item.number)];
    const p = own ? { ...own } : item.record.picture;
    if (own) {
      const unknown = Object.keys(own).filter(k => !PICTURE_FIELDS.has(k));
      if (unknown.length) throw new PictureError(`pictures.json: picture ${item.number} has unknown field(s) ${unknown.join(', ')}`);
      // The animal named beside a replacement guards against a picture given to the wrong number.
      if (!sameAnimal(own.animal, item.record.correctName))
        throw new PictureError(`pictures.json: picture ${item.number} is said to show "${own.animal}", but ${item.label} is "${item.record.correctName}"`);
      delete p.animal, delete p.why;
    }
    if (!p || typeof p.package !== 'string' || typeof p.path !== 'string')
      throw new PictureError(`${item.label}: picture needs string fields "package" and "path"`);
    if (p.crop !== undefined && !validBox(p.crop))
      throw new PictureError(`${item.label}: picture "crop" must be [left, top, right, bottom], fractions from 0 to 1`);
    if (p.paintOver !== undefined && !validPaintOver(p.paintOver))
      throw new PictureError(`${item.label}: picture "paintOver" must be { "colours": ["#rrggbb", ...], "within": [left, top, right, bottom] } (within optional, fractions from 0 to 1)`);
    if (p.tint !== undefined && !(Array.isArray(p.tint) && p.tint.length > 0 && p.tint.every(validTint)))
      throw new PictureError(`${item.label}: picture "tint" must be a list of { "colour": "#rrggbb", "within": [left, top, right, bottom], "from": ["#rrggbb", ...] } or with "gapsOnly": true in place of "from" (fractions from 0 to 1, from optional)`);
    if (p.lineScale !== undefined && !(typeof p.lineScale === 'number' && p.lineScale > 0 && p.lineScale <= 4))
      throw new PictureError(`${item.label}: picture "lineScale" must be a number above 0 and at most 4 (the factor for the width of its lines)`);
    const drawing = p.package.startsWith('npm:') || p.path.toLowerCase().endsWith('.svg');
    if (p.flatLook !== undefined && p.flatLook !== false && !(drawing ? validFlatDrawing(p.flatLook) : validFlatLook(p.flatLook)))
      throw new PictureError(`${item.label}: picture "flatLook" must be false or ` + (drawing
        ? '{ "sheens": true } (a drawing: its soft lights and shadows kept as crisp see-through tones)'
        : '{ "colours": 2 to 32, "most": colours to 32, "smoothing": 0.5 to 4, "texture": 1 to 8, "blur": 1 to 12, "tones": 1 to 40, ' +
          '"marks": 10 to 60, "spots": 5 to 60 } (each optional)'));
    if (p.gradientColours !== undefined && !(p.gradientColours && typeof p.gradientColours === 'object' && !Array.isArray(p.gradientColours) &&
        Object.keys(p.gradientColours).length > 0 && Object.values(p.gradientColours).every(c => /^#[0-9a-f]{6}$/i.test(String(c))) && drawing))
      throw new PictureError(`${item.label}: picture "gradientColours" must be { "<gradient id>": "#rrggbb", ... } on a drawing shaded with gradients`);
    if (p.noGreenCast !== undefined && p.noGreenCast !== true)
      throw new PictureError(`${item.label}: picture "noGreenCast" must be true when given`);
    if (p.smoothEdge !== undefined && !(Number.isInteger(p.smoothEdge) && p.smoothEdge >= 1 && p.smoothEdge <= 8))
      throw new PictureError(`${item.label}: picture "smoothEdge" must be a whole number of pixels from 1 to 8`);
    item.picture = p;
  }
  return list;
}

function validBox(box) {
  return Array.isArray(box) && box.length === 4 && box.every(v => typeof v === 'number' && v >= 0 && v <= 1) &&
         box[0] < box[2] && box[1] < box[3];
}

function validPaintOver(p) {
  return Boolean(p) && typeof p === 'object' && Object.keys(p).every(k => k === 'colours' || k === 'within') &&
         Array.isArray(p.colours) && p.colours.length > 0 && p.colours.every(c => /^#[0-9a-f]{6}$/i.test(String(c))) &&
         (p.within === undefined || validBox(p.within));
}

function validFlatLook(f) {
  const whole = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
  const number = (v, lo, hi) => v === undefined || (typeof v === 'number' && v >= lo && v <= hi);
  return Boolean(f) && typeof f === 'object' && Object.keys(f).every(k => ['colours', 'most', 'smoothing', 'texture', 'blur', 'tones', 'marks', 'spots'].includes(k)) &&
         (f.colours === undefined || whole(f.colours, 2, 32)) && (f.most === undefined || whole(f.most, f.colours ?? 2, 32)) &&
         number(f.smoothing, 0.5, 4) && (f.texture === undefined || whole(f.texture, 1, 8)) && (f.blur === undefined || whole(f.blur, 1, 12)) &&
         number(f.tones, 1, 40) && number(f.marks, 10, 60) && number(f.spots, 5, 60);
}

function validFlatDrawing(f) {
  return Boolean(f) && typeof f === 'object' && Object.keys(f).length === 1 && f.sheens === true;
}

function validTint(t) {
  const colour = c => /^#[0-9a-f]{6}$/i.test(String(c));
  return Boolean(t) && typeof t === 'object' && Object.keys(t).every(k => ['colour', 'within', 'from', 'gapsOnly'].includes(k)) &&
         colour(t.colour) && validBox(t.within) && (t.from === undefined || (Array.isArray(t.from) && t.from.length > 0 && t.from.every(colour))) &&
         (t.gapsOnly === undefined || (t.gapsOnly === true && t.from === undefined));
}

// A longer or shorter form of the animal's name counts as the same animal.
function sameAnimal(said, named) {
  said = String(said || '').toLowerCase(), named = String(named || '').toLowerCase();
  return Boolean(said) && (said.includes(named) || named.includes(said));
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

let tmpCount = 0;
function tmpName(outDir, ext) { return path.join(outDir, `.work-${process.pid}-${threadId}-${tmpCount++}${ext}`); }

// Renders SVG text with rsvg-convert (at width x height when given) and reads the pixels back.
async function rasterise(svgText, outDir, label, width, height) {
  const svgFile = tmpName(outDir, '.svg'), pngFile = tmpName(outDir, '.png');
  fs.writeFileSync(svgFile, svgText);
  const size = width ? ['--width', String(width), '--height', String(height)] : [];
  try {
    try {
      await run('rsvg-convert', [...size, '--format', 'png', '--output', pngFile, svgFile], { maxBuffer: 1 << 26 });
    } catch (e) {
      throw new PictureError(`${label}: rsvg-convert failed: ${(e.stderr || e.message).toString().trim()}`);
    }
    return readPng(fs.readFileSync(pngFile));
  } finally {
    fs.rmSync(svgFile, { force: true });
    fs.rmSync(pngFile, { force: true });
  }
}

// A raster picture wrapped in SVG so rsvg-convert decodes and scales PNG and JPEG alike.
function rasterSvg(mime, data, width, height, outWidth = width, outHeight = height) {
  const href = `data:${mime};base64,${data.toString('base64')}`;
  return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${outWidth}" height="${outHeight}" ` +
         `viewBox="0 0 ${outWidth} ${outHeight}"><image x="0" y="0" width="${outWidth}" height="${outHeight}" ` +
         `preserveAspectRatio="none" image-rendering="optimizeQuality" xlink:href="${escapeXml(href)}"/></svg>`;
}

function pngSize(data) { return { width: data.readUInt32BE(16), height: data.readUInt32BE(20) }; }

function jpegSize(data, label) {
  for (let i = 2; i + 9 < data.length;) {
    if (data[i] !== 0xff) { i++; continue; }
    const marker = data[i + 1];
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc)
      return { width: data.readUInt16BE(i + 7), height: data.readUInt16BE(i + 5) };
    i += 2 + data.readUInt16BE(i + 2);
  }
  throw new PictureError(`${label}: cannot read the size of the JPEG picture`);
}

// The largest full render of a vector source, so a tiny subject on a huge canvas cannot exhaust memory.
const MAX_RENDER = 4096;

// Turns one source into the finished tile: the backdrop taken away, the subject
// cut out (optionally only the part of the source named by crop, in fractions),
// scaled so its longer side fills the tile less the margin, and given the sticker look.
// Vector art is rendered at the final size; raster art is scaled up only when
// it is smaller than the tile, and the factor (1 for vector art) is returned
// for the credits and the enlargement check, with the factor that would fill
// the tile. With options.placeSmaller raster art is enlarged at most
// MAX_ENLARGEMENT and placed, smaller, in the middle of its tile. Raster art
// then takes the flat look (flat-look.mjs), unless options.flatLook is false;
// clip art shaded with gradients was made flat where it is drawn (loadSource),
// and the emoji sets' drawings are the look itself.
export async function makeTile(src, options, outDir, label) {
  const inner = SIZE - 2 * MARGIN;
  const notes = [];
  const cut = (img, bg) => {
    if (bg && !options.keepBackdrop) removeBackdrop(img, bg, { holes: options.holes ?? !src.vector });
    // Leftovers of the source's scene around the animal (a splash of water, tufts of grass), taken away
    // from the outside in like the backdrop, so the same colour inside the animal stays.
    for (const colour of options.removeColours || []) removeBackdrop(img, hexColour(colour, label));
    // Each of these must change something, or a mistyped colour or box would pass unseen.
    if (options.paintOver && !paintOver(img, options.paintOver.colours.map(c => hexColour(c, label)), {
          within: pixelBox(options.paintOver.within || [0, 0, 1, 1], img) }))
      throw new PictureError(`${label}: "paintOver" found none of its colours on the animal`);
    for (const [k, part] of (options.tint || []).entries())
      if (!tint(img, hexColour(part.colour, label), pixelBox(part.within, img), { from: part.from?.map(c => hexColour(c, label)), gapsOnly: part.gapsOnly }))
        throw new PictureError(`${label}: "tint" ${k + 1} found nothing to paint${part.from ? ' of its colours' : part.gapsOnly ? ' (no enclosed gap)' : ''} within its box`);
    if (options.noGreenCast && !dropGreenCast(img))
      throw new PictureError(`${label}: "noGreenCast" found no green to take out`);
    if (!src.vector) removeSpecks(img);
    return img;
  };
  const cropBox = img => {
    const c = options.crop || [0, 0, 1, 1];
    const x0 = Math.floor(c[0] * img.width), y0 = Math.floor(c[1] * img.height);
    const part = crop(img, { x: x0, y: y0, width: Math.ceil(c[2] * img.width) - x0, height: Math.ceil(c[3] * img.height) - y0 });
    const box = subjectBox(part);
    if (!box) throw new PictureError(`${label}: the picture is empty once its backdrop is taken away`);
    return { box: { ...box, x: box.x + x0, y: box.y + y0 }, part };
  };

  let subject, enlargement = 1, fill = 1;
  if (src.vector) {
    // First a look at the whole picture, its longer side at the tile size, to find the subject.
    const first = await rasterise(src.svg, outDir, label, ...fit(src.width, src.height, SIZE));
    const bg = backdropColour(first);
    if (bg && !options.keepBackdrop) notes.push('backdrop taken away');
    const { box } = cropBox(cut(first, bg));
    let scale = inner / Math.max(box.width, box.height);
    const full = fit(first.width * scale, first.height * scale, Math.min(MAX_RENDER, Math.max(first.width, first.height) * scale));
    scale = full[0] / first.width;
    const big = cut(await rasterise(src.svg, outDir, label, ...full), bg);
    const x = Math.floor(box.x * scale), y = Math.floor(box.y * scale);
    const again = subjectBox(crop(big, { x, y, width: Math.min(big.width - x, Math.ceil(box.width * scale) + 2), height: Math.min(big.height - y, Math.ceil(box.height * scale) + 2) }));
    subject = again ? crop(big, { x: x + again.x, y: y + again.y, width: again.width, height: again.height }) : crop(big, { x, y, width: 1, height: 1 });
  } else {
    const native = await rasterise(rasterSvg(src.mime, src.data, src.width, src.height), outDir, label);
    const bg = backdropColour(native);
    if (bg && !options.keepBackdrop) notes.push('backdrop taken away');
    cut(native, bg);
    const { box } = cropBox(native);
    const small = crop(native, box);
    fill = inner / Math.max(box.width, box.height);
    const scale = options.placeSmaller ? Math.min(fill, MAX_ENLARGEMENT) : fill;
    const w = Math.max(1, Math.round(small.width * scale)), h = Math.max(1, Math.round(small.height * scale));
    enlargement = scale;
    if (scale > 1.05) notes.push(`enlarged ${scale.toFixed(1)}x from a ${box.width}x${box.height} px subject`);
    if (scale < fill) notes.push(`shown smaller than its tile (filling it would take ${fill.toFixed(1)}x)`);
    subject = scale > 1 ? enlarge(small, w, h)
                        : await rasterise(rasterSvg('image/png', writePng(small), small.width, small.height, w, h), outDir, label);
  }
  let tile = placeOnTile(subject, SIZE, Math.round((SIZE - subject.width) / 2), Math.round((SIZE - subject.height) / 2));
  if (options.smoothEdge) smoothEdge(tile, options.smoothEdge);
  if (options.fillPockets) fillPockets(tile);
  if (src.flattened) notes.push('its shading painted in flat colours');
  if (!src.vector && options.flatLook !== false) {
    const done = {};
    tile = flatLook(tile, options.flatLook || {}, done);
    // Tone merging or marks that change nothing are a mistyped setting.
    if (options.flatLook?.tones && !done.tonesMerged) throw new PictureError(`${label}: "flatLook" merges tones, but no two colours lie that close`);
    if (options.flatLook?.marks && !done.marksKept) throw new PictureError(`${label}: "flatLook" keeps marks, but no mark is that far from the colour around it`);
    if (options.flatLook?.spots && !done.spotsDrawn) throw new PictureError(`${label}: "flatLook" draws spots, but no spot is that much lighter than the pixels around it`);
    notes.push('given the flat look');
  }
  return { png: writePng(stickerLook(tile, LOOK)), notes, enlargement, fill };
}

// A clip-art drawing shaded with colour gradients (a glossy shell, a fish's
// sheen), which is brought to the flat colours of the rest of the set.
// (The emoji sets' own soft shading is the look the rest is brought to.)
function shadedWithGradients(svg) {
  return /<(linear|radial)Gradient\b/i.test(svg) && /(fill|stroke)\s*(=\s*"|:)\s*url\(/i.test(svg);
}

// A drawing shaded with gradients made flat where it is drawn: each gradient
// paints the colour it mostly gives its own shapes (seen in a small render of
// only those shapes), so a white belly shaded grey at one edge stays white.
async function flatDrawing(svg, size, label, options) {
  const seen = new Map();
  try {
    for (const id of usedGradients(svg, label)) {
      const colour = mainColour(await rasterise(onlyPaintedWith(svg, id), os.tmpdir(), label, ...fit(size.width, size.height, 256)));
      if (colour) seen.set(id, colour);
    }
    const fixed = new Map(Object.entries(options.gradientColours || {}).map(([id, c]) => [id, hexColour(c, label)]));
    const known = gradients(svg, label);
    for (const id of fixed.keys())
      if (!known.has(id)) throw new PictureError(`${label}: "gradientColours" names "${id}", but the drawing has no gradient of that id`);
    const flat = flattenGradients(dropFaintShapes(svg).svg, label, seen, { sheens: Boolean(options.flatLook?.sheens), fixed });
    if (options.flatLook?.sheens && !flat.sheens) throw new PictureError(`${label}: "flatLook" keeps sheens, but the drawing has no soft light or shadow fading to nothing`);
    return flat.svg;
  } catch (e) {
    throw e instanceof PictureError ? e : new PictureError(e.message);
  }
}

// A box given in fractions of a picture, in its pixels.
function pixelBox([l, t, r, b], img) {
  return [Math.floor(l * img.width), Math.floor(t * img.height), Math.ceil(r * img.width), Math.ceil(b * img.height)];
}

function hexColour(text, label) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(text));
  if (!m) throw new PictureError(`${label}: "${text}" is no colour: write it as #rrggbb`);
  return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)];
}

// Width and height of a w x h picture scaled so its longer side is `longest`.
function fit(w, h, longest) {
  const s = longest / Math.max(w, h);
  return [Math.max(1, Math.round(w * s)), Math.max(1, Math.round(h * s))];
}

// Leaves out the drawing's shapes filled with any of the given colours (a
// harness over a dog, a leaf under a frog); each colour must match a shape.
function dropShapes(svg, fills = [], label) {
  for (const fill of fills) {
    const colour = fill.replace('#', '#?');
    const shapes = new RegExp(`<(path|rect|circle|ellipse|polygon)\\b[^>]*?(fill="${colour}"|fill:\\s*${colour}\\b)[^>]*?/>`, 'gi');
    if (!shapes.test(svg)) throw new PictureError(`${label}: the drawing has no shape filled ${fill} to leave out`);
    svg = svg.replace(shapes, '');
  }
  return svg;
}

// Paints the drawing's shapes of one fill colour in another (a white swan made black),
// or with what = 'stroke' its lines of one colour (a black outline made dark grey).
function recolour(svg, colours = {}, label, what = 'fill') {
  for (const [from, to] of Object.entries(colours)) {
    const colour = new RegExp(`(${what}="|${what}:\\s*)${from.replace('#', '#?')}\\b`, 'gi');
    if (!colour.test(svg)) throw new PictureError(`${label}: the drawing has no ${what === 'fill' ? 'shape filled' : 'line drawn in'} ${from} to recolour`);
    svg = svg.replace(colour, `$1${to}`);
  }
  return svg;
}

// Draws every line of the drawing `scale` times as wide (a heavy outline made thinner);
// a drawing with no line of a set width is refused, as a scale that changes nothing.
function scaleLines(svg, scale, label) {
  if (scale === undefined) return svg;
  const widths = /(stroke-width="|stroke-width:\s*)([\d.]+)/gi;
  if (!widths.test(svg)) throw new PictureError(`${label}: the drawing has no line of a set width to scale`);
  return svg.replace(widths, (_, lead, w) => `${lead}${+(Number(w) * scale).toFixed(4)}`);
}

// Leaves out the bitmaps embedded in a drawing (a pasted ground shadow).
function dropBitmaps(svg, drop, label) {
  if (!drop) return svg;
  const bitmaps = /<image\b[^>]*?(\/>|>[\s\S]*?<\/image>)/gi;
  if (!bitmaps.test(svg)) throw new PictureError(`${label}: the drawing has no embedded bitmap to leave out`);
  return svg.replace(bitmaps, '');
}

// What the options did to the drawing, for the credits.
function changeNotes(options) {
  const notes = [];
  if (options.dropFills?.length || options.dropBitmaps) notes.push('some shapes left out');
  if (options.recolour && Object.keys(options.recolour).length) notes.push('recoloured');
  if (options.recolourLines && Object.keys(options.recolourLines).length) notes.push('outline recoloured');
  if (options.lineScale !== undefined) notes.push(options.lineScale < 1 ? 'lines drawn thinner' : 'lines drawn wider');
  if (options.crop) notes.push('cropped');
  if (options.removeColours?.length) notes.push('leftovers of the scene taken away');
  if (options.paintOver) notes.push('what lay across the animal painted over');
  if (options.tint?.length) notes.push('part of it painted');
  if (options.fillPockets) notes.push('enclosed gaps closed');
  if (options.gradientColours) notes.push('some of its flat colours chosen by hand');
  if (options.noGreenCast) notes.push('green cast taken out');
  if (options.smoothEdge) notes.push('ragged edge smoothed');
  return notes;
}

export async function loadSource(kind, pkg, where, label, options = {}) {
  if (kind === 'npm') {
    const set = loadIconSet(pkg, label);
    const svg = scaleLines(recolour(recolour(dropShapes(iconSvg(set, where, label), options.dropFills, label), options.recolour, label),
                                    options.recolourLines, label, 'stroke'), options.lineScale, label);
    const [, w, h] = /width="([\d.]+)" height="([\d.]+)"/.exec(svg);
    return { vector: true, svg, width: Number(w), height: Number(h),
             credit: { source: `npm ${pkg}@${set.version}`, file: `icon "${where}" (${set.name})`,
                       author: set.author + (set.authorUrl ? ` <${set.authorUrl}>` : ''), licence: set.licence },
             short: { package: pkg, author: set.author, licence: set.licence } };
  }
  if (kind === 'deb') {
    const info = await loadDeb(pkg, label);
    const file = path.join(debRoot, where.replace(/^\/+/, ''));
    if (!fs.existsSync(file)) throw new PictureError(`${label}: file ${file} not found in Debian package ${pkg}`);
    const data = fs.readFileSync(file);
    const ext = path.extname(file).toLowerCase();
    const credit = { source: `Debian ${pkg} ${info.version}`, file: '/' + where.replace(/^\/+/, ''), author: info.author, licence: info.licence };
    const short = { package: pkg, author: info.shortAuthor || info.author, licence: info.shortLicence || info.licence };
    if (ext === '.svg') {
      let text = recolour(dropBitmaps(dropShapes(data.toString('utf8'), options.dropFills, label), options.dropBitmaps, label),
                            options.recolour, label);
      text = scaleLines(recolour(text, options.recolourLines, label, 'stroke'), options.lineScale, label);
      const who = svgAuthor(text);
      if (who) {
        credit.author = who + ' (' + info.author + ')';
        short.author = who;
      }
      const size = await rasterise(text, os.tmpdir(), label);
      const flat = shadedWithGradients(text) && options.flatLook !== false;
      if (!flat && options.gradientColours) throw new PictureError(`${label}: "gradientColours" is set, but the drawing's gradients are not painted flat`);
      if (!flat && options.flatLook) throw new PictureError(`${label}: "flatLook" is set, but the drawing has no gradient shading to paint flat`);
      if (flat) text = await flatDrawing(text, size, label, options);
      return { vector: true, flattened: flat, svg: text, width: size.width, height: size.height, credit, short };
    }
    if (ext === '.png') return { vector: false, mime: 'image/png', data, ...pngSize(data), credit, short };
    if (ext === '.jpg' || ext === '.jpeg') return { vector: false, mime: 'image/jpeg', data, ...jpegSize(data, label), credit, short };
    throw new PictureError(`${label}: ${file} is not an SVG, PNG or JPEG picture`);
  }
  throw new PictureError(`${label}: picture package "${kind}:${pkg}" must start with "npm:" or "deb:"`);
}

async function buildOne(item, outDir) {
  const { label, number } = item;
  const { package: source, path: where, ...options } = item.picture;
  const outFile = path.join(outDir, String(number).padStart(3, '0') + '.png');
  const colon = source.indexOf(':');
  const pkg = source.slice(colon + 1);
  if (colon < 1 || !pkg) throw new PictureError(`${label}: picture package "${source}" must be "npm:<name>" or "deb:<name>"`);
  const src = await loadSource(source.slice(0, colon), pkg, where, label, options);
  const smaller = Boolean(item.placeSmaller);
  const tile = await makeTile(src, { ...options, placeSmaller: smaller }, outDir, label);
  const notes = [...changeNotes(options), ...tile.notes];
  if (smaller) notes.push(`listed to be shown smaller: ${item.smallerWhy}`);
  const png = tile.png;
  fs.writeFileSync(outFile, png);
  const problems = [checkEnlargement(tile.enlargement, tile.fill, smaller), ...checkPicture(readPng(png), smaller)].filter(Boolean);
  return { number, animal: item.record.correctName, ...src.credit, credit: src.short, notes,
           problem: problems.length ? `picture ${String(number).padStart(3, '0')} (${label}, ${item.record.correctName}): ${problems.join('; ')}` : '' };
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
  lines.push(`Every picture was cut out of its source (a plain backdrop taken away), scaled so the animal fills a ` +
             `${SIZE}x${SIZE} tile, and given the same white outline and soft shadow. Vector art was drawn at that size; ` +
             `where raster art had to be enlarged (bicubic, at most ${MAX_ENLARGEMENT}x) the line says by how much, and where that left it smaller than its tile, why.`);
  lines.push('');
  lines.push('No.  Animal | Source | File or icon | Author | Licence');
  for (const e of entries)
    lines.push(`${String(e.number).padStart(3, '0')}  ${e.animal} | ${e.source} | ${e.file} | ${e.author} | ${e.licence}` +
               (e.notes.length ? ` | ${e.notes.join('; ')}` : ''));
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

function readJson(file, what) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    throw new PictureError(`cannot read ${what} ${file}: ${e.message}`);
  }
}

// The pictures are shared among a few worker threads, since most of the work is
// pixel work in JavaScript; each thread keeps two pictures going so that its
// rsvg-convert runs overlap with it. The results come back in the set's order.
// A picture that fails stops the others, and no work file of theirs is left
// among the pictures.
async function buildAll(list, outDir) {
  const threads = Math.max(1, Math.min(4, os.cpus().length - 1));
  const shares = Array.from({ length: threads }, (_, t) => list.filter((_, i) => i % threads === t));
  const workers = [];
  let results;
  try {
    results = await Promise.all(shares.map(items => new Promise((resolve, reject) => {
      const worker = new Worker(fileURLToPath(import.meta.url), { workerData: { items, outDir } });
      workers.push(worker);
      worker.once('message', m => (m.error ? reject(new PictureError(m.error)) : resolve(m.entries)));
      worker.once('error', reject);
      worker.once('exit', code => reject(new PictureError(`a picture worker stopped (exit code ${code}) before it answered`)));
    })));
  } finally {
    await Promise.all(workers.map(w => w.terminate()));
    for (const file of fs.readdirSync(outDir)) if (file.startsWith('.work-')) fs.rmSync(path.join(outDir, file), { force: true });
  }
  // The packages' own credits, gathered here in the order of the set.
  for (const item of list) {
    const colon = item.picture.package.indexOf(':');
    const kind = item.picture.package.slice(0, colon), pkg = item.picture.package.slice(colon + 1);
    if (kind === 'npm') loadIconSet(pkg, item.label);
    else if (kind === 'deb') await loadDeb(pkg, item.label);
  }
  return results.flat().sort((a, b) => a.number - b.number);
}

if (!isMainThread && workerData?.items) {
  inBatches(workerData.items, 2, item => buildOne(item, workerData.outDir)).then(
    entries => parentPort.postMessage({ entries }),
    e => parentPort.postMessage({ error: e instanceof PictureError ? e.message : String(e.stack || e) }));
}

export async function buildPictures(cataloguePath, outDir, overridesPath) {
  const catalogue = readJson(cataloguePath, 'catalogue');
  const own = overridesPath ? readJson(overridesPath, 'picture list') : {};
  const unknown = Object.keys(own).filter(k => !['about', 'pictures', 'smaller'].includes(k));
  if (unknown.length) throw new PictureError(`pictures.json: unknown list(s) ${unknown.join(', ')} (it holds "about", "pictures" and "smaller")`);
  const list = pictureList(catalogue, own.pictures || {}, own.smaller || {});
  const pictures = path.join(outDir, 'pictures');
  fs.mkdirSync(pictures, { recursive: true });
  const entries = await buildAll(list, pictures);
  fs.writeFileSync(path.join(pictures, 'CREDITS.txt'), creditsText(entries));
  fs.writeFileSync(path.join(pictures, 'credits.json'), creditsJson(entries));
  const problems = entries.filter(e => e.problem).map(e => e.problem);
  if (problems.length) throw new PictureError(`${problems.length} pictures came out wrong:\n  ` + problems.join('\n  '));
  return entries.length;
}

if (isMainThread && process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [cataloguePath, outDir, overridesPath] = process.argv.slice(2);
  if (!cataloguePath || !outDir) {
    console.error('usage: node build-pictures.mjs <catalogue.json> <outdir> [pictures.json]');
    process.exit(2);
  }
  buildPictures(cataloguePath, outDir, overridesPath).then(
    n => console.log(`pictures: wrote ${n} pictures and CREDITS.txt to ${path.join(outDir, 'pictures')}`),
    e => { console.error(`pictures: ${e instanceof PictureError ? e.message : e.stack || e}`); process.exit(1); });
}
