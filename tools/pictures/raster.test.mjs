// The picture steps on small made-up pictures: a plain backdrop goes (with the
// pockets of it inside the art) while the art stays; the sticker outline has
// the asked width and soft edges; the checks name what is wrong.
import test from 'node:test';
import os from 'node:os';
import assert from 'node:assert/strict';
import { makeImage, backdropColour, removeBackdrop, removeSpecks, subjectBox, stickerLook, measure, enlarge, fillPockets, paintOver, tint,
         dropGreenCast, smoothEdge } from './raster.mjs';
import { checkPicture, PICTURE_SIZE } from './check-pictures.mjs';

const alphaAt = (img, x, y) => img.data[(y * img.width + x) * 4 + 3];
function paint(img, test, rgba) {
  for (let y = 0; y < img.height; y++)
    for (let x = 0; x < img.width; x++) if (test(x, y)) img.data.set(rgba, (y * img.width + x) * 4);
}

// A red ring on an opaque white card, with white inside the ring too.
function ringOnCard(size = 80) {
  const img = makeImage(size, size);
  paint(img, () => true, [255, 255, 255, 255]);
  const c = size / 2;
  paint(img, (x, y) => { const r = Math.hypot(x - c, y - c); return r < size * 0.35 && r > size * 0.15; }, [200, 30, 30, 255]);
  return img;
}

test('a white card around the art is taken away, the art and its enclosed pocket only when asked', () => {
  for (const holes of [false, true]) {
    const img = ringOnCard();
    const bg = backdropColour(img);
    assert.deepEqual(bg, [255, 255, 255]);
    removeBackdrop(img, bg, { holes });
    assert.equal(alphaAt(img, 0, 0), 0, 'corner of the card');
    assert.equal(alphaAt(img, 40, 40 - 20), 255, 'the red ring stays');
    assert.equal(alphaAt(img, 40, 40), holes ? 0 : 255, 'the white pocket inside the ring');
  }
});

test('art that already stands free keeps every pixel', () => {
  const img = makeImage(40, 40);
  paint(img, (x, y) => x > 10 && x < 30 && y > 5 && y < 35, [255, 255, 255, 255]);
  assert.equal(backdropColour(img), null);
  assert.deepEqual(subjectBox(img), { x: 11, y: 6, width: 19, height: 29 });
});

test('the backdrop goes even where it is a dark colour, leaving no halo', () => {
  const img = makeImage(60, 60);
  paint(img, () => true, [20, 40, 20, 255]);
  paint(img, (x, y) => Math.hypot(x - 30, y - 30) < 15, [250, 220, 60, 255]);
  removeBackdrop(img, backdropColour(img));
  const box = subjectBox(img, 200);
  assert.ok(box.width >= 28 && box.width <= 30, `disc width ${box.width}`);
  for (let x = 0; x < 60; x++) {
    const i = (30 * 60 + x) * 4;
    if (img.data[i + 3] > 0) assert.ok(img.data[i] > 150, `pixel ${x} keeps the disc's colour, not the backdrop's`);
  }
});

test('loose specks left round a cut-out go, the animal and its parts stay', () => {
  const img = makeImage(100, 100);
  paint(img, (x, y) => Math.hypot(x - 40, y - 50) < 25, [90, 60, 30, 255]);        // body
  paint(img, (x, y) => x >= 70 && x < 76 && y >= 45 && y < 55, [90, 60, 30, 255]);  // a detached part, 60 px
  paint(img, (x, y) => x >= 90 && x < 92 && y >= 5 && y < 7, [250, 250, 250, 255]);  // a speck, 4 px
  removeSpecks(img, 0.005);
  assert.deepEqual(subjectBox(img), { x: 16, y: 26, width: 60, height: 49 });
});

test('an enlarged picture keeps its colours up to the edge and its size as asked', () => {
  const img = makeImage(4, 4);
  paint(img, x => x < 2, [220, 20, 20, 255]);   // left half red, right half transparent (black)
  const big = enlarge(img, 16, 12);
  assert.equal(big.width, 16);
  assert.equal(big.height, 12);
  for (let x = 0; x < 16; x++) {
    const i = (6 * 16 + x) * 4;
    if (big.data[i + 3] > 0) assert.ok(big.data[i] > 200 && big.data[i + 1] < 40, `pixel ${x} stays red, not darkened`);
  }
  assert.equal(alphaAt(big, 0, 6), 255);
  assert.equal(alphaAt(big, 15, 6), 0);
});

test('the sticker outline is as wide as asked, blends at its edge and the shadow falls down', () => {
  const img = makeImage(100, 100);
  paint(img, (x, y) => x >= 40 && x < 60 && y >= 40 && y < 60, [200, 30, 30, 255]);
  const out = stickerLook(img, { outline: 8, shadowOffset: [0, 6], shadowBlur: 2, shadowOpacity: 0.5 });
  const px = (x, y) => Array.from(out.data.slice((y * 100 + x) * 4, (y * 100 + x) * 4 + 4));
  assert.deepEqual(px(50, 50).slice(0, 3), [200, 30, 30], 'the art itself is untouched');
  assert.deepEqual(px(35, 50), [255, 255, 255, 255], 'inside the outline');
  const rim = px(40 - 6, 40 - 5);   // by the art's corner the outline is round, so partly covered
  assert.ok(alphaAt(out, 50, 75) > alphaAt(out, 50, 24), 'more shadow below than above');
  assert.ok(rim[3] > 0 && rim[3] < 255, `outline corner blends (alpha ${rim[3]})`);
});

test('the checks name a wrong size, an opaque edge and a subject too small', () => {
  const small = makeImage(PICTURE_SIZE / 2, PICTURE_SIZE / 2);
  assert.match(checkPicture(small).join(), /is 300x300 px/);
  const boxed = makeImage(PICTURE_SIZE, PICTURE_SIZE);
  paint(boxed, () => true, [255, 255, 255, 255]);
  assert.match(checkPicture(boxed).join(), /edge is not transparent/);
  const tiny = makeImage(PICTURE_SIZE, PICTURE_SIZE);
  paint(tiny, (x, y) => x > 250 && x < 350 && y > 250 && y < 350, [0, 0, 0, 255]);
  const problems = checkPicture(tiny).join();
  assert.match(problems, /spans only 17 %/);
  assert.match(problems, /covers only 3 %/);
  const good = makeImage(PICTURE_SIZE, PICTURE_SIZE);
  paint(good, (x, y) => Math.hypot(x - 300, y - 300) < 270, [0, 0, 0, 255]);
  assert.deepEqual(checkPicture(good), []);
  assert.equal(measure(good).edgeAlpha, 0);
});

test('leftover colours of the scene go from the outside in, the same colour inside the animal stays', async () => {
  const { makeTile } = await import('./build-pictures.mjs');
  const { writePng, readPng } = await import('./png.mjs');
  // A red disc with a blue eye, in a blue splash, on a white card.
  const img = makeImage(300, 300);
  paint(img, () => true, [255, 255, 255, 255]);
  paint(img, (x, y) => Math.hypot(x - 150, y - 150) < 140, [40, 60, 230, 255]);
  paint(img, (x, y) => Math.hypot(x - 150, y - 150) < 80, [200, 30, 30, 255]);
  paint(img, (x, y) => Math.hypot(x - 150, y - 150) < 10, [40, 60, 230, 255]);
  const src = { vector: false, mime: 'image/png', data: Buffer.from(writePng(img)), width: 300, height: 300 };
  const blueShare = async options => {
    const tile = readPng((await makeTile(src, options, os.tmpdir(), 'splash')).png);
    let blue = 0, red = 0;
    for (let i = 0; i < tile.data.length; i += 4) {
      if (tile.data[i + 3] < 200) continue;
      if (tile.data[i + 2] > 180 && tile.data[i] < 90) blue++;
      if (tile.data[i] > 180 && tile.data[i + 2] < 90) red++;
    }
    return blue / red;
  };
  const kept = await blueShare({}), taken = await blueShare({ removeColours: ['#2a3ce4'] });
  assert.ok(kept > 1, `without the option the splash stays (blue ${kept.toFixed(2)} of red)`);
  assert.ok(taken > 0 && taken < 0.05, `with it only the eye stays blue (blue ${taken.toFixed(3)} of red)`);
  await assert.rejects(makeTile(src, { removeColours: ['blue'] }, os.tmpdir(), 'splash'), /splash: "blue" is no colour/);
});

test('a gap enclosed by the art is closed with the colours around it, the space outside stays clear', () => {
  const img = makeImage(60, 60);
  paint(img, (x, y) => { const r = Math.hypot(x - 30, y - 30); return r < 20 && r >= 6; }, [90, 60, 30, 255]);
  let pocket = 0;
  for (let p = 0; p < 3600; p++) if (Math.hypot(p % 60 - 30, Math.floor(p / 60) - 30) < 6) pocket++;
  assert.equal(fillPockets(img), pocket);
  assert.equal(alphaAt(img, 30, 30), 255, 'the pocket in the middle is closed');
  assert.deepEqual(Array.from(img.data.slice((30 * 60 + 30) * 4, (30 * 60 + 30) * 4 + 3)), [90, 60, 30], 'in the colour around it');
  assert.equal(alphaAt(img, 2, 2), 0, 'outside the ring stays clear');
});

const rgbAt = (img, x, y) => Array.from(img.data.slice((y * img.width + x) * 4, (y * img.width + x) * 4 + 3));

test('a stalk across the animal is painted over, where it sticks out it goes, and its colour elsewhere stays', () => {
  // A dark body with a tan stalk running down across it and out below, and a tan patch (a head) outside the box.
  const img = makeImage(100, 100);
  paint(img, (x, y) => Math.hypot(x - 50, y - 50) < 30, [30, 30, 60, 255]);
  paint(img, (x, y) => x >= 49 && x < 51 && y >= 30 && y < 95, [150, 130, 100, 255]);
  paint(img, (x, y) => x >= 45 && x < 55 && y >= 10 && y < 18, [150, 130, 100, 255]);
  const changed = paintOver(img, [[150, 130, 100]], { within: [0, 25, 100, 100] });
  assert.ok(changed >= 2 * 65 - 4 && changed <= 2 * 65, `the stalk's pixels are all dealt with (${changed})`);
  assert.deepEqual(rgbAt(img, 50, 50), [30, 30, 60], 'across the body it takes the body colour');
  assert.equal(alphaAt(img, 50, 50), 255);
  assert.equal(alphaAt(img, 50, 90), 0, 'below the body it is taken away');
  assert.deepEqual(rgbAt(img, 50, 14), [150, 130, 100], 'the same colour outside the box stays');
});

test('a part drawn as an outline is painted solid, a gap in its outline bridged; the rest of the art stays', () => {
  // A black body and, above it, a crest drawn as a ring with a 2 px opening.
  const img = makeImage(200, 200);
  paint(img, (x, y) => x >= 20 && x < 180 && y >= 120 && y < 190, [0, 0, 0, 255]);
  paint(img, (x, y) => { const r = Math.hypot(x - 100, y - 60); return r < 40 && r >= 34 && !(y > 95 && Math.abs(x - 100) < 1); },
        [0, 0, 0, 255]);
  tint(img, [215, 38, 61], [50, 10, 150, 110]);
  assert.deepEqual(rgbAt(img, 100, 22), [215, 38, 61], 'the outline takes the colour');
  assert.deepEqual(rgbAt(img, 100, 60), [215, 38, 61], 'the inside of the ring is filled');
  assert.equal(alphaAt(img, 100, 60), 255);
  assert.equal(alphaAt(img, 5, 5), 0, 'outside the art stays clear');
  assert.equal(alphaAt(img, 130, 15), 0, 'outside the ring, inside the box, stays clear');
  assert.deepEqual(rgbAt(img, 100, 150), [0, 0, 0], 'the body outside the box stays black');
});

test('a tint of gaps only fills the inside of an outlined part down to the art below it, and paints no art', () => {
  // A black head with a wavy top and, above it, a crest drawn as an outline whose inside reaches down to the
  // head; its top far from the picture's edge, or just below it (where the clear sliver above is no gap).
  for (const top of [30, 6]) {
    const img = makeImage(200, 200);
    const headTop = x => 120 + Math.round(6 * Math.sin(x / 9));
    paint(img, (x, y) => x >= 20 && x < 180 && y >= headTop(x) && y < 190, [0, 0, 0, 255]);
    paint(img, (x, y) => y < headTop(x) && (Math.abs(x - 60) < 3 || Math.abs(x - 140) < 3 || Math.abs(y - top) < 3) && x > 57 && x < 143 && y > top - 3,
          [0, 0, 0, 255]);
    // a stroke thinner than half opaque along part of the crest's top still closes it
    paint(img, (x, y) => Math.abs(y - top) < 3 && x > 90 && x < 100, [0, 0, 0, 60]);
    tint(img, [215, 38, 61], [0, 0, 200, 200], { gapsOnly: true });
    for (const x of [70, 100, 130]) {
      assert.deepEqual(rgbAt(img, x, headTop(x) - 1), [215, 38, 61], `the inside is filled down to the head at x ${x}, top ${top}`);
      assert.deepEqual(rgbAt(img, x, headTop(x)), [0, 0, 0], `the head's own top stays black at x ${x}, top ${top}`);
    }
    assert.deepEqual(rgbAt(img, 60, 60), [0, 0, 0], 'the outline keeps its colour');
    for (const y of [0, top - 4]) assert.equal(alphaAt(img, 100, y), 0, `above the crest stays clear at y ${y}, top ${top}`);
  }
});

test('a green cast goes: greys turn neutral, browns warm, no pixel stays greener than its red or blue', () => {
  const img = makeImage(20, 20);
  paint(img, (x, y) => y < 10, [120, 130, 121, 255]);     // grey fur with a green cast
  paint(img, (x, y) => y >= 10 && x < 10, [110, 92, 60, 255]);   // brown fur, the same cast
  paint(img, (x, y) => y >= 10 && x >= 10, [90, 140, 60, 255]);  // a leaf scrap
  assert.ok(dropGreenCast(img) > 0);
  const [r, g, b] = rgbAt(img, 5, 5);
  assert.ok(Math.abs(g - (r + b) / 2) <= 1, `grey ${[r, g, b]} is neutral`);
  assert.deepEqual(rgbAt(img, 5, 15), [110, 83, 60], 'the brown loses as much green as the grey did');
  const leaf = rgbAt(img, 15, 15);
  assert.ok(leaf[1] <= Math.max(leaf[0], leaf[2]), `leaf ${leaf} is no longer green`);
  assert.equal(dropGreenCast(img), 0, 'nothing is left to change');
});

test('a ragged edge is smoothed: teeth and notches go, the shape and its colours stay', () => {
  const img = makeImage(120, 120);
  const ragged = (x, y) => x >= 20 && x < 100 && y >= 20 && y < 100;
  paint(img, ragged, [150, 100, 60, 255]);
  paint(img, (x, y) => y >= 14 && y < 20 && x >= 50 && x < 52, [150, 100, 60, 255]);    // a tooth 2 px wide
  paint(img, (x, y) => y >= 20 && y < 26 && x >= 70 && x < 72, [0, 0, 0, 0]);           // a notch 2 px wide
  smoothEdge(img, 2);
  assert.ok(alphaAt(img, 50, 15) < 64, 'the tooth is gone');
  assert.ok(alphaAt(img, 70, 24) > 192, 'the notch is filled');
  assert.deepEqual(rgbAt(img, 70, 24), [150, 100, 60], 'with the colour around it');
  assert.equal(alphaAt(img, 60, 60), 255, 'the inside stays');
  assert.equal(alphaAt(img, 5, 5), 0, 'the outside stays clear');
  const box = subjectBox(img, 127);
  assert.ok(Math.abs(box.x - 20) <= 1 && Math.abs(box.width - 80) <= 2, `the shape keeps its size: ${JSON.stringify(box)}`);
});

test('a tint limited to some colours paints only those and fills no gap', () => {
  const img = makeImage(60, 60);
  paint(img, (x, y) => { const r = Math.hypot(x - 30, y - 30); return r < 20 && r >= 6; }, [230, 160, 100, 255]);
  paint(img, (x, y) => x >= 10 && x < 50 && y >= 28 && y < 32, [10, 10, 10, 255]);
  const painted = tint(img, [36, 36, 44], [0, 0, 60, 60], { from: [[224, 168, 104]] });
  assert.ok(painted > 0);
  assert.deepEqual(rgbAt(img, 30, 14), [36, 36, 44], 'the orange ring is painted');
  assert.deepEqual(rgbAt(img, 45, 30), [10, 10, 10], 'the black bar across it is not');
  assert.equal(alphaAt(img, 30, 26), 0, 'the hole inside the ring stays open');
});

test('a paint step that finds nothing to paint stops the build, naming the picture', async () => {
  const { makeTile } = await import('./build-pictures.mjs');
  const { writePng } = await import('./png.mjs');
  const img = makeImage(200, 200);
  paint(img, (x, y) => Math.hypot(x - 100, y - 100) < 90, [30, 30, 60, 255]);
  const src = { vector: false, mime: 'image/png', data: Buffer.from(writePng(img)), width: 200, height: 200 };
  await assert.rejects(makeTile(src, { paintOver: { colours: ['#ff0000'] } }, os.tmpdir(), 'disc'),
                       /disc: "paintOver" found none of its colours/);
  await assert.rejects(makeTile(src, { tint: [{ colour: '#ff0000', within: [0, 0, 0.05, 0.05] }] }, os.tmpdir(), 'disc'),
                       /disc: "tint" 1 found nothing to paint within its box/);
  await assert.rejects(makeTile(src, { noGreenCast: true }, os.tmpdir(), 'disc'), /disc: "noGreenCast" found no green to take out/);
  await assert.doesNotReject(makeTile(src, { tint: [{ colour: '#ff0000', within: [0.4, 0.4, 0.6, 0.6] }] }, os.tmpdir(), 'disc'));
});
