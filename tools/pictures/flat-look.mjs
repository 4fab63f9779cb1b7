// The flat look for raster art (photos and painted drawings) and drawings
// shaded with colour gradients, so they read as
// the same kind of picture as the set's flat vector art: the picture is
// smoothed without blurring its edges, its colours are brought down to a small
// palette, each patch of one colour gets a smooth, clean outline (specks and
// ragged edges go), and the result has crisp, anti-aliased edges at any
// enlargement, with nothing of the source's blur or grain left.

import { makeImage, enlarge } from './raster.mjs';

// sRGB (0-255) to CIE L*a*b*, where distances match what the eye sees.
function toLab(r, g, b) {
  const lin = v => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  const R = lin(r), G = lin(g), B = lin(b);
  const f = t => (t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116);
  const x = f((0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047);
  const y = f(0.2126 * R + 0.7152 * G + 0.0722 * B);
  const z = f((0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883);
  return [116 * y - 16, 500 * (x - y), 200 * (y - z)];
}

// Smooths the colours of the opaque pixels while keeping edges between unlike
// colours (a bilateral filter): each pixel takes the average of the pixels
// near it, weighted by how near they are in place and in colour.
function smoothKeepingEdges(img, { radius = 3, spread = 2, colourSpread = 24, passes = 2 } = {}) {
  const { width: w, height: h } = img;
  let src = img.data;
  const offX = [], offY = [], nearness = [];
  for (let dy = -radius; dy <= radius; dy++)
    for (let dx = -radius; dx <= radius; dx++) {
      offX.push(dx); offY.push(dy); nearness.push(Math.exp(-(dx * dx + dy * dy) / (2 * spread * spread)));
    }
  const taps = offX.length;
  // The colour weight by squared distance, looked up in steps of 16.
  const likeness = new Float64Array((3 * 255 * 255 >> 4) + 1);
  for (let k = 0; k < likeness.length; k++) likeness[k] = Math.exp(-(k << 4) / (2 * colourSpread * colourSpread));
  for (let pass = 0; pass < passes; pass++) {
    const out = new Uint8Array(src);
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        const i = (y * w + x) * 4;
        if (src[i + 3] < 128) continue;
        const r0 = src[i], g0 = src[i + 1], b0 = src[i + 2];
        let r = 0, g = 0, b = 0, t = 0;
        for (let k = 0; k < taps; k++) {
          const qx = x + offX[k], qy = y + offY[k];
          if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
          const j = (qy * w + qx) * 4;
          if (src[j + 3] < 128) continue;
          const dr = src[j] - r0, dg = src[j + 1] - g0, db = src[j + 2] - b0;
          const weight = nearness[k] * likeness[(dr * dr + dg * dg + db * db) >> 4];
          r += src[j] * weight; g += src[j + 1] * weight; b += src[j + 2] * weight; t += weight;
        }
        out[i] = Math.round(r / t); out[i + 1] = Math.round(g / t); out[i + 2] = Math.round(b / t);
      }
    src = out;
  }
  return { width: w, height: h, data: src };
}

// A small, repeatable source of random numbers, so the same picture always
// gets the same palette.
function randomFrom(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The colours that best stand for the opaque pixels: k-means in L*a*b*,
// started k-means++ style from a fixed seed with `count` colours, then given
// one more colour at a time (up to `most`) while a share of the pixels is
// still far from all of them: a small patch of a colour of its own (a yellow
// throat, a red wattle) keeps its colour. Each as { lab, rgb, count }, with
// count the number of sampled pixels nearest to it.
export function palette(img, count, most = count, { far = 16, share = 0.002 } = {}) {
  const { data: d } = img;
  const n = img.width * img.height;
  const opaque = [];
  for (let p = 0; p < n; p++) if (d[p * 4 + 3] >= 128) opaque.push(p);
  const step = Math.max(1, Math.floor(opaque.length / 30000));
  const samples = [];
  for (let k = 0; k < opaque.length; k += step) {
    const i = opaque[k] * 4;
    samples.push({ lab: toLab(d[i], d[i + 1], d[i + 2]), rgb: [d[i], d[i + 1], d[i + 2]] });
  }
  if (!samples.length) return [];
  const dist = (a, b) => (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 + (a[2] - b[2]) ** 2;
  const random = randomFrom(samples.length * 7919 + count);
  let centres = [samples[Math.floor(random() * samples.length)].lab];
  const nearest = samples.map(s => dist(s.lab, centres[0]));
  while (centres.length < Math.min(count, samples.length)) {
    const total = nearest.reduce((t, v) => t + v, 0);
    if (total <= 0) break;
    let pick = random() * total, k = 0;
    while (k < samples.length - 1 && (pick -= nearest[k]) > 0) k++;
    centres.push(samples[k].lab);
    samples.forEach((s, i) => { nearest[i] = Math.min(nearest[i], dist(s.lab, centres[centres.length - 1])); });
  }
  const owner = new Int32Array(samples.length), gap = new Float64Array(samples.length);
  let groups = [];
  const settle = () => {
    for (let round = 0; round < 12; round++) {
      samples.forEach((s, i) => {
        let best = 0, bestD = Infinity;
        centres.forEach((c, k) => { const v = dist(s.lab, c); if (v < bestD) { bestD = v; best = k; } });
        owner[i] = best;
        gap[i] = bestD;
      });
      groups = centres.map(() => ({ lab: [0, 0, 0], rgb: [0, 0, 0], count: 0 }));
      samples.forEach((s, i) => {
        const g = groups[owner[i]];
        for (let k = 0; k < 3; k++) { g.lab[k] += s.lab[k]; g.rgb[k] += s.rgb[k]; }
        g.count++;
      });
      groups = groups.filter(g => g.count);
      for (const g of groups) for (let k = 0; k < 3; k++) { g.lab[k] /= g.count; g.rgb[k] = Math.round(g.rgb[k] / g.count); }
      centres = groups.map(g => g.lab);
    }
  };
  settle();
  while (centres.length < most) {
    let worst = -1, farOff = 0;
    gap.forEach((v, i) => { if (v > far * far) { farOff++; if (worst < 0 || v > gap[worst]) worst = i; } });
    if (farOff < samples.length * share) break;
    centres.push(samples[worst].lab);
    settle();
  }
  return groups.map(g => ({ lab: g.lab, rgb: g.rgb, count: g.count }));
}

// Evens out fine texture (fur, feathers, an airbrush's grain) into areas of
// one colour while keeping the edges between them (a Kuwahara filter): each
// pixel takes the mean colour of whichever of the four squares of side
// radius + 1 meeting at it varies least in lightness, so a square reaching
// over an edge is never the one chosen. Only opaque pixels count.
function evenTexture(img, radius) {
  const { width: w, height: h, data: d } = img;
  const W = w + 1;
  // Sums over the opaque pixels above and left of each corner: count, r, g, b, lightness, its square.
  const sums = Array.from({ length: 6 }, () => new Float64Array(W * (h + 1)));
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4, c = (y + 1) * W + x + 1;
      const on = d[i + 3] >= 128 ? 1 : 0;
      const l = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
      const values = [on, on * d[i], on * d[i + 1], on * d[i + 2], on * l, on * l * l];
      for (let k = 0; k < 6; k++) sums[k][c] = values[k] + sums[k][c - 1] + sums[k][c - W] - sums[k][c - W - 1];
    }
  const box = (k, x0, y0, x1, y1) => sums[k][(y1 + 1) * W + x1 + 1] - sums[k][y0 * W + x1 + 1] - sums[k][(y1 + 1) * W + x0] + sums[k][y0 * W + x0];
  const out = new Uint8Array(d);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      if (d[i + 3] < 128) continue;
      let best = Infinity, bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
      for (const [sx, sy] of [[-1, -1], [1, -1], [-1, 1], [1, 1]]) {
        const x0 = Math.max(0, Math.min(x, x + sx * radius)), x1 = Math.min(w - 1, Math.max(x, x + sx * radius));
        const y0 = Math.max(0, Math.min(y, y + sy * radius)), y1 = Math.min(h - 1, Math.max(y, y + sy * radius));
        const n = box(0, x0, y0, x1, y1);
        const mean = box(4, x0, y0, x1, y1) / n;
        const spread = box(5, x0, y0, x1, y1) / n - mean * mean;
        if (spread < best) { best = spread; bx0 = x0; by0 = y0; bx1 = x1; by1 = y1; }
      }
      const n = box(0, bx0, by0, bx1, by1);
      for (let k = 0; k < 3; k++) out[i + k] = Math.round(box(k + 1, bx0, by0, bx1, by1) / n);
    }
  return { width: w, height: h, data: out };
}

// Merges the palette's shades of one colour: those that lie closer than
// `within` to one another, in L*a*b* with a difference in hue or colourfulness
// counting twice, so that light and shade merge but a grey never takes a tan.
// The nearest pair goes first, each pair into the colour of the one that has
// more pixels: the shades of one coat or one pale body become one or two
// tones, and a white body stays white. A colour of under 3 % of the pixels is
// a mark of its own (a pale ear, a stripe) and keeps its colour.
function mergeTones(colourSet, within) {
  const set = colourSet.map((c, k) => ({ lab: c.lab, rgb: c.rgb, count: c.count, members: [k] }));
  const gap = (a, b) => Math.hypot(a.lab[0] - b.lab[0], 2 * (a.lab[1] - b.lab[1]), 2 * (a.lab[2] - b.lab[2]));
  const least = 0.03 * colourSet.reduce((t, c) => t + c.count, 0);
  for (;;) {
    let pair = null, nearest = within;
    for (let a = 0; a < set.length; a++)
      for (let b = a + 1; b < set.length; b++)
        if (set[a].count >= least && set[b].count >= least && gap(set[a], set[b]) < nearest) { nearest = gap(set[a], set[b]); pair = [a, b]; }
    if (!pair) break;
    const [a, b] = pair.map(k => set[k]);
    const kept = a.count >= b.count ? a : b;
    set.splice(pair[1], 1);
    set[pair[0]] = { lab: kept.lab, rgb: kept.rgb, count: a.count + b.count, members: a.members.concat(b.members) };
  }
  // Which merged colour each of the palette's colours went into.
  const into = new Uint8Array(colourSet.length);
  set.forEach((c, k) => { for (const m of c.members) into[m] = k; });
  return { merged: set.map(({ lab, rgb, count }) => ({ lab, rgb, count })), into };
}

// Box blur of one channel, three passes each way (close to a Gaussian).
function blurChannel(values, w, h, radius) {
  let a = values, b = new Float32Array(w * h);
  const size = 2 * radius + 1;
  // One pass along `lines` lines of `len` values, `step` apart, the lines `next` apart.
  const pass = (src, dst, len, lines, step, next) => {
    for (let l = 0; l < lines; l++) {
      const base = l * next, last = base + (len - 1) * step;
      let sum = src[base] * (radius + 1);
      for (let i = 1; i <= radius; i++) sum += src[base + Math.min(i, len - 1) * step];
      for (let i = 0, at = base; i < len; i++, at += step) {
        dst[at] = sum / size;
        const ahead = base + (i + radius + 1) * step, behind = base + (i - radius) * step;
        sum += src[ahead > last ? last : ahead] - src[behind < base ? base : behind];
      }
    }
  };
  for (let k = 0; k < 3; k++) {
    pass(a, b, w, h, 1, w); [a, b] = [b, a];
    pass(a, b, h, w, w, 1); [a, b] = [b, a];
  }
  return a;
}

// Blurs the opaque pixels' colours over `radius` pixels, each weighed by how
// opaque it is, so the see-through ground never greys the rim: what is left
// is the picture's large areas of light and shade, without its fine detail.
function blurInside(img, radius) {
  const { width: w, height: h, data: d } = img;
  const n = w * h, weight = new Float32Array(n);
  for (let p = 0; p < n; p++) weight[p] = d[p * 4 + 3] >= 128 ? 1 : 0;
  const spread = blurChannel(weight, w, h, radius);
  const out = new Uint8Array(d);
  const channel = new Float32Array(n);
  for (let k = 0; k < 3; k++) {
    for (let p = 0; p < n; p++) channel[p] = d[p * 4 + k] * weight[p];
    const blurred = blurChannel(channel, w, h, radius);
    for (let p = 0; p < n; p++) if (weight[p]) out[p * 4 + k] = Math.round(blurred[p] / spread[p]);
  }
  return { width: w, height: h, data: out };
}

const labGap = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// Each pixel's nearest colour among the first `count` of the set, or `clear`
// where it is see-through.
function nearestColours(img, colourSet, count, clear) {
  const N = img.width * img.height, d = img.data;
  const label = new Uint8Array(N);
  // The nearest palette colour of each colour met, looked up by its top 6 bits a channel.
  const nearestOf = new Int16Array(1 << 18).fill(-1);
  for (let p = 0; p < N; p++) {
    const i = p * 4;
    if (d[i + 3] < 128) { label[p] = clear; continue; }
    const key = (d[i] >> 2) << 12 | (d[i + 1] >> 2) << 6 | d[i + 2] >> 2;
    if (nearestOf[key] < 0) {
      const lab = toLab(d[i] | 2, d[i + 1] | 2, d[i + 2] | 2);
      let best = 0, bestD = Infinity;
      for (let k = 0; k < count; k++) {
        const v = labGap(lab, colourSet[k].lab);
        if (v < bestD) { bestD = v; best = k; }
      }
      nearestOf[key] = best;
    }
    label[p] = nearestOf[key];
  }
  return label;
}

// Small light spots (a guineafowl's white dots), too small to outlast the
// patches' evening out: each pixel lighter by more than `above` (in L*) than
// the mean of the pixels around it, and the lightest among its neighbours,
// well inside the animal. Returns their places and their colour: the mean of
// the lightest quarter of them, as a soft photo dims the smaller ones.
function findSpots(img, above) {
  const { width: w, height: h, data: d } = img;
  const n = w * h, light = new Float32Array(n), weight = new Float32Array(n);
  for (let p = 0; p < n; p++)
    if (d[p * 4 + 3] >= 128) { weight[p] = 1; light[p] = toLab(d[p * 4], d[p * 4 + 1], d[p * 4 + 2])[0]; }
  const around = blurChannel(light.map((v, p) => v * weight[p]), w, h, 3), inside = blurChannel(weight, w, h, 3);
  const places = [], peaks = [];
  for (let y = 1; y < h - 1; y++)
    for (let x = 1; x < w - 1; x++) {
      const p = y * w + x;
      if (inside[p] < 0.95 || light[p] - around[p] / inside[p] <= above) continue;
      let peak = true;
      for (let dy = -1; dy <= 1 && peak; dy++)
        for (let dx = -1; dx <= 1; dx++) if ((dx || dy) && light[p + dy * w + dx] > light[p]) { peak = false; break; }
      if (!peak) continue;
      places.push([x, y]);
      peaks.push(p);
    }
  const lightest = peaks.sort((a, b) => light[b] - light[a]).slice(0, Math.max(1, Math.ceil(peaks.length / 4)));
  const colour = [0, 1, 2].map(k => Math.round(lightest.reduce((t, p) => t + d[p * 4 + k], 0) / lightest.length));
  return { places, colour };
}

// Draws each spot as a round, anti-aliased dot of `radius` pixels on the
// opaque part of the picture.
function drawSpots(img, { places, colour }, radius) {
  const { width: w, height: h, data: d } = img;
  const reach = Math.ceil(radius + 1);
  for (const [cx, cy] of places)
    for (let y = Math.max(0, cy - reach); y <= Math.min(h - 1, cy + reach); y++)
      for (let x = Math.max(0, cx - reach); x <= Math.min(w - 1, cx + reach); x++) {
        const i = (y * w + x) * 4;
        const cover = Math.min(1, Math.max(0, radius + 0.5 - Math.hypot(x - cx, y - cy)));
        if (!cover || d[i + 3] < 255) continue;
        for (let k = 0; k < 3; k++) d[i + k] = Math.round(d[i + k] * (1 - cover) + colour[k] * cover);
      }
}

// The flat look: `colours` colours to start from and `most` at most;
// `smoothing` how far (in tile pixels) the outline of a patch is evened out,
// so specks and ragged edges smaller than that go. For a coat whose fur, or
// a drawing whose airbrush, would break into blotches: `texture` evens out
// fine texture over that many pixels and `blur` softens the light and shade
// over that many more before the colours are chosen, so they follow the
// picture's large areas; `tones` merges colours closer than that (in L*a*b*)
// into one; `marks` gives the pixels whose own colour lies further than that
// from their area's colour (an eye, a nose, white spots, ink lines) the
// nearest colour of the picture's detail instead; `spots` draws the small
// spots lighter than that (in L*) than the pixels around them as round dots
// of their own colour. `done` is told how many colours were merged
// (tonesMerged), pixels kept as marks (marksKept) and spots drawn (spotsDrawn).
// Works at twice the size and comes back down, for anti-aliased edges.
// Returns the new picture, the same size.
export function flatLook(img, { colours = 8, most = 16, smoothing = 1, texture = 0, blur = 0, tones = 0, marks = 0, spots = 0 } = {}, done = {}) {
  const { width: w, height: h } = img;
  const detail = smoothKeepingEdges(img);
  let areas = detail;
  if (texture) areas = smoothKeepingEdges(evenTexture(evenTexture(img, texture), texture));
  if (blur) areas = blurInside(areas, blur);
  let colourSet = palette(areas, colours, most);
  if (!colourSet.length) return img;
  // The areas' pixels are matched to the palette as it was chosen and then
  // take the tone their colour was merged into (a shade nearer to another
  // merged colour than to its own still goes with its own).
  const chosen = colourSet;
  let into = chosen.map((_, k) => k);
  if (tones) {
    ({ merged: colourSet, into } = mergeTones(chosen, tones));
    done.tonesMerged = chosen.length - colourSet.length;
  }
  const areaColours = colourSet.length;
  // Small marks of a colour far from every colour of the areas (an eye, a
  // nose, white spots) get colours of their own, from the picture's detail.
  if (marks) colourSet = colourSet.concat(palette(detail, colours, most).filter(c => colourSet.every(k => labGap(c.lab, k.lab) > marks / 2)));
  const W = w * 2, H = h * 2, N = W * H;
  // Each pixel's nearest palette colour; the see-through part is one more patch.
  const clear = colourSet.length;
  const label = nearestColours(enlarge(areas, W, H), chosen, chosen.length, 255).map(k => (k === 255 ? clear : into[k]));
  if (marks) {
    const own = nearestColours(enlarge(detail, W, H), colourSet, clear, clear);
    const big = enlarge(detail, W, H).data;
    for (let p = 0; p < N; p++) {
      if (label[p] === clear || own[p] === label[p]) continue;
      const lab = toLab(big[p * 4], big[p * 4 + 1], big[p * 4 + 2]);
      if (labGap(lab, colourSet[label[p]].lab) > marks) { label[p] = own[p]; done.marksKept = (done.marksKept || 0) + 1; }
    }
  }
  // Every pixel goes to the patch that holds most of its neighbourhood: outlines even out.
  const radius = Math.max(1, Math.round(smoothing));
  const vote = new Float32Array(N).fill(-1), winner = new Uint8Array(N);
  const reach = 3 * radius + 1;   // how far the three box passes spread a patch
  for (let k = 0; k <= clear; k++) {
    // Each patch is weighed only within its own box, widened by the blur's reach.
    let x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (let p = 0; p < N; p++)
      if (label[p] === k) {
        const x = p % W, y = (p - x) / W;
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
      }
    if (x1 < 0) continue;
    x0 = Math.max(0, x0 - reach); y0 = Math.max(0, y0 - reach);
    x1 = Math.min(W - 1, x1 + reach); y1 = Math.min(H - 1, y1 + reach);
    const bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const mask = new Float32Array(bw * bh);
    for (let y = 0; y < bh; y++)
      for (let x = 0; x < bw; x++) if (label[(y + y0) * W + x + x0] === k) mask[y * bw + x] = 1;
    const share = blurChannel(mask, bw, bh, radius);
    for (let y = 0; y < bh; y++)
      for (let x = 0; x < bw; x++) {
        const p = (y + y0) * W + x + x0;
        if (share[y * bw + x] > vote[p]) { vote[p] = share[y * bw + x]; winner[p] = k; }
      }
  }
  // Back to the tile's size, four big pixels to one.
  const out = makeImage(w, h);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
        const k = winner[(y * 2 + dy) * W + x * 2 + dx];
        if (k === clear) continue;
        const c = colourSet[k].rgb;
        r += c[0]; g += c[1]; b += c[2]; a++;
      }
      const o = (y * w + x) * 4;
      if (!a) continue;
      out.data[o] = Math.round(r / a); out.data[o + 1] = Math.round(g / a); out.data[o + 2] = Math.round(b / a);
      out.data[o + 3] = Math.round(a * 255 / 4);
    }
  if (spots) {
    const found = findSpots(img, spots);
    drawSpots(out, found, 1.3);
    done.spotsDrawn = found.places.length;
  }
  return out;
}
