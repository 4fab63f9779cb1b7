#!/usr/bin/env node
// Tries picture sources before they go into content/pictures.json: builds each
// one as the set would and lays them out side by side on the game's sky.
//
//   node try-pictures.mjs <out.png> 'kind|package|path[|{options}]' ...
//
// e.g. 'npm|@iconify-json/noto|swan|{"recolour":{"#dcedf5":"#2a2a31"}}' or
//      'deb|pysiogame|usr/share/games/pysiogame/res/images/art4apps/animals/mole.jpg|{"placeSmaller":true}' or
//      'deb|openclipart-svg|usr/share/openclipart/svg/animals/mammals/echidna_01.svg'
// (set TOBRENNA_NODE_MODULES to the build's picture-packages/node_modules).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { loadSource, makeTile } from './build-pictures.mjs';
import { checkEnlargement } from './check-pictures.mjs';

const [out, ...items] = process.argv.slice(2);
if (!out || !items.length) {
  console.error("usage: node try-pictures.mjs <out.png> 'kind|package|path[|{options}]' ...");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'try-pictures-'));
const cols = Math.min(items.length, 4), cell = 310;
let svg = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${cols * cell}" ` +
          `height="${Math.ceil(items.length / cols) * (cell + 20)}"><rect width="100%" height="100%" fill="#bfe7f7"/>`;
for (const [i, item] of items.entries()) {
  const [kind, pkg, where, json] = item.split('|');
  const x = (i % cols) * cell, y = Math.floor(i / cols) * (cell + 20);
  try {
    const options = json ? JSON.parse(json) : {};
    const tile = await makeTile(await loadSource(kind, pkg, where, `try ${i}`, options), options, work, `try ${i}`);
    const file = path.join(work, `${i}.png`);
    fs.writeFileSync(file, tile.png);
    svg += `<image x="${x}" y="${y}" width="300" height="300" xlink:href="${file}"/>`;
    console.log(`${i}: ${where} ${[...tile.notes, checkEnlargement(tile.enlargement, tile.fill, options.placeSmaller)].filter(Boolean).join('; ')}`);
  } catch (e) {
    console.log(`${i}: ${where} failed: ${e.message}`);
  }
  svg += `<text x="${x + 150}" y="${y + 318}" font-size="13" text-anchor="middle" font-family="sans-serif">` +
         `${i}: ${path.basename(where).replace(/&/g, '&amp;').replace(/</g, '&lt;')}</text>`;
}
fs.writeFileSync(path.join(work, 'sheet.svg'), svg + '</svg>');
execFileSync('rsvg-convert', ['-o', out, path.join(work, 'sheet.svg')]);
fs.rmSync(work, { recursive: true, force: true });
