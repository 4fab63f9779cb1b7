#!/usr/bin/env node
// Lays the built pictures out on pages with their number and animal name, so
// the whole set can be checked by eye.
//
//   node contact-sheet.mjs <catalogue.json> <picturesdir> <outdir> [perPage]
//
// Writes <outdir>/contact-sheet-1.png, -2.png, ... (40 pictures a page unless told),
// each picture on the game's sky and meadow so it is judged where the player sees it.

import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const [cataloguePath, picturesDir, outDir, perPageArg] = process.argv.slice(2);
if (!cataloguePath || !picturesDir || !outDir) {
  console.error('usage: node contact-sheet.mjs <catalogue.json> <picturesdir> <outdir> [perPage]');
  process.exit(2);
}
const perPage = Number(perPageArg) || 40;
const catalogue = JSON.parse(fs.readFileSync(cataloguePath, 'utf8'));
const items = [{ n: 1, name: `${catalogue.tutorial.correctName} (tutorial)` },
               ...catalogue.questions.map((q, i) => ({ n: i + 2, name: `Q${q.questionNumber} ${q.correctName}` }))];

const cols = 8, cell = 200, thumb = 180, label = 26;
const esc = s => s.replace(/&/g, '&amp;').replace(/</g, '&lt;');
fs.mkdirSync(outDir, { recursive: true });
for (let page = 0; page * perPage < items.length; page++) {
  const slice = items.slice(page * perPage, (page + 1) * perPage);
  const rows = Math.ceil(slice.length / cols);
  let svg = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
            `width="${cols * cell}" height="${rows * (cell + label)}"><rect width="100%" height="100%" fill="#cfd8dc"/>`;
  slice.forEach((item, i) => {
    const x = (i % cols) * cell, y = Math.floor(i / cols) * (cell + label);
    const file = path.join(picturesDir, String(item.n).padStart(3, '0') + '.png');
    svg += `<rect x="${x + 10}" y="${y + 10}" width="${thumb}" height="${thumb}" rx="8" fill="#bfe7f7"/>` +
           `<rect x="${x + 10}" y="${y + 10 + thumb * 0.66}" width="${thumb}" height="${thumb * 0.34}" rx="8" fill="#9fd46a"/>`;
    if (fs.existsSync(file)) {
      const data = fs.readFileSync(file).toString('base64');
      svg += `<image x="${x + 10}" y="${y + 10}" width="${thumb}" height="${thumb}" xlink:href="data:image/png;base64,${data}"/>`;
    } else {
      svg += `<text x="${x + cell / 2}" y="${y + cell / 2}" font-size="14" fill="red" text-anchor="middle">MISSING</text>`;
    }
    svg += `<text x="${x + cell / 2}" y="${y + cell + 12}" font-size="14" font-family="sans-serif" text-anchor="middle">` +
           `${item.n}: ${esc(item.name)}</text>`;
  });
  svg += '</svg>';
  const svgFile = path.join(outDir, `contact-sheet-${page + 1}.svg`);
  const pngFile = path.join(outDir, `contact-sheet-${page + 1}.png`);
  fs.writeFileSync(svgFile, svg);
  execFileSync('rsvg-convert', ['--output', pngFile, svgFile]);
  fs.rmSync(svgFile);
  console.log(pngFile);
}
