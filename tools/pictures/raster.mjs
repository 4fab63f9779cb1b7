// Pixel work on RGBA pictures ({ width, height, data: Uint8Array of r,g,b,a }):
// taking away a plain backdrop, finding the subject, placing it on a tile and
// giving it the set's sticker look (white outline and soft shadow).

export function makeImage(width, height) {
  return { width, height, data: new Uint8Array(width * height * 4) };
}

function colourDistance(d, i, bg) {
  const r = d[i] - bg[0], g = d[i + 1] - bg[1], b = d[i + 2] - bg[2];
  return Math.sqrt(r * r + g * g + b * b);
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : 0;
}

// Indices of the pixels on the picture's outermost ring.
function ringIndices(w, h) {
  const out = [];
  for (let x = 0; x < w; x++) { out.push(x); if (h > 1) out.push((h - 1) * w + x); }
  for (let y = 1; y < h - 1; y++) { out.push(y * w); if (w > 1) out.push(y * w + w - 1); }
  return out;
}

// The colour of an opaque backdrop filling the picture's edge, or null when
// the edge is mostly transparent (the art already stands free).
export function backdropColour(img) {
  const { width: w, height: h, data: d } = img;
  const ring = ringIndices(w, h);
  const opaque = ring.filter(p => d[p * 4 + 3] > 200);
  if (opaque.length < ring.length * 0.5) return null;
  const ch = k => median(opaque.map(p => d[p * 4 + k]));
  return [ch(0), ch(1), ch(2)];
}

// Takes away the backdrop: every pixel reachable from the edge through pixels
// of the backdrop's colour (or transparent ones) becomes transparent, and the
// pixels bordering it are blended out so no halo of the old colour stays.
// With holes set, enclosed pockets of the exact backdrop colour larger than
// holeShare of the picture go too (the sky between a drawn animal's legs).
export function removeBackdrop(img, bg, { tolerance = 40, holes = false, holeShare = 0.002 } = {}) {
  const { width: w, height: h, data: d } = img;
  const n = w * h;
  const isBg = new Uint8Array(n);
  const passable = p => d[p * 4 + 3] < 128 || colourDistance(d, p * 4, bg) < tolerance;
  const stack = [];
  for (const p of ringIndices(w, h)) if (!isBg[p] && passable(p)) { isBg[p] = 1; stack.push(p); }
  const visit = q => { if (!isBg[q] && passable(q)) { isBg[q] = 1; stack.push(q); } };
  while (stack.length) {
    const p = stack.pop();
    const x = p % w;
    if (x > 0) visit(p - 1);
    if (x < w - 1) visit(p + 1);
    if (p >= w) visit(p - w);
    if (p < n - w) visit(p + w);
  }
  if (holes) removeHoles(img, bg, isBg, tolerance / 3, Math.max(16, Math.round(n * holeShare)));
  let removed = 0;
  for (let p = 0; p < n; p++) if (isBg[p]) { d[p * 4 + 3] = 0; removed++; }
  // Soften the cut: a bordering pixel keeps as much opacity as it differs from the backdrop.
  for (let p = 0; p < n; p++) {
    if (isBg[p]) continue;
    const x = p % w;
    const touches = (x > 0 && isBg[p - 1]) || (x < w - 1 && isBg[p + 1]) || (p >= w && isBg[p - w]) || (p < n - w && isBg[p + w]);
    if (!touches) continue;
    const i = p * 4;
    const a = Math.min(1, colourDistance(d, i, bg) / (tolerance * 3));
    if (a >= 1) continue;
    for (let k = 0; k < 3; k++) d[i + k] = clampByte((d[i + k] - bg[k] * (1 - a)) / Math.max(a, 0.05));
    d[i + 3] = Math.round(d[i + 3] * a);
  }
  return removed;
}

function removeHoles(img, bg, isBg, tolerance, minSize) {
  const { width: w, height: h, data: d } = img;
  const n = w * h;
  const seen = new Uint8Array(n);
  const near = p => d[p * 4 + 3] > 200 && colourDistance(d, p * 4, bg) < tolerance;
  for (let s = 0; s < n; s++) {
    if (seen[s] || isBg[s] || !near(s)) continue;
    const region = [s];
    seen[s] = 1;
    for (let k = 0; k < region.length; k++) {
      const p = region[k], x = p % w;
      for (const q of [x > 0 ? p - 1 : -1, x < w - 1 ? p + 1 : -1, p >= w ? p - w : -1, p < n - w ? p + w : -1])
        if (q >= 0 && !seen[q] && !isBg[q] && near(q)) { seen[q] = 1; region.push(q); }
    }
    if (region.length >= minSize) for (const p of region) isBg[p] = 1;
  }
}

// Takes away loose specks: groups of visible pixels, touching nothing else,
// smaller than minShare of all visible pixels (noise left round cut-out photos).
export function removeSpecks(img, minShare = 0.005) {
  const { width: w, height: h, data: d } = img;
  const n = w * h;
  const label = new Int32Array(n).fill(-1);
  const sizes = [];
  let visible = 0;
  for (let s = 0; s < n; s++) {
    if (label[s] >= 0 || d[s * 4 + 3] <= 32) continue;
    const id = sizes.length, region = [s];
    label[s] = id;
    for (let k = 0; k < region.length; k++) {
      const p = region[k], x = p % w, y = (p - x) / w;
      for (let dy = -1; dy <= 1; dy++)
        for (let dx = -1; dx <= 1; dx++) {
          const qx = x + dx, qy = y + dy;
          if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
          const q = qy * w + qx;
          if (label[q] < 0 && d[q * 4 + 3] > 32) { label[q] = id; region.push(q); }
        }
    }
    sizes.push(region.length);
    visible += region.length;
  }
  const small = sizes.map(size => size < visible * minShare);
  let removed = 0;
  for (let p = 0; p < n; p++) {
    if (label[p] >= 0 && small[label[p]]) { d[p * 4 + 3] = 0; removed++; }
  }
  return removed;
}

// Paints over things of the scene lying across the animal (grass stalks over a
// bird's body): the opaque pixels within `within` ([x0, y0, x1, y1] in pixels,
// the whole picture when left out) of one of the colours take the colours
// around them, filled from the rim of each stroke inwards. Where such a pixel
// lies mostly in the open (more than `open` of the pixels within `radius` are
// see-through: a stalk sticking out past the animal) it is taken away instead.
// Returns how many pixels it painted and took away.
export function paintOver(img, colours, { tolerance = 24, within, radius = 3, open = 0.3 } = {}) {
  const { width: w, height: h, data: d } = img;
  const n = w * h;
  const [x0, y0, x1, y1] = within || [0, 0, w, h];
  const marked = new Uint8Array(n);
  for (let y = Math.max(0, y0); y < Math.min(h, y1); y++)
    for (let x = Math.max(0, x0); x < Math.min(w, x1); x++) {
      const p = y * w + x;
      if (d[p * 4 + 3] >= 128 && colours.some(c => colourDistance(d, p * 4, c) < tolerance)) marked[p] = 1;
    }
  const clear = [], todo = [];
  for (let p = 0; p < n; p++) {
    if (!marked[p]) continue;
    const x = p % w, y = (p - x) / w;
    let seeThrough = 0, all = 0;
    for (let dy = -radius; dy <= radius; dy++)
      for (let dx = -radius; dx <= radius; dx++) {
        const qx = x + dx, qy = y + dy;
        all++;
        if (qx < 0 || qy < 0 || qx >= w || qy >= h || d[(qy * w + qx) * 4 + 3] < 128) seeThrough++;
      }
    (seeThrough > all * open ? clear : todo).push(p);
  }
  for (const p of clear) { d[p * 4 + 3] = 0; marked[p] = 0; }
  const painted = todo.length;
  let left = todo;
  while (left.length) {
    const next = [], done = [];
    for (const p of left) {
      const x = p % w, from = [];
      for (const q of [x > 0 ? p - 1 : -1, x < w - 1 ? p + 1 : -1, p >= w ? p - w : -1, p < n - w ? p + w : -1])
        if (q >= 0 && !marked[q] && d[q * 4 + 3] >= 128) from.push(q);
      if (!from.length) { next.push(p); continue; }
      done.push([p, [0, 1, 2].map(k => Math.round(from.reduce((t, q) => t + d[q * 4 + k], 0) / from.length))]);
    }
    if (!done.length) break;   // what is left touches nothing of the animal
    for (const [p, rgb] of done) { d.set(rgb, p * 4); marked[p] = 0; }
    left = next;
  }
  return painted + clear.length;
}

function clampByte(v) { return v < 0 ? 0 : v > 255 ? 255 : Math.round(v); }

// The smallest box holding every pixel more opaque than the threshold, or null.
export function subjectBox(img, threshold = 32) {
  const { width: w, height: h, data: d } = img;
  let x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++)
      if (d[(y * w + x) * 4 + 3] > threshold) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  return x1 < 0 ? null : { x: x0, y: y0, width: x1 - x0 + 1, height: y1 - y0 + 1 };
}

export function crop(img, box) {
  const out = makeImage(box.width, box.height);
  for (let y = 0; y < box.height; y++) {
    const from = ((box.y + y) * img.width + box.x) * 4;
    out.data.set(img.data.subarray(from, from + box.width * 4), y * box.width * 4);
  }
  return out;
}

// Copies src onto a new transparent size x size tile with its top left corner at (left, top);
// whatever falls outside the tile is cut off.
export function placeOnTile(src, size, left, top) {
  const out = makeImage(size, size);
  for (let y = 0; y < src.height; y++) {
    const ty = top + y;
    if (ty < 0 || ty >= size) continue;
    for (let x = 0; x < src.width; x++) {
      const tx = left + x;
      if (tx < 0 || tx >= size) continue;
      const i = (y * src.width + x) * 4, o = (ty * size + tx) * 4;
      for (let k = 0; k < 4; k++) out.data[o + k] = src.data[i + k];
    }
  }
  return out;
}

// Squared distance from every pixel to the nearest set pixel of the mask
// (exact Euclidean transform, one pass over the columns, one over the rows).
function distanceSquared(mask, w, h) {
  const INF = 1e20;
  const f = new Float64Array(Math.max(w, h));
  const out = new Float64Array(w * h);
  const line = (len, get, set) => {
    const v = new Int32Array(len), z = new Float64Array(len + 1);
    for (let q = 0; q < len; q++) f[q] = get(q);
    let k = 0;
    v[0] = 0; z[0] = -INF; z[1] = INF;
    for (let q = 1; q < len; q++) {
      let s;
      for (;;) {
        const r = v[k];
        s = ((f[q] + q * q) - (f[r] + r * r)) / (2 * q - 2 * r);
        if (s <= z[k] && k > 0) k--; else break;
      }
      if (s <= z[k]) { v[0] = q; z[0] = -INF; z[1] = INF; k = 0; continue; }
      k++;
      v[k] = q; z[k] = s; z[k + 1] = INF;
    }
    k = 0;
    for (let q = 0; q < len; q++) {
      while (z[k + 1] < q) k++;
      const r = v[k];
      set(q, (q - r) * (q - r) + f[r]);
    }
  };
  for (let x = 0; x < w; x++) line(h, y => (mask[y * w + x] ? 0 : INF), (y, val) => { out[y * w + x] = val; });
  for (let y = 0; y < h; y++) {
    const row = out.slice(y * w, y * w + w);
    line(w, x => row[x], (x, val) => { out[y * w + x] = val; });
  }
  return out;
}

// Three box blurs approach a Gaussian; works on one channel of floats.
function blur(values, w, h, radius) {
  let a = Float64Array.from(values), b = new Float64Array(w * h);
  const pass = (src, dst, horizontal) => {
    const len = horizontal ? w : h, lines = horizontal ? h : w;
    const at = (l, i) => (horizontal ? l * w + i : i * w + l);
    for (let l = 0; l < lines; l++) {
      let sum = 0;
      for (let i = -radius; i <= radius; i++) sum += src[at(l, Math.min(len - 1, Math.max(0, i)))];
      for (let i = 0; i < len; i++) {
        dst[at(l, i)] = sum / (2 * radius + 1);
        sum += src[at(l, Math.min(len - 1, i + radius + 1))] - src[at(l, Math.max(0, i - radius))];
      }
    }
  };
  for (let k = 0; k < 3; k++) { pass(a, b, true); pass(b, a, false); }
  return a;
}

// The pixels reachable from the picture's edge through pixels for which
// passable(p) holds (as 1s).
function reachedFromEdge(w, h, passable) {
  const n = w * h, outside = new Uint8Array(n), stack = [];
  const visit = p => { if (!outside[p] && passable(p)) { outside[p] = 1; stack.push(p); } };
  for (let x = 0; x < w; x++) { visit(x); visit((h - 1) * w + x); }
  for (let y = 0; y < h; y++) { visit(y * w); visit(y * w + w - 1); }
  while (stack.length) {
    const p = stack.pop(), x = p % w;
    if (x > 0) visit(p - 1);
    if (x < w - 1) visit(p + 1);
    if (p >= w) visit(p - w);
    if (p < n - w) visit(p + w);
  }
  return outside;
}

// Paints one part of the art in a colour (a woodpecker's crest red): within
// the box [x0, y0, x1, y1] in pixels the art keeps its opacity and takes the
// colour, and the see-through gaps it encloses there are filled with it, also
// where the art leaves an opening narrower than twice `gap` pixels (a crest
// drawn as an outline that does not quite close). With gapsOnly only those
// gaps are filled and the art keeps its colours (the lower part of a crest,
// down to the head's own outline, without painting the head). Given `from`, a
// list of colours, only the pixels of the box near one of them are painted (an
// orange beak made black) and no gap is filled. Returns how many pixels it painted.
export function tint(img, rgb, [x0, y0, x1, y1], { from, tolerance = 40, gapsOnly = false } = {}) {
  const { width: w, height: h, data: d } = img;
  if (from) {
    let painted = 0;
    for (let y = Math.max(0, y0); y < Math.min(h, y1); y++)
      for (let x = Math.max(0, x0); x < Math.min(w, x1); x++) {
        const i = (y * w + x) * 4;
        if (d[i + 3] === 0 || !from.some(c => colourDistance(d, i, c) < tolerance)) continue;
        d.set(rgb, i);
        painted++;
      }
    return painted;
  }
  const gap = Math.max(2, Math.round(Math.max(w, h) / 50));
  const g2 = gap * gap;
  // The outside, as reached from the edge around the art thickened by `gap`, then widened back by as much;
  // a stroke an eighth opaque counts as art, so a thin smoothed line still closes the part it outlines.
  // The art is looked at with a clear margin around it, so where it comes near the picture's edge (a
  // crest's tip) the sliver between them is outside too.
  const pad = gap + 2, pw = w + 2 * pad, ph = h + 2 * pad;
  const art = new Uint8Array(pw * ph);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) art[(y + pad) * pw + x + pad] = d[(y * w + x) * 4 + 3] >= 32 ? 1 : 0;
  const near = distanceSquared(art, pw, ph);
  const outside = distanceSquared(reachedFromEdge(pw, ph, p => near[p] > g2), pw, ph);
  let painted = 0;
  for (let y = Math.max(0, y0); y < Math.min(h, y1); y++)
    for (let x = Math.max(0, x0); x < Math.min(w, x1); x++) {
      const i = (y * w + x) * 4, q = (y + pad) * pw + x + pad;
      const enclosed = !art[q] && outside[q] > (gap + 1) * (gap + 1);
      if ((gapsOnly || d[i + 3] === 0) && !enclosed) continue;
      d.set(rgb, i);
      if (enclosed) d[i + 3] = 255;
      painted++;
    }
  return painted;
}

// Takes a photo's green cast out (light through leaves on grey fur, leaf
// scraps at the cut-out's edge): the green its greys carry (the median excess
// of green over red and blue where those two are alike) is taken off every
// pixel, and no pixel keeps more green than the larger of its red and blue,
// so greys go neutral and browns warm again. For animals with no green on
// them. Returns how many pixels it changed.
export function dropGreenCast(img) {
  const d = img.data;
  const excess = [];
  for (let i = 0; i < d.length; i += 4)
    if (d[i + 3] >= 128 && Math.abs(d[i] - d[i + 2]) <= 16) excess.push(d[i + 1] - (d[i] + d[i + 2]) / 2);
  const cast = Math.max(0, median(excess));
  let changed = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i + 3] === 0) continue;
    const g = Math.round(Math.max(0, Math.min(d[i + 1] - cast, Math.max(d[i], d[i + 2]))));
    if (g !== d[i + 1]) { d[i + 1] = g; changed++; }
  }
  return changed;
}

// Smooths a ragged cut-out edge (a photo cut out by hand, then enlarged):
// the outline of the art is blurred over `radius` pixels and drawn again
// where the blur is half opaque, so teeth and notches a few pixels wide
// round off while the shape stays. Where the edge moves out, the new pixels
// take the colours of the art next to them. Returns how many pixels it
// made more or less opaque by a half or more.
export function smoothEdge(img, radius) {
  const { width: w, height: h, data: d } = img;
  const n = w * h;
  const alpha = new Float64Array(n);
  for (let p = 0; p < n; p++) alpha[p] = d[p * 4 + 3] / 255;
  const soft = blur(alpha, w, h, radius);
  const coloured = new Uint8Array(n);
  for (let p = 0; p < n; p++) coloured[p] = d[p * 4 + 3] >= 128 ? 1 : 0;
  let changed = 0;
  const grown = [];
  for (let p = 0; p < n; p++) {
    const a = Math.min(1, Math.max(0, (soft[p] - 0.5) * 4 + 0.5));
    if (Math.abs(a - alpha[p]) >= 0.5) changed++;
    if (a > 0 && !coloured[p]) grown.push(p);
    d[p * 4 + 3] = Math.round(a * 255);
  }
  // The pixels the edge moved out to take their colours from the art around them, ring by ring.
  let todo = grown;
  while (todo.length) {
    const next = [], done = [];
    for (const p of todo) {
      const x = p % w, from = [];
      for (const q of [x > 0 ? p - 1 : -1, x < w - 1 ? p + 1 : -1, p >= w ? p - w : -1, p < n - w ? p + w : -1])
        if (q >= 0 && coloured[q]) from.push(q);
      if (!from.length) { next.push(p); continue; }
      done.push([p, [0, 1, 2].map(k => Math.round(from.reduce((t, q) => t + d[q * 4 + k], 0) / from.length))]);
    }
    if (!done.length) break;
    for (const [p, rgb] of done) { d.set(rgb, p * 4); coloured[p] = 1; }
    todo = next;
  }
  return changed;
}

// Closes the see-through pockets enclosed by the art (a gap between a paw and
// the body, which would get a ring of outline inside the animal): each is
// filled from its rim inwards with the colours around it. Returns how many
// pixels it filled.
export function fillPockets(img, threshold = 128) {
  const { width: w, height: h, data: d } = img;
  const n = w * h, outside = reachedFromEdge(w, h, p => d[p * 4 + 3] < threshold);
  const solid = p => d[p * 4 + 3] === 255;
  let todo = [];
  for (let p = 0; p < n; p++) if (!outside[p] && !solid(p)) todo.push(p);
  const filled = todo.length;
  while (todo.length) {
    const next = [], done = [];
    for (const p of todo) {
      const x = p % w, around = [];
      if (x > 0) around.push(p - 1);
      if (x < w - 1) around.push(p + 1);
      if (p >= w) around.push(p - w);
      if (p < n - w) around.push(p + w);
      const from = around.filter(solid);
      if (!from.length) { next.push(p); continue; }
      const rgb = [0, 1, 2].map(k => Math.round(from.reduce((t, q) => t + d[q * 4 + k], 0) / from.length));
      done.push([p, rgb]);
    }
    if (!done.length) break;   // nothing solid left to fill from
    for (const [p, rgb] of done) { d.set(rgb, p * 4); d[p * 4 + 3] = 255; }
    todo = next;
  }
  return filled;
}

// The set's one look: the subject on a white outline of the given width (a
// sticker cut out with a margin) over a soft shadow falling down and right.
export function stickerLook(img, { outline = 10, outlineColour = [255, 255, 255], shadowOffset = [4, 8], shadowBlur = 6,
                                   shadowColour = [29, 59, 36], shadowOpacity = 0.35 } = {}) {
  const { width: w, height: h, data: d } = img;
  const n = w * h;
  const mask = new Uint8Array(n);
  for (let p = 0; p < n; p++) mask[p] = d[p * 4 + 3] >= 128 ? 1 : 0;
  const dist = distanceSquared(mask, w, h);
  const cover = new Float64Array(n);   // the outlined subject's opacity
  const out = makeImage(w, h);
  const od = out.data;
  for (let p = 0; p < n; p++) {
    const i = p * 4;
    const ring = Math.min(1, Math.max(0, outline + 0.5 - Math.sqrt(dist[p])));
    const a = d[i + 3] / 255;
    const total = a + ring * (1 - a);
    cover[p] = total;
    if (total <= 0) continue;
    for (let k = 0; k < 3; k++) od[i + k] = clampByte((d[i + k] * a + outlineColour[k] * ring * (1 - a)) / total);
    od[i + 3] = clampByte(total * 255);
  }
  const shade = blur(cover, w, h, shadowBlur);
  const [dx, dy] = shadowOffset;
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const sx = x - dx, sy = y - dy;
      const s = sx >= 0 && sy >= 0 && sx < w && sy < h ? shade[sy * w + sx] * shadowOpacity : 0;
      if (s <= 0) continue;
      const i = (y * w + x) * 4;
      const a = od[i + 3] / 255;
      const total = a + s * (1 - a);
      for (let k = 0; k < 3; k++) od[i + k] = clampByte((od[i + k] * a + shadowColour[k] * s * (1 - a)) / total);
      od[i + 3] = clampByte(total * 255);
    }
  return out;
}

// What the picture checks look at: the tile's size, the most opaque pixel on its
// edge, and the share of the tile the subject covers (pixels at least half opaque).
export function measure(img) {
  const { width: w, height: h, data: d } = img;
  let edgeAlpha = 0;
  for (const p of ringIndices(w, h)) edgeAlpha = Math.max(edgeAlpha, d[p * 4 + 3]);
  let covered = 0;
  for (let p = 0; p < w * h; p++) if (d[p * 4 + 3] >= 128) covered++;
  const box = subjectBox(img, 127);
  return { width: w, height: h, edgeAlpha, share: covered / (w * h),
           span: box ? Math.max(box.width / w, box.height / h) : 0 };
}

// Enlarges a picture with Catmull-Rom bicubic interpolation on premultiplied
// colour (sharper than bilinear, and no dark fringe at transparent edges).
export function enlarge(img, width, height) {
  const { width: sw, height: sh, data: s } = img;
  const pre = new Float32Array(sw * sh * 4);
  for (let p = 0; p < sw * sh; p++) {
    const a = s[p * 4 + 3] / 255;
    pre[p * 4] = s[p * 4] * a; pre[p * 4 + 1] = s[p * 4 + 1] * a; pre[p * 4 + 2] = s[p * 4 + 2] * a; pre[p * 4 + 3] = s[p * 4 + 3];
  }
  const weights = t => {
    const t2 = t * t, t3 = t2 * t;
    return [(-t3 + 2 * t2 - t) / 2, (3 * t3 - 5 * t2 + 2) / 2, (-3 * t3 + 4 * t2 + t) / 2, (t3 - t2) / 2];
  };
  const taps = (len, srcLen) => Array.from({ length: len }, (_, i) => {
    const x = (i + 0.5) * srcLen / len - 0.5, x0 = Math.floor(x);
    return { at: [-1, 0, 1, 2].map(k => Math.min(srcLen - 1, Math.max(0, x0 + k))), w: weights(x - x0) };
  });
  const cols = taps(width, sw), rows = taps(height, sh);
  // first along the rows, then along the columns
  const mid = new Float32Array(width * sh * 4);
  for (let y = 0; y < sh; y++)
    for (let x = 0; x < width; x++) {
      const { at, w } = cols[x];
      for (let k = 0; k < 4; k++)
        mid[(y * width + x) * 4 + k] = w[0] * pre[(y * sw + at[0]) * 4 + k] + w[1] * pre[(y * sw + at[1]) * 4 + k] +
                                       w[2] * pre[(y * sw + at[2]) * 4 + k] + w[3] * pre[(y * sw + at[3]) * 4 + k];
    }
  const out = makeImage(width, height);
  for (let y = 0; y < height; y++) {
    const { at, w } = rows[y];
    for (let x = 0; x < width; x++) {
      const v = [0, 0, 0, 0];
      for (let k = 0; k < 4; k++)
        v[k] = w[0] * mid[(at[0] * width + x) * 4 + k] + w[1] * mid[(at[1] * width + x) * 4 + k] +
               w[2] * mid[(at[2] * width + x) * 4 + k] + w[3] * mid[(at[3] * width + x) * 4 + k];
      const a = Math.min(255, Math.max(0, v[3]));
      const o = (y * width + x) * 4;
      out.data[o + 3] = Math.round(a);
      if (a > 0) for (let k = 0; k < 3; k++) out.data[o + k] = clampByte(v[k] * 255 / a);
    }
  }
  return out;
}
