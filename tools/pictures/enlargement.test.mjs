// The picture build on a staged package tree: raster art that must be blown up
// more than twice to fill its tile stops the build, naming the picture and the
// factor; art large enough to need less passes; a picture listed by name to be
// shown smaller is enlarged only twice and placed smaller on its tile, within a
// floor, and a listing no longer needed is refused.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { makeImage } from './raster.mjs';
import { writePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// A red disc of the given diameter on a white card a little larger than it.
function discPng(diameter) {
  const size = diameter + 20, c = size / 2;
  const img = makeImage(size, size);
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++)
      img.data.set(Math.hypot(x + 0.5 - c, y + 0.5 - c) < diameter / 2 ? [200, 30, 30, 255] : [255, 255, 255, 255], (y * size + x) * 4);
  return writePng(img);
}

function build(sizes, smaller) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'enlargement-'));
  const dir = path.join(root, 'usr/share/test-art');
  fs.mkdirSync(dir, { recursive: true });
  const record = (name, file) => ({ correctName: name, picture: { package: 'deb:tobrenna-test-art', path: `usr/share/test-art/${file}` } });
  sizes.forEach((d, i) => fs.writeFileSync(path.join(dir, `${i}.png`), discPng(d)));
  const catalogue = { tutorial: record('Cat', '0.png'),
                      questions: sizes.slice(1).map((_, i) => ({ questionNumber: i + 1, ...record(`Animal ${i + 1}`, `${i + 1}.png`) })) };
  fs.writeFileSync(path.join(root, 'catalogue.json'), JSON.stringify(catalogue));
  const args = [path.join(here, 'build-pictures.mjs'), path.join(root, 'catalogue.json'), path.join(root, 'out')];
  if (smaller) {
    fs.writeFileSync(path.join(root, 'pictures.json'), JSON.stringify({ pictures: {}, smaller }));
    args.push(path.join(root, 'pictures.json'));
  }
  const run = spawnSync(process.execPath, args,
                        { env: { ...process.env, TOBRENNA_DEB_ROOT: root }, encoding: 'utf8' });
  const credits = fs.existsSync(path.join(root, 'out/pictures/CREDITS.txt')) ? fs.readFileSync(path.join(root, 'out/pictures/CREDITS.txt'), 'utf8') : '';
  fs.rmSync(root, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr, credits };
}

test('raster art enlarged more than twice stops the build, naming the picture and the factor', () => {
  // 536 px of the tile are left for the subject: 300 px needs 1.79x, 250 px 2.14x, 100 px 5.36x.
  const { status, stderr, credits } = build([300, 250, 100]);
  assert.equal(status, 1, stderr);
  assert.match(stderr, /2 pictures came out wrong/);
  assert.match(stderr, /picture 002 \(question 1, Animal 1\): its raster subject is enlarged 2\.1\dx \(at most 2x allowed\)/);
  assert.match(stderr, /picture 003 \(question 2, Animal 2\): its raster subject is enlarged 5\.3\dx/);
  assert.doesNotMatch(stderr, /picture 001/);
  assert.match(credits, /^001 {2}Cat \|.*enlarged 1\.8x/m);
});

test('raster art that needs at most twice its size builds', () => {
  const { status, stderr } = build([300, 268]);
  assert.equal(status, 0, stderr);
});

test('a picture listed to be shown smaller is enlarged twice at most, and must still fill part of its tile', () => {
  const list = (entry = { animal: 'Animal 1', why: 'no larger picture' }) => ({ 2: entry });
  // 200 px would need 2.68x: at 2x it spans (400 + the outline) of 600 px.
  const passed = build([300, 200], list());
  assert.equal(passed.status, 0, passed.stderr);
  assert.match(passed.credits, /^002 {2}Animal 1 \|.*enlarged 2\.0x.*shown smaller than its tile \(filling it would take 2\.7x\).*listed to be shown smaller: no larger picture/m);
  // 140 px at 2x leaves too much of the tile empty even so.
  assert.match(build([300, 140], list()).stderr, /picture 002 \(question 1, Animal 1\): the subject spans only 5\d % of the tile \(at least 60 % wanted\)/);
  assert.match(build([300, 280], list()).stderr, /picture 002 .*listed to be shown smaller, but 1\.9\dx fills its tile: take it off the list/);
  for (const [entry, message] of [[{ animal: 'Animal 1' }, /needs "why"/],
                                  [{ animal: 'Horse', why: 'x' }, /said to show "Horse", but question 1 is "Animal 1"/]])
    assert.match(build([300, 200], list(entry)).stderr, message);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'enlargement-'));
  fs.writeFileSync(path.join(root, 'c.json'), JSON.stringify({ tutorial: { correctName: 'Cat', picture: { package: 'npm:x', path: 'x' } }, questions: [] }));
  fs.writeFileSync(path.join(root, 'p.json'), JSON.stringify({ pictures: {}, enlarged: {} }));
  const old = spawnSync(process.execPath, [path.join(here, 'build-pictures.mjs'), path.join(root, 'c.json'), path.join(root, 'out'), path.join(root, 'p.json')], { encoding: 'utf8' });
  fs.rmSync(root, { recursive: true, force: true });
  assert.match(old.stderr, /pictures.json: unknown list\(s\) enlarged/);
});
