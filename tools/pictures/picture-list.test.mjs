// The picture list: the catalogue's sources, replaced by number from
// pictures.json, with a clear message for each kind of mistake there.
import test from 'node:test';
import assert from 'node:assert/strict';
import { pictureList } from './build-pictures.mjs';

const source = name => ({ package: 'npm:@iconify-json/noto', path: name });
const catalogue = {
  tutorial: { correctName: 'Cat', picture: source('cat') },
  questions: [{ questionNumber: 1, correctName: 'Red-eyed Tree Frog', picture: source('frog') },
              { questionNumber: 2, correctName: 'Dromedary', picture: source('two-hump-camel') }],
};

test('a replacement takes the place of the catalogue source of its picture only', () => {
  const list = pictureList(catalogue, { 3: { animal: 'Dromedary', ...source('camel'), why: 'one hump', crop: [0, 0, 1, 0.5] } });
  assert.deepEqual(list.map(i => [i.number, i.picture.path]), [[1, 'cat'], [2, 'frog'], [3, 'camel']]);
  assert.deepEqual(list[2].picture, { ...source('camel'), crop: [0, 0, 1, 0.5] });
  // a longer or shorter form of the animal's name still matches
  assert.doesNotThrow(() => pictureList(catalogue, { 2: { animal: 'Tree Frog', ...source('frog') } }));
  const painted = pictureList(catalogue, { 2: { animal: 'Frog', ...source('frog'), paintOver: { colours: ['#aa8866'] },
                                               tint: [{ colour: '#ff0000', within: [0.5, 0, 1, 0.2], from: ['#000000'] }] } });
  assert.deepEqual(painted[1].picture.tint, [{ colour: '#ff0000', within: [0.5, 0, 1, 0.2], from: ['#000000'] }]);
  // the flat look's settings differ for raster art and for drawings
  const photo = { package: 'deb:tuxpaint-stamps-default', path: 'usr/share/frog.png' }, drawing = { package: 'deb:openclipart-svg', path: 'usr/share/frog.svg' };
  for (const [art, flatLook] of [[photo, false], [photo, { colours: 6, most: 12, smoothing: 1.5 }], [drawing, false], [drawing, { sheens: true }],
                                 [photo, { colours: 4, texture: 3, blur: 6, tones: 16, marks: 25, spots: 12 }]])
    assert.deepEqual(pictureList(catalogue, { 2: { animal: 'Frog', ...art, flatLook } })[1].picture.flatLook, flatLook);
  const eye = { radialGradient8: '#202020' };
  assert.deepEqual(pictureList(catalogue, { 2: { animal: 'Frog', ...drawing, gradientColours: eye } })[1].picture.gradientColours, eye);
  const cleaned = pictureList(catalogue, { 2: { animal: 'Frog', ...source('frog'), noGreenCast: true, smoothEdge: 3,
                                               tint: [{ colour: '#ff0000', within: [0.5, 0, 1, 0.2], gapsOnly: true }] } });
  assert.deepEqual([cleaned[1].picture.noGreenCast, cleaned[1].picture.smoothEdge, cleaned[1].picture.tint[0].gapsOnly], [true, 3, true]);
});

test('mistakes in pictures.json are refused, naming the picture', () => {
  const cases = [
    [{ 4: { animal: 'Dromedary', ...source('camel') } }, /"4" is no picture number/],
    [{ 3: { animal: 'Horse', ...source('camel') } }, /picture 3 is said to show "Horse", but question 2 is "Dromedary"/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), crops: [0, 0, 1, 1] } }, /picture 3 has unknown field\(s\) crops/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), crop: [0.5, 0, 0.2, 1] } }, /question 2: picture "crop" must be/],
    [{ 3: { animal: 'Dromedary', package: 'npm:@iconify-json/noto' } }, /question 2: picture needs string fields/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), paintOver: { colours: ['tan'] } } }, /question 2: picture "paintOver" must be/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), paintOver: { colours: ['#aa8866'], within: [0, 0, 2, 1] } } }, /question 2: picture "paintOver" must be/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), tint: { colour: '#ff0000', within: [0, 0, 1, 1] } } }, /question 2: picture "tint" must be a list/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), tint: [{ colour: '#ff0000' }] } }, /question 2: picture "tint" must be a list/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), tint: [{ colour: '#ff0000', within: [0, 0, 1, 1], from: [] }] } }, /question 2: picture "tint" must be a list/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), lineScale: 0 } }, /question 2: picture "lineScale" must be a number above 0/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), lineScale: '0.7' } }, /question 2: picture "lineScale" must be a number above 0/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), tint: [{ colour: '#ff0000', within: [0, 0, 1, 1], from: ['#000000'], gapsOnly: true }] } }, /question 2: picture "tint" must be a list/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), noGreenCast: 'yes' } }, /question 2: picture "noGreenCast" must be true/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), smoothEdge: 0 } }, /question 2: picture "smoothEdge" must be a whole number of pixels from 1 to 8/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), smoothEdge: 2.5 } }, /question 2: picture "smoothEdge" must be a whole number/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), flatLook: true } }, /question 2: picture "flatLook" must be false or/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), flatLook: { colours: 1 } } }, /question 2: picture "flatLook" must be false or/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), flatLook: { colours: 12, most: 8 } } }, /question 2: picture "flatLook" must be false or/],
    [{ 3: { animal: 'Dromedary', ...source('camel'), flatLook: { colour: 8 } } }, /question 2: picture "flatLook" must be false or/],
    ...[{ texture: 0 }, { texture: 2.5 }, { blur: 13 }, { tones: 0 }, { tones: '16' }, { marks: 5 }, { spots: 61 }, { spot: 12 }]
      .map(flatLook => [{ 3: { animal: 'Dromedary', package: 'deb:art', path: 'camel.png', flatLook } }, /question 2: picture "flatLook" must be false or \{ "colours".*"spots": 5 to 60/]),
    [{ 3: { animal: 'Dromedary', package: 'deb:art', path: 'camel.png', flatLook: { sheens: true } } }, /question 2: picture "flatLook" must be false or \{ "colours"/],
    [{ 3: { animal: 'Dromedary', package: 'deb:art', path: 'camel.svg', flatLook: { colours: 6 } } }, /question 2: picture "flatLook" must be false or \{ "sheens": true \}/],
    [{ 3: { animal: 'Dromedary', package: 'deb:art', path: 'camel.svg', gradientColours: { g: 'tan' } } }, /question 2: picture "gradientColours" must be/],
    [{ 3: { animal: 'Dromedary', package: 'deb:art', path: 'camel.png', gradientColours: { g: '#d2b48c' } } }, /question 2: picture "gradientColours" must be/],
  ];
  for (const [overrides, message] of cases) assert.throws(() => pictureList(catalogue, overrides), message);
});
