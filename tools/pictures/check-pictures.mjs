#!/usr/bin/env node
// What every finished picture must be, checked by the build for each picture it
// writes and again over the whole built set by the tests:
// A picture is PICTURE_SIZE square (as large as the game shows it), has a fully
// transparent edge (no pasted box around the art), and its subject, outline
// included, spans most of the tile and covers a fair share of it. The build
// also refuses raster art blown up more than MAX_ENLARGEMENT times: such a
// picture is soft at the size the game shows it, and wants a vector drawing or
// a larger source instead. An animal no package draws larger may be named in
// content/pictures.json's "smaller" list: it is shown at MAX_ENLARGEMENT,
// smaller on its tile, and must still span and cover the smaller shares below.
//   node check-pictures.mjs <picturesdir> [count] [pictures.json]

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPng } from './png.mjs';
import { measure } from './raster.mjs';

export const PICTURE_SIZE = 600;
export const MIN_SPAN = 0.85;     // the subject's longer side, as a share of the tile's side
export const MIN_SHARE = 0.12;    // the share of the tile's pixels the subject covers
export const MAX_ENLARGEMENT = 2;  // how far raster art may ever be scaled up
// A picture shown smaller (at MAX_ENLARGEMENT, not filling its tile) still fills this much of it.
export const MIN_SMALLER_SPAN = 0.6;
export const MIN_SMALLER_SHARE = 0.06;
const MAX_EDGE_ALPHA = 8;

// The problem with scaling a raster subject up by `factor`, in words; empty when
// it is fine. `fill` is the factor that would have filled the tile, and
// `smaller` tells that the picture is listed to be shown smaller than that.
export function checkEnlargement(factor, fill = factor, smaller = false) {
  if (smaller && !(fill > MAX_ENLARGEMENT))
    return `it is listed to be shown smaller, but ${fill.toFixed(2)}x fills its tile: take it off the list`;
  if (!(factor > MAX_ENLARGEMENT)) return '';
  return `its raster subject is enlarged ${factor.toFixed(2)}x (at most ${MAX_ENLARGEMENT}x allowed): ` +
         'it would be blurry; give it a vector drawing or a larger source';
}

// The problems of one picture, in words; empty when it is fine. A picture
// listed to be shown smaller is held to the smaller shares.
export function checkPicture(img, smaller = false) {
  const m = measure(img);
  const minSpan = smaller ? MIN_SMALLER_SPAN : MIN_SPAN, minShare = smaller ? MIN_SMALLER_SHARE : MIN_SHARE;
  const problems = [];
  if (m.width !== PICTURE_SIZE || m.height !== PICTURE_SIZE)
    problems.push(`is ${m.width}x${m.height} px, not ${PICTURE_SIZE}x${PICTURE_SIZE}`);
  if (m.edgeAlpha > MAX_EDGE_ALPHA)
    problems.push(`its edge is not transparent (opacity ${m.edgeAlpha} of 255): a backdrop or the art reaches the border`);
  if (m.span < minSpan)
    problems.push(`the subject spans only ${Math.round(m.span * 100)} % of the tile (at least ${Math.round(minSpan * 100)} % wanted)`);
  if (m.share < minShare)
    problems.push(`the subject covers only ${Math.round(m.share * 100)} % of the tile (at least ${Math.round(minShare * 100)} % wanted)`);
  return problems;
}

export function readPicture(file) {
  return readPng(fs.readFileSync(file));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, countArg, listFile] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node check-pictures.mjs <picturesdir> [count] [pictures.json]');
    process.exit(2);
  }
  const count = Number(countArg) || 201;
  const smaller = new Set(listFile ? Object.keys(JSON.parse(fs.readFileSync(listFile, 'utf8')).smaller || {}) : []);
  let failed = 0;
  for (let n = 1; n <= count; n++) {
    const name = String(n).padStart(3, '0') + '.png';
    const file = path.join(dir, name);
    let problems;
    try {
      problems = fs.existsSync(file) ? checkPicture(readPicture(file), smaller.has(String(n))) : ['is missing'];
    } catch (e) {
      problems = [`cannot be read: ${e.message}`];
    }
    if (problems.length) {
      failed++;
      console.error(`picture ${name}: ${problems.join('; ')}`);
    }
  }
  console.log(`${count - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
