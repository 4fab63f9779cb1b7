import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import * as B from './build-pictures.mjs';
// args: outname then entries kind:pkg:path[:json]
const [out, ...items] = process.argv.slice(2);
let svg = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${Math.min(items.length, 4) * 310}" height="${Math.ceil(items.length / 4) * 330}"><rect width="100%" height="100%" fill="#bfe7f7"/>`;
let i = 0;
for (const it of items) {
  const [kind, pkg, where, opt] = it.split('|');
  const o = opt ? JSON.parse(opt) : {};
  try {
    const src = await B.loadSource(kind, pkg, where, 'x', o);
    const t = await B.makeTile(src, o, '/tmp/cand', 'x');
    const f = `/tmp/cand/c${i}.png`; fs.writeFileSync(f, t.png);
    svg += `<image x="${(i % 4) * 310}" y="${Math.floor(i / 4) * 330}" width="300" height="300" xlink:href="${f}"/>`;
    console.log(i, where, t.notes.join('; '));
  } catch (e) { console.log(i, where, 'ERR', e.message); }
  svg += `<text x="${(i % 4) * 310 + 150}" y="${Math.floor(i / 4) * 330 + 318}" font-size="13" text-anchor="middle" font-family="sans-serif">${i}: ${where.split('/').pop()}</text>`;
  i++;
}
fs.writeFileSync('/tmp/cand/sheet.svg', svg + '</svg>');
execFileSync('rsvg-convert', ['-o', out, '/tmp/cand/sheet.svg']);
