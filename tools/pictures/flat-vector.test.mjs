// Drawings shaded with gradients painted flat where they are drawn, on small
// made-up drawings: each gradient one solid colour (the one it mostly paints:
// a white belly shaded grey at its edge stays white), borrowed stops and
// transforms followed, soft sheens left out or kept as crisp tones, faint
// smudges gone, and the build's steps refused when they would change nothing.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { makeImage } from './raster.mjs';
import { gradients, solidColour, fadingSheen, crispSheen, flattenGradients, dropFaintShapes, onlyPaintedWith, mainColour } from './flat-vector.mjs';

const at = (img, x, y) => Array.from(img.data.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 4));
const near = (a, b, by) => a.every((v, k) => Math.abs(v - b[k]) <= by);

// A penguin-like drawing: a black back, a belly white for most of its height
// and shaded to grey at its lower edge (stops borrowed through xlink:href by a
// gradient with its own transform), an orange patch in a two-stop gradient
// given in style with #rgb and percent offsets, and a white sheen fading to
// nothing across the back.
const penguin = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="120" height="160"><defs>' +
  '<linearGradient id="bellyStops"><stop offset="0" stop-color="#ffffff"/><stop offset="0.7" stop-color="#fcfcfa"/>' +
  '<stop offset="1" stop-color="#7a7a7a"/></linearGradient>' +
  '<linearGradient id="belly" xlink:href="#bellyStops" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="120" gradientTransform="translate(0 20)"/>' +
  '<linearGradient id="patch"><stop offset="0%" style="stop-color:#f80;stop-opacity:1"/><stop offset="100%" style="stop-color:#c60"/></linearGradient>' +
  '<radialGradient id="sheen"><stop offset="0" stop-color="#fff" stop-opacity="0.8"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient>' +
  '</defs>' +
  '<ellipse cx="60" cy="80" rx="50" ry="75" fill="#101010"/>' +
  '<ellipse cx="60" cy="90" rx="32" ry="60" style="fill:url(#belly);stroke:#000;stroke-width:3"/>' +
  '<rect x="45" y="12" width="30" height="12" fill="url(#patch)"/>' +
  '<circle cx="18" cy="80" r="7" fill="url(#sheen)"/></svg>';

test('each gradient comes to one colour: its own stops or those it borrows, counted by how much of each shows', () => {
  const all = gradients(penguin);
  assert.deepEqual([...all.keys()], ['bellyStops', 'belly', 'patch', 'sheen']);
  assert.equal(all.get('belly').href, 'bellyStops');
  assert.deepEqual(all.get('patch').stops.map(s => [s.at, s.rgb]), [[0, [255, 136, 0]], [1, [204, 102, 0]]]);
  const cases = [
    { stops: [{ at: 0, rgb: [200, 0, 0], alpha: 1 }], rgb: [200, 0, 0], alpha: 1 },
    { stops: [{ at: 0, rgb: [0, 0, 0], alpha: 1 }, { at: 1, rgb: [200, 100, 0], alpha: 1 }], rgb: [100, 50, 0], alpha: 1 },
    // a colour that hardly shows counts for less: two thirds of the way to white, not half
    { stops: [{ at: 0, rgb: [255, 255, 255], alpha: 1 }, { at: 1, rgb: [0, 0, 0], alpha: 0 }], rgb: [170, 170, 170], alpha: 0.5 },
    // only the stretch between the first and the last stop counts
    { stops: [{ at: 0.5, rgb: [0, 0, 0], alpha: 1 }, { at: 1, rgb: [100, 100, 100], alpha: 1 }], rgb: [50, 50, 50], alpha: 1 },
  ];
  for (const { stops, rgb, alpha } of cases) {
    const c = solidColour(stops);
    assert.deepEqual(c.rgb, rgb);
    assert.ok(Math.abs(c.alpha - alpha) < 1e-9, `alpha ${c.alpha}`);
  }
  assert.throws(() => gradients('<svg><linearGradient id="g"><stop stop-color="chartreuse"/></linearGradient></svg>', 'question 9'),
                /question 9: gradient "g" has the stop colour "chartreuse"/);
});

test('a sheen fading to nothing is left out, or kept as a crisp tone with one strength where it was strong', () => {
  const sheen = gradients(penguin).get('sheen').stops;
  assert.equal(fadingSheen(sheen), true);
  assert.equal(fadingSheen(gradients(penguin).get('bellyStops').stops), false, 'a gradient that changes colour is no sheen');
  assert.equal(fadingSheen([{ at: 0, rgb: [0, 0, 0], alpha: 1 }, { at: 1, rgb: [0, 0, 0], alpha: 0.5 }]), false, 'one that stays visible is no sheen');
  const stops = [...crispSheen(sheen).matchAll(/offset="([\d.]+)"[^>]*stop-opacity="([\d.]+)"/g)].map(m => [Number(m[1]), Number(m[2])]);
  assert.deepEqual(stops, [[0, 0.6], [0.5, 0.6], [0.5, 0], [1, 0]], 'a hard edge where it falls to half its strength');
  const { svg, count, sheens } = flattenGradients(penguin);
  assert.equal(count, 4);
  assert.equal(sheens, 1);
  assert.match(svg, /<radialGradient id="sheen"><stop offset="0" stop-color="#ffffff" stop-opacity="0"\/><\/radialGradient>/);
  const kept = flattenGradients(penguin, 'the drawing', new Map(), { sheens: true }).svg;
  assert.match(kept, /<radialGradient id="sheen"><stop offset="0" [^>]*stop-opacity="0.6"\/><stop offset="0.5"/);
});

test('the colour a gradient mostly paints is that of its largest patch, not its highlight or its shadow', () => {
  // red for most of it, a white highlight and a dark shadow, on a see-through ground
  const img = makeImage(60, 60);
  for (let y = 5; y < 55; y++)
    for (let x = 5; x < 55; x++)
      img.data.set([...(x < 20 && y < 20 ? [255, 255, 255] : y > 45 ? [60, 0, 0] : [220, 30 + (x % 5), 20]), 255], (y * 60 + x) * 4);
  assert.ok(near([...mainColour(img), 255], [222, 32, 20, 255], 4), `${mainColour(img)}`);
  assert.equal(mainColour(makeImage(8, 8)), undefined, 'nothing painted');
  // only the shapes painted with the gradient show, without the outline drawn around them
  const only = onlyPaintedWith(penguin, 'belly');
  assert.match(only, /^<svg visibility="hidden"/);
  assert.match(only, /style="fill:url\(#belly\);stroke:#000;stroke-width:3;visibility:visible;stroke:none"/);
  assert.equal((only.match(/visibility:visible/g) || []).length, 1);
  assert.match(onlyPaintedWith('<svg visibility="visible" width="9"><path fill="url(#g)"/></svg>', 'g'), /^<svg visibility="hidden" width="9"><path/,
               'a drawing shown outright is hidden all the same');
});

test('faint shapes stacked into a smudge go; a faint fill drawn with a visible line stays', () => {
  const svg = '<svg><path d="M0 0h9v9z" style="fill:#000;fill-opacity:0.03"/><path d="M1 1h9v9z" opacity="0.05"/>' +
              '<path d="M2 2h9v9z" fill-opacity="0.04" stroke="#000"/><path d="M3 3h9v9z" fill="#fff" fill-opacity="0.5"/></svg>';
  const { svg: out, count } = dropFaintShapes(svg);
  assert.equal(count, 2);
  assert.equal(out, '<svg><path d="M2 2h9v9z" fill-opacity="0.04" stroke="#000"/><path d="M3 3h9v9z" fill="#fff" fill-opacity="0.5"/></svg>');
});

test('the build paints a shaded drawing flat: crisp solid patches, the white belly white, no gradient left', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'flat-vector-'));
  const dir = path.join(root, 'usr/share/test-art');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'penguin.svg'), penguin);
  fs.writeFileSync(path.join(dir, 'flat.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><circle cx="20" cy="20" r="15" fill="#c04020"/></svg>');
  process.env.TOBRENNA_DEB_ROOT = root;
  const { loadSource } = await import('./build-pictures.mjs');
  const { readPng } = await import('./png.mjs');
  const load = (file, options = {}) => loadSource('deb', 'tobrenna-test-art', `usr/share/test-art/${file}`, 'question 77', options);
  try {
    const src = await load('penguin.svg');
    assert.equal((src.svg.match(/<stop\b/g) || []).length, 4, 'one stop a gradient');
    // Drawn at its own size, one pixel a unit.
    const file = path.join(root, 'flat.png');
    execFileSync('rsvg-convert', ['--output', file], { input: src.svg });
    const drawn = readPng(fs.readFileSync(file));
    const px = (x, y) => at(drawn, x, y);
    for (const y of [40, 90, 130, 138, 145]) assert.ok(near(px(60, y), [254, 254, 253, 255], 3), `the belly is white from top to bottom: ${px(60, y)} at ${y}`);
    assert.ok(near(px(100, 80), [16, 16, 16, 255], 2), `the back black: ${px(100, 80)}`);
    assert.ok(near(px(18, 80), [16, 16, 16, 255], 2), `the sheen left out: ${px(18, 80)}`);
    assert.deepEqual(px(50, 18), px(70, 18), 'the orange patch one colour across');
    assert.ok(px(60, 18)[0] > 200 && px(60, 18)[2] < 40, `the patch orange: ${px(60, 18)}`);
    // Given its colour by hand, a gradient paints that colour.
    const dark = await load('penguin.svg', { gradientColours: { patch: '#202020' } });
    assert.match(dark.svg, /<linearGradient id="patch"><stop offset="0" stop-color="#202020"\/>/);
    for (const [file, options, message] of [
      ['penguin.svg', { gradientColours: { beak: '#202020' } }, /question 77: "gradientColours" names "beak", but the drawing has no gradient of that id/],
      ['flat.svg', { flatLook: { sheens: true } }, /question 77: "flatLook" is set, but the drawing has no gradient shading to paint flat/],
      ['penguin.svg', { flatLook: false, gradientColours: { patch: '#202020' } }, /question 77: "gradientColours" is set, but the drawing's gradients are not painted flat/],
    ])
      await assert.rejects(load(file, options), message);
    fs.writeFileSync(path.join(dir, 'penguin.svg'), penguin.replace(/<circle[^>]*\/>/, '').replace(/<radialGradient[\s\S]*?<\/radialGradient>/, ''));
    await assert.rejects(load('penguin.svg', { flatLook: { sheens: true } }),
                         /question 77: "flatLook" keeps sheens, but the drawing has no soft light or shadow fading to nothing/);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});
