// The picture build on a staged package tree: raster art that must be blown up
// more than twice to fill its tile stops the build, naming the picture and the
// factor; art large enough to need less passes; a picture allowed more by name
// passes up to its own limit, and an allowance no longer needed is refused.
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

function build(sizes, enlarged) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'enlargement-'));
  const dir = path.join(root, 'usr/share/test-art');
  fs.mkdirSync(dir, { recursive: true });
  const record = (name, file) => ({ correctName: name, picture: { package: 'deb:tobrenna-test-art', path: `usr/share/test-art/${file}` } });
  sizes.forEach((d, i) => fs.writeFileSync(path.join(dir, `${i}.png`), discPng(d)));
  const catalogue = { tutorial: record('Cat', '0.png'),
                      questions: sizes.slice(1).map((_, i) => ({ questionNumber: i + 1, ...record(`Animal ${i + 1}`, `${i + 1}.png`) })) };
  fs.writeFileSync(path.join(root, 'catalogue.json'), JSON.stringify(catalogue));
  const args = [path.join(here, 'build-pictures.mjs'), path.join(root, 'catalogue.json'), path.join(root, 'out')];
  if (enlarged) {
    fs.writeFileSync(path.join(root, 'pictures.json'), JSON.stringify({ pictures: {}, enlarged }));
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

test('a picture allowed more enlargement by name builds up to its own limit, and no further', () => {
  const allow = upTo => ({ 2: { animal: 'Animal 1', upTo, why: 'no sharper picture' } });
  const passed = build([300, 200], allow(2.8));
  assert.equal(passed.status, 0, passed.stderr);
  assert.match(passed.credits, /^002 {2}Animal 1 \|.*enlarged 2\.7x.*allowed up to 2\.8x: no sharper picture/m);
  const over = build([300, 200], allow(2.5));
  assert.match(over.stderr, /picture 002 \(question 1, Animal 1\): its raster subject is enlarged 2\.6\dx \(at most 2\.5x allowed\)/);
  const stale = build([300, 280], allow(2.8));
  assert.match(stale.stderr, /picture 002 .*allowed enlargement up to 2\.8x but needs only 1\.9\dx: take it off the list/);
  for (const [entry, message] of [[{ animal: 'Animal 1', upTo: 3.5, why: 'x' }, /needs "upTo", a factor above 2 and at most 3/],
                                  [{ animal: 'Animal 1', upTo: 2.5 }, /needs "why"/],
                                  [{ animal: 'Horse', upTo: 2.5, why: 'x' }, /said to show "Horse", but question 1 is "Animal 1"/]])
    assert.match(build([300, 200], { 2: entry }).stderr, message);
});
