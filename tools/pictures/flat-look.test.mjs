// The flat look on small made-up pictures: grain and blur go, each patch keeps
// its own colour (a small one of a colour of its own too), outlines come out
// clean and anti-aliased, and the same picture always comes out the same; the
// build gives the look to the pictures it is meant for.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeImage } from './raster.mjs';
import { writePng } from './png.mjs';
import { flatLook, palette } from './flat-look.mjs';

const at = (img, x, y) => Array.from(img.data.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 4));
const near = (a, b, by) => a.every((v, k) => Math.abs(v - b[k]) <= by);

// A grainy brown disc with a grainy grey band across it and a small yellow
// spot, on a see-through ground, like a cut-out photo.
function grainyAnimal(size = 120) {
  const img = makeImage(size, size);
  let seed = 7;
  const grain = () => ((seed = (seed * 1103515245 + 12345) >>> 0) % 25) - 12;
  const c = size / 2;
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      if (Math.hypot(x - c, y - c) > size * 0.4) continue;
      let rgb = [140, 90, 50];
      if (Math.abs(y - c) < size * 0.08) rgb = [120, 120, 125];
      if (Math.hypot(x - c * 1.4, y - c * 0.7) < size * 0.05) rgb = [235, 205, 40];
      img.data.set([...rgb.map(v => v + grain()), 255], (y * size + x) * 4);
    }
  return img;
}

const distinctColours = img => {
  const seen = new Set();
  for (let p = 0; p < img.width * img.height; p++)
    if (img.data[p * 4 + 3] === 255) seen.add(img.data[p * 4] << 16 | img.data[p * 4 + 1] << 8 | img.data[p * 4 + 2]);
  return seen.size;
};

test('grain goes: the opaque inside takes a few flat colours, each patch its own', () => {
  const src = grainyAnimal();
  assert.ok(distinctColours(src) > 500);
  const flat = flatLook(src, { colours: 3, most: 6 });
  assert.ok(distinctColours(flat) <= 6, `${distinctColours(flat)} colours left`);
  // a solid inside pixel of each patch lies on one flat colour close to the patch's own
  const brown = at(flat, 30, 40), grey = at(flat, 60, 60), yellow = at(flat, 84, 42);
  assert.ok(near(brown, [140, 90, 50, 255], 10), `brown ${brown}`);
  assert.ok(near(grey, [120, 120, 125, 255], 10), `grey ${grey}`);
  assert.ok(near(yellow, [235, 205, 40, 255], 12), `the small yellow spot keeps its colour: ${yellow}`);
  assert.deepEqual(at(flat, 32, 41), brown, 'one flat colour across the patch');
});

test('the palette grows only while a share of the pixels is far from every colour it has', () => {
  const src = grainyAnimal();
  assert.equal(palette(src, 2, 2).length, 2, 'never more than asked');
  const grown = palette(src, 2, 8);
  assert.ok(grown.length >= 3 && grown.length < 8, `${grown.length} colours`);
  assert.ok(grown.some(c => near(c.rgb, [235, 205, 40], 15)), 'the yellow spot has a colour of its own');
});

test('the outline comes out clean: see-through stays see-through, the edge is anti-aliased, specks go', () => {
  const src = grainyAnimal();
  src.data.set([255, 0, 255, 255], (5 * src.width + 5) * 4);   // a lone speck far from the animal
  const flat = flatLook(src);
  assert.equal(at(flat, 2, 2)[3], 0, 'the ground');
  assert.equal(at(flat, 5, 5)[3], 0, 'the speck');
  assert.equal(at(flat, 60, 60)[3], 255, 'the inside');
  let partly = 0;
  for (let p = 0; p < flat.width * flat.height; p++) if (flat.data[p * 4 + 3] > 0 && flat.data[p * 4 + 3] < 255) partly++;
  assert.ok(partly > 50, 'partly covered pixels smooth the rim');
  assert.deepEqual(flatLook(grainyAnimal()).data, flatLook(grainyAnimal()).data, 'the same picture gives the same result');
});

test('the build gives the flat look to raster art, not to drawings (gradient-shaded ones are painted flat where drawn) or when told not to', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'flat-look-'));
  const dir = path.join(root, 'usr/share/test-art');
  fs.mkdirSync(dir, { recursive: true });
  const svg = fill => '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><defs><linearGradient id="g">' +
                      '<stop offset="0" stop-color="#c04020"/><stop offset="1" stop-color="#f0c040"/></linearGradient></defs>' +
                      `<ellipse cx="50" cy="50" rx="40" ry="30" fill="${fill}"/></svg>`;
  fs.writeFileSync(path.join(dir, 'shaded.svg'), svg('url(#g)'));
  fs.writeFileSync(path.join(dir, 'flat.svg'), svg('#c04020'));
  fs.writeFileSync(path.join(dir, 'photo.png'), writePng(grainyAnimal(300)));
  process.env.TOBRENNA_DEB_ROOT = root;
  const { loadSource, makeTile } = await import('./build-pictures.mjs');
  const flattened = async (file, options = {}) => {
    const src = await loadSource('deb', 'tobrenna-test-art', `usr/share/test-art/${file}`, file, options);
    const { notes } = await makeTile(src, options, root, file);
    return notes.includes('given the flat look') ? 'flat look' : notes.includes('its shading painted in flat colours') ? 'painted flat' : 'as it is';
  };
  try {
    assert.equal(await flattened('photo.png'), 'flat look', 'raster art');
    assert.equal(await flattened('shaded.svg'), 'painted flat', 'a drawing shaded with a gradient');
    assert.equal(await flattened('shaded.svg', { flatLook: false }), 'as it is', 'a shaded drawing told to keep its shading');
    assert.equal(await flattened('flat.svg'), 'as it is', 'a drawing of flat colours');
    assert.equal(await flattened('photo.png', { flatLook: false }), 'as it is', 'told not to');
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});
