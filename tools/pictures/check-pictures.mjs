#!/usr/bin/env node
// What every finished picture must be, checked by the build for each picture it
// writes and again over the whole built set by the tests:
//   node check-pictures.mjs <picturesdir> [count]
// A picture is PICTURE_SIZE square (as large as the game shows it), has a fully
// transparent edge (no pasted box around the art), and its subject, outline
// included, spans most of the tile and covers a fair share of it. The build
// also refuses raster art blown up more than MAX_ENLARGEMENT times: such a
// picture is soft at the size the game shows it, and wants a vector drawing or
// a larger source instead.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPng } from './png.mjs';
import { measure } from './raster.mjs';

export const PICTURE_SIZE = 600;
export const MIN_SPAN = 0.85;     // the subject's longer side, as a share of the tile's side
export const MIN_SHARE = 0.12;    // the share of the tile's pixels the subject covers
export const MAX_ENLARGEMENT = 2;  // how far raster art may be scaled up to fill the tile
// An animal that no package draws any sharper may be allowed more, by name in
// content/pictures.json, with the reason, but never beyond this.
export const MAX_ALLOWED_ENLARGEMENT = 3;
const MAX_EDGE_ALPHA = 8;

// The problem with scaling a raster subject up by `factor`, in words; empty when
// it is fine. `allowed` is the picture's own higher limit, when it has one.
export function checkEnlargement(factor, allowed) {
  const limit = allowed ?? MAX_ENLARGEMENT;
  if (allowed !== undefined && !(factor > MAX_ENLARGEMENT))
    return `it is allowed enlargement up to ${allowed}x but needs only ${factor.toFixed(2)}x: take it off the list`;
  if (!(factor > limit)) return '';
  return `its raster subject is enlarged ${factor.toFixed(2)}x (at most ${limit}x allowed): ` +
         'it would be blurry; give it a vector drawing or a larger source';
}

// The problems of one picture, in words; empty when it is fine.
export function checkPicture(img) {
  const m = measure(img);
  const problems = [];
  if (m.width !== PICTURE_SIZE || m.height !== PICTURE_SIZE)
    problems.push(`is ${m.width}x${m.height} px, not ${PICTURE_SIZE}x${PICTURE_SIZE}`);
  if (m.edgeAlpha > MAX_EDGE_ALPHA)
    problems.push(`its edge is not transparent (opacity ${m.edgeAlpha} of 255): a backdrop or the art reaches the border`);
  if (m.span < MIN_SPAN)
    problems.push(`the subject spans only ${Math.round(m.span * 100)} % of the tile (at least ${Math.round(MIN_SPAN * 100)} % wanted)`);
  if (m.share < MIN_SHARE)
    problems.push(`the subject covers only ${Math.round(m.share * 100)} % of the tile (at least ${Math.round(MIN_SHARE * 100)} % wanted)`);
  return problems;
}

export function readPicture(file) {
  return readPng(fs.readFileSync(file));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, countArg] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node check-pictures.mjs <picturesdir> [count]');
    process.exit(2);
  }
  const count = Number(countArg) || 201;
  let failed = 0;
  for (let n = 1; n <= count; n++) {
    const name = String(n).padStart(3, '0') + '.png';
    const file = path.join(dir, name);
    let problems;
    try {
      problems = fs.existsSync(file) ? checkPicture(readPicture(file)) : ['is missing'];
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
