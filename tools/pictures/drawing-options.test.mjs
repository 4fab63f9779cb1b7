// The steps on a drawing's own shapes and lines, on a small staged drawing:
// fills and lines recoloured, lines drawn thinner, and a step that would change
// nothing (a colour or a line width the drawing does not have) refused, naming
// the picture.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const drawing = '<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72">' +
                '<path fill="#d0cfce" d="M10 30h50v20H10z"/>' +
                '<g fill="none" stroke="#000" stroke-width="2"><path d="M10 30h50v20H10z"/><path style="stroke:#000;stroke-width:1.5" d="M20 40h30"/></g></svg>';

test('a drawing\'s fills and lines take new colours, its lines a new width; a step that finds nothing is refused', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'drawing-options-'));
  fs.mkdirSync(path.join(root, 'usr/share/test-art'), { recursive: true });
  fs.writeFileSync(path.join(root, 'usr/share/test-art/whale.svg'), drawing);
  process.env.TOBRENNA_DEB_ROOT = root;
  const { loadSource } = await import('./build-pictures.mjs');
  const load = options => loadSource('deb', 'tobrenna-test-art', 'usr/share/test-art/whale.svg', 'question 7', options);
  try {
    const { svg } = await load({ recolour: { '#d0cfce': '#f7fbff' }, recolourLines: { '#000': '#7d93a3' }, lineScale: 0.7 });
    assert.match(svg, /fill="#f7fbff"/);
    assert.doesNotMatch(svg, /stroke(="|:)#000\b/, 'every black line recoloured');
    assert.equal((svg.match(/#7d93a3/g) || []).length, 2);
    assert.match(svg, /stroke-width="1\.4"/);
    assert.match(svg, /stroke-width:1\.05/);
    for (const [options, message] of [[{ recolourLines: { '#123456': '#000000' } }, /question 7: the drawing has no line drawn in #123456 to recolour/],
                                      [{ recolour: { '#123456': '#000000' } }, /question 7: the drawing has no shape filled #123456 to recolour/]])
      await assert.rejects(load(options), message);
    fs.writeFileSync(path.join(root, 'usr/share/test-art/whale.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72"><path d="M0 0h9v9z"/></svg>');
    await assert.rejects(load({ lineScale: 0.7 }), /question 7: the drawing has no line of a set width to scale/);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});
