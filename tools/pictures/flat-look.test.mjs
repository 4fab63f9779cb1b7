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
    // a setting that changes nothing is refused, naming the picture
    for (const [flatLook, message] of [[{ tones: 1 }, /photo.png: "flatLook" merges tones, but no two colours lie that close/],
                                       [{ spots: 60 }, /photo.png: "flatLook" draws spots, but no spot is that much lighter/],
                                       [{ marks: 60 }, /photo.png: "flatLook" keeps marks, but no mark is that far/]])
      await assert.rejects(flattened('photo.png', { flatLook }), message);
    assert.equal(await flattened('photo.png', { flatLook: { colours: 3, texture: 2, blur: 3, marks: 20 } }), 'flat look', 'settings that do change it');
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});

// A disc in parts, each [colour, test(x, y)], the first that holds painting
// the pixel, with a little grain, on a see-through ground.
function discOf(parts, size = 120, grainBy = 6) {
  const img = makeImage(size, size);
  let seed = 11;
  const grain = () => ((seed = (seed * 1103515245 + 12345) >>> 0) % (2 * grainBy + 1)) - grainBy;
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      if (Math.hypot(x - size / 2, y - size / 2) > size * 0.45) continue;
      const [rgb] = parts.find(([, holds]) => holds(x, y));
      img.data.set([...rgb.map(v => Math.max(0, Math.min(255, v + grain()))), 255], (y * size + x) * 4);
    }
  return img;
}

test('tones merge the shades of one colour into the one most of its pixels have; other colours and small marks keep theirs', () => {
  // a lit and a shaded part of a coat, a small pale mark of the same colour on it, a blue part and a yellow spot
  const lit = [150, 100, 60], shaded = [124, 80, 46], pale = [200, 142, 92], blue = [60, 90, 160], yellow = [235, 205, 40];
  const coat = discOf([[yellow, (x, y) => Math.hypot(x - 40, y - 40) < 5], [pale, (x, y) => Math.hypot(x - 30, y - 75) < 6],
                       [blue, (x, y) => y > 88], [lit, (x, y) => x < 70], [shaded, () => true]], 120, 3);
  const apart = flatLook(coat, { colours: 4, most: 8 });
  assert.ok(!near(at(apart, 30, 60), at(apart, 85, 60), 4), 'without merging the two shades stay apart');
  const done = {};
  const merged = flatLook(coat, { colours: 4, most: 8, tones: 20 }, done);
  assert.ok(done.tonesMerged >= 1);
  assert.deepEqual(at(merged, 85, 60), at(merged, 30, 60), 'the shaded part takes the lit part\'s tone');
  assert.ok(near(at(merged, 30, 60), [...lit, 255], 10), `the tone is the one with more pixels: ${at(merged, 30, 60)}`);
  assert.ok(near(at(merged, 60, 100), [...blue, 255], 10), 'another colour keeps its own');
  assert.ok(near(at(merged, 40, 40), [...yellow, 255], 14), `the small spot keeps its colour: ${at(merged, 40, 40)}`);
  assert.ok(near(at(merged, 30, 75), [...pale, 255], 12), `the small pale mark, a shade of the coat, keeps its colour: ${at(merged, 30, 75)}`);

  // A pale body: white, a light grey shade of it and a tan patch, nearer to the grey than the white is.
  // The grey goes into the white all the same; a grey and a tan are not shades of one colour and stay apart.
  const white = [232, 232, 234], grey = [186, 186, 186], tan = [200, 180, 160];
  const body = discOf([[tan, (x, y) => y > 92], [grey, (x, y) => x > 72], [white, () => true]]);
  const mergedBody = flatLook(body, { colours: 3, most: 6, tones: 22 });
  assert.ok(near(at(mergedBody, 90, 60), [...white, 255], 8), `the grey shade is white now: ${at(mergedBody, 90, 60)}`);
  assert.ok(near(at(mergedBody, 60, 105), [...tan, 255], 10), `the tan stays tan: ${at(mergedBody, 60, 105)}`);
});

test('texture and blur bring a mottled coat to a few large areas; marks keep an eye and spots come out as round dots', () => {
  // A brown coat mottled in light and shade, darker at the bottom, with a small black eye.
  const size = 160;
  const mottled = makeImage(size, size);
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      if (Math.hypot(x - 80, y - 80) > 72) continue;
      const eye = Math.hypot(x - 60, y - 50) < 4;
      const shade = (y > 110 ? -45 : 0) + 18 * Math.sin(x / 4) * Math.sin(y / 5) + ((x * 7 + y * 13) % 11) - 5;
      mottled.data.set(eye ? [15, 12, 10, 255] : [140 + shade, 95 + shade * 0.7, 55 + shade * 0.4, 255].map(Math.round), (y * size + x) * 4);
    }
  // patch boundaries met going along the rows, inside the coat
  const boundaries = img => {
    let count = 0;
    for (let y = 20; y < 140; y++)
      for (let x = 20; x < 139; x++)
        if (img.data[(y * size + x) * 4 + 3] === 255 && img.data[(y * size + x + 1) * 4 + 3] === 255 &&
            !near(at(img, x, y), at(img, x + 1, y), 0)) count++;
    return count;
  };
  const plain = flatLook(mottled, { colours: 4, most: 6 });
  const done = {};
  const even = flatLook(mottled, { colours: 3, most: 5, texture: 3, blur: 6, marks: 30 }, done);
  assert.ok(boundaries(even) * 3 < boundaries(plain), `${boundaries(even)} boundaries against ${boundaries(plain)}`);
  assert.ok(!near(at(even, 80, 60), at(even, 80, 130), 20), 'the light back and the darker bottom stay two areas');
  assert.ok(at(even, 60, 50).slice(0, 3).every(v => v < 60), `the eye is kept dark: ${at(even, 60, 50)}`);
  assert.ok(done.marksKept > 0);
  const blurred = flatLook(mottled, { colours: 3, most: 5, texture: 3, blur: 6 });
  assert.ok(!at(blurred, 60, 50).slice(0, 3).every(v => v < 60), 'without marks the blur takes the eye');

  // Fine fur, light and dark hairs two pixels wide, evened out into one area without moving its edge with the blue.
  const furry = makeImage(size, size);
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      if (Math.hypot(x - 80, y - 80) > 72) continue;
      const hair = (Math.floor((x + y) / 2) % 2 ? 34 : -34);
      furry.data.set(x < 100 ? [140 + hair, 95 + hair, 55 + hair / 2, 255] : [60, 90, 160, 255], (y * size + x) * 4);
    }
  const hairy = flatLook(furry, { colours: 3, most: 5 }), smoothFur = flatLook(furry, { colours: 3, most: 5, texture: 3 });
  assert.ok(boundaries(smoothFur) * 3 < boundaries(hairy), `${boundaries(smoothFur)} boundaries against ${boundaries(hairy)}`);
  assert.deepEqual(at(smoothFur, 30, 80), at(smoothFur, 70, 60), 'the fur is one area');
  assert.ok(!near(at(smoothFur, 98, 80), at(smoothFur, 102, 80), 30), 'the edge with the blue stays where it was');

  // A dark body with small soft light spots in rows, 8 pixels apart.
  const spotted = discOf([[[30, 32, 60], () => true]], 120, 3);
  const centres = [];
  for (let y = 28; y <= 92; y += 8) for (let x = 28; x <= 92; x += 8) if (Math.hypot(x - 60, y - 60) < 44) centres.push([x, y]);
  for (const [cx, cy] of centres)
    for (let y = cy - 2; y <= cy + 2; y++)
      for (let x = cx - 2; x <= cx + 2; x++) {
        const glow = Math.max(0, 1 - Math.hypot(x - cx, y - cy) / 2.2);
        const i = (y * 120 + x) * 4;
        for (let k = 0; k < 3; k++) spotted.data[i + k] = Math.round(spotted.data[i + k] * (1 - glow) + 200 * glow);
      }
  const lost = flatLook(spotted, { texture: 3, blur: 3 });
  assert.ok(centres.filter(([x, y]) => at(lost, x, y)[0] > 100).length < centres.length / 2, 'evened out, the spots are lost');
  const seen = {};
  const dotted = flatLook(spotted, { texture: 3, blur: 3, spots: 12 }, seen);
  assert.equal(seen.spotsDrawn, centres.length, 'one dot a spot');
  for (const [x, y] of centres) {
    assert.ok(at(dotted, x, y)[0] > 150, `a light dot at ${x},${y}: ${at(dotted, x, y)}`);
    assert.ok(at(dotted, x + 4, y + 4)[0] < 60, `dark between the dots at ${x + 4},${y + 4}`);
  }
});

test('a build that fails on one picture stops and leaves none of its work files among the pictures', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'failed-build-'));
  const dir = path.join(root, 'usr/share/test-art');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'photo.png'), writePng(grainyAnimal(300)));
  process.env.TOBRENNA_DEB_ROOT = root;
  const { buildPictures } = await import('./build-pictures.mjs');
  const picture = { package: 'deb:tobrenna-test-art', path: 'usr/share/test-art/photo.png' };
  const catalogue = { tutorial: { correctName: 'Otter', picture },
                      questions: Array.from({ length: 40 }, (_, k) => ({ questionNumber: k + 1, correctName: 'Otter', picture })) };
  const overrides = { pictures: { 2: { animal: 'Otter', ...picture, flatLook: { tones: 1 } } } };
  fs.writeFileSync(path.join(root, 'catalogue.json'), JSON.stringify(catalogue));
  fs.writeFileSync(path.join(root, 'pictures.json'), JSON.stringify(overrides));
  try {
    await assert.rejects(buildPictures(path.join(root, 'catalogue.json'), path.join(root, 'out'), path.join(root, 'pictures.json')),
                         /question 1: "flatLook" merges tones, but no two colours lie that close/);
    assert.deepEqual(fs.readdirSync(path.join(root, 'out/pictures')).filter(f => f.startsWith('.work-')), []);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});
