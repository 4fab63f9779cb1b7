// Drawings shaded with colour gradients made flat where they are drawn: every
// gradient paints one solid colour, so the drawing keeps its own crisp shapes
// and reads as the same kind of picture as the set's flat drawings, with no
// colour bands or patches that flattening the rendered pixels would leave.

import { palette } from './flat-look.mjs';

const GRADIENT = /<(linearGradient|radialGradient)\b([^>]*?)(\/>|>([\s\S]*?)<\/\1\s*>)/g;
const STOP = /<stop\b([^>]*?)\/?>/g;

// The value of an attribute, or of the same property in the element's style (which wins).
function property(attrs, name) {
  const style = /(?:^|\s)style\s*=\s*(?:"([^"]*)"|'([^']*)')/.exec(attrs);
  if (style) {
    const m = new RegExp(`(?:^|;)\\s*${name}\\s*:\\s*([^;]+)`).exec(style[1] ?? style[2]);
    if (m) return m[1].trim();
  }
  const m = new RegExp(`(?:^|\\s)${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(attrs);
  return m ? (m[1] ?? m[2]).trim() : undefined;
}

const NAMED = { black: [0, 0, 0], white: [255, 255, 255], red: [255, 0, 0], lime: [0, 255, 0], green: [0, 128, 0],
                blue: [0, 0, 255], yellow: [255, 255, 0], gray: [128, 128, 128], grey: [128, 128, 128],
                silver: [192, 192, 192], orange: [255, 165, 0], brown: [165, 42, 42] };

// A stop's colour as [r, g, b] and how much of it shows (0 for none).
function stopColour(text = 'black', where) {
  const t = text.toLowerCase();
  if (t === 'none' || t === 'transparent') return { rgb: [0, 0, 0], show: 0 };
  let m = /^#([0-9a-f]{6})$/.exec(t);
  if (m) return { rgb: [0, 2, 4].map(k => parseInt(m[1].slice(k, k + 2), 16)), show: 1 };
  m = /^#([0-9a-f]{3})$/.exec(t);
  if (m) return { rgb: [...m[1]].map(c => parseInt(c + c, 16)), show: 1 };
  m = /^rgb\(\s*([\d.]+)(%?)\s*,\s*([\d.]+)(%?)\s*,\s*([\d.]+)(%?)\s*\)$/.exec(t);
  if (m) return { rgb: [1, 3, 5].map(k => Math.min(255, Number(m[k]) * (m[k + 1] ? 2.55 : 1))), show: 1 };
  if (NAMED[t]) return { rgb: NAMED[t], show: 1 };
  throw new Error(`${where} has the stop colour "${text}", which cannot be painted flat (write it as #rrggbb)`);
}

function number(text, fallback) {
  if (text === undefined) return fallback;
  const v = parseFloat(text) / (text.trim().endsWith('%') ? 100 : 1);
  return Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : fallback;
}

// The drawing's gradients by id: { kind, attrs, href, stops: [{ at, rgb, alpha }] }.
export function gradients(svg, where = 'the drawing') {
  const found = new Map();
  for (const m of svg.matchAll(GRADIENT)) {
    const attrs = m[2], id = property(attrs, 'id');
    if (!id) continue;
    let last = 0;
    const stops = [...(m[4] || '').matchAll(STOP)].map(s => {
      const colour = stopColour(property(s[1], 'stop-color'), `${where}: gradient "${id}"`);
      last = Math.max(last, number(property(s[1], 'offset'), 0));   // offsets never go back
      return { at: last, rgb: colour.rgb, alpha: colour.show * number(property(s[1], 'stop-opacity'), 1) };
    });
    const href = /(?:^|\s)(?:xlink:)?href\s*=\s*["']#([^"']+)["']/.exec(attrs);
    found.set(id, { kind: m[1], href: href?.[1], stops });
  }
  return found;
}

// The stops a gradient paints with: its own, or those of the gradient it names (xlink:href), in a chain.
function stopsOf(all, id) {
  const seen = new Set();
  for (let g = all.get(id); g && !seen.has(g); g = all.get(g.href)) {
    seen.add(g);
    if (g.stops.length) return g.stops;
  }
  return [];
}

// The average colour and opacity of a gradient from its first stop to its
// last, each colour counted by how much of it shows. As { rgb, alpha }.
export function solidColour(stops) {
  if (!stops.length) return { rgb: [0, 0, 0], alpha: 0 };
  if (stops.length === 1 || stops[stops.length - 1].at <= stops[0].at) return { rgb: stops[0].rgb, alpha: stops[0].alpha };
  // Over each stretch between two stops colour and opacity change linearly; this sums their product exactly.
  let shown = 0;
  const sum = [0, 0, 0];
  for (let k = 0; k + 1 < stops.length; k++) {
    const a = stops[k], b = stops[k + 1], len = b.at - a.at;
    if (len <= 0) continue;
    shown += len * (a.alpha + b.alpha) / 2;
    for (let c = 0; c < 3; c++)
      sum[c] += len * (a.alpha * a.rgb[c] / 3 + a.alpha * b.rgb[c] / 6 + b.alpha * a.rgb[c] / 6 + b.alpha * b.rgb[c] / 3);
  }
  const span = stops[stops.length - 1].at - stops[0].at;
  if (shown <= 0) return { rgb: stops[0].rgb, alpha: 0 };
  return { rgb: sum.map(v => Math.round(v / shown)), alpha: shown / span };
}

// A soft light or shadow laid over the drawing: one colour throughout, fading
// to nothing. Flat art has none, so it is left out unless kept (as a crisp
// see-through tone, for a drawing whose form such shading draws).
export function fadingSheen(stops) {
  if (stops.length < 2) return false;
  const first = stops[0].rgb;
  return stops.every(s => s.rgb.every((v, c) => Math.abs(v - first[c]) <= 32)) &&
         Math.min(...stops.map(s => s.alpha)) <= 0.05;
}

// The gradients the drawing paints with (in a fill or a line), by id.
export function usedGradients(svg, where) {
  const all = gradients(svg, where);
  return [...new Set([...svg.matchAll(/url\(\s*['"]?#([^)'"\s]+)/g)].map(m => m[1]))].filter(id => all.has(id));
}

// The drawing showing only what is painted with one gradient, everything else
// hidden (a shape's outline too, when the gradient fills it), to see which
// colour the gradient mostly gives its shapes.
export function onlyPaintedWith(svg, id) {
  const esc = id.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const paint = `url\\(\\s*['"]?#${esc}['"]?\\s*\\)`;
  const user = new RegExp(`<(\\w[\\w:-]*)\\b([^>]*${paint}[^>]*?)(\\/?)>`, 'g');
  const fills = new RegExp(`fill\\s*(?:=\\s*["']|:\\s*)${paint}`), lines = new RegExp(`stroke\\s*(?:=\\s*["']|:\\s*)${paint}`);
  const hidden = svg.replace(/<svg\b([^>]*)>/, (_, attrs) => `<svg visibility="hidden"${attrs.replace(/\svisibility\s*=\s*(["'])[^"']*\1/, '')}>`);
  return hidden.replace(user, (_, tag, attrs, end) => {
    const other = fills.test(attrs) && !lines.test(attrs) ? 'stroke:none' : lines.test(attrs) && !fills.test(attrs) ? 'fill:none' : '';
    const style = /(\sstyle\s*=\s*)(["'])([\s\S]*?)\2/;
    const shown = 'visibility:visible' + (other ? ';' + other : '');
    attrs = style.test(attrs) ? attrs.replace(style, (m, lead, q, body) => `${lead}${q}${body};${shown}${q}`) : `${attrs} style="${shown}"`;
    return `<${tag}${attrs}${end}>`;
  });
}

// The colour most of a picture's painted pixels are near (what the eye takes a
// shaded shape's colour to be, not its highlight or its shadow): the largest
// of three groups of like colours. Undefined when nothing is painted.
export function mainColour(img) {
  const groups = palette(img, 3);
  if (!groups.length) return undefined;
  return groups.reduce((a, b) => (b.count > a.count ? b : a)).rgb;
}

// Leaves out the shapes painted so faintly they only shade (many see-through
// copies of an outline stacked into a soft rim or shadow), which in flat art
// would be a smudge. Returns { svg, count } with the number left out.
export function dropFaintShapes(svg) {
  let count = 0;
  const shape = /<(path|ellipse|circle|rect|polygon)\b([^>]*?)\/>/g;
  const out = svg.replace(shape, (whole, tag, attrs) => {
    const level = name => { const v = property(attrs, name); return v === undefined ? 1 : Number(v); };
    const faint = Math.min(level('fill-opacity'), level('opacity')) < 0.1;
    const stroke = property(attrs, 'stroke');
    const lined = stroke && stroke !== 'none' && Math.min(level('stroke-opacity'), level('opacity')) >= 0.1;
    if (!faint || lined || property(attrs, 'fill') === 'none') return whole;
    count++;
    return '';
  });
  return { svg: out, count };
}

const hex = rgb => '#' + rgb.map(v => v.toString(16).padStart(2, '0')).join('');

// A fading sheen as a crisp tone: one strength (three quarters of its
// strongest) where it shows at least half its strongest, nothing elsewhere, so
// it keeps its place and shape but gets a hard edge, without its faint tail
// spilling past the drawing. The stops as SVG text.
export function crispSheen(stops) {
  const top = Math.max(...stops.map(s => s.alpha)), half = top / 2, rgb = stops[0].rgb;
  // Where the strength crosses half, and whether it is above half between those points.
  const cuts = [0];
  for (let k = 0; k + 1 < stops.length; k++) {
    const a = stops[k], b = stops[k + 1];
    if ((a.alpha - half) * (b.alpha - half) < 0) cuts.push(a.at + (b.at - a.at) * (half - a.alpha) / (b.alpha - a.alpha));
  }
  cuts.push(1);
  const strength = t => {
    if (t <= stops[0].at) return stops[0].alpha;
    for (let k = 0; k + 1 < stops.length; k++)
      if (t <= stops[k + 1].at) {
        const a = stops[k], b = stops[k + 1];
        return b.at > a.at ? a.alpha + (b.alpha - a.alpha) * (t - a.at) / (b.at - a.at) : b.alpha;
      }
    return stops[stops.length - 1].alpha;
  };
  let out = '';
  for (let k = 0; k + 1 < cuts.length; k++) {
    const alpha = strength((cuts[k] + cuts[k + 1]) / 2) >= half ? +(top * 0.75).toFixed(3) : 0;
    for (const at of [cuts[k], cuts[k + 1]])
      out += `<stop offset="${+at.toFixed(4)}" stop-color="${hex(rgb)}" stop-opacity="${alpha}"/>`;
  }
  return out;
}

// The drawing with each gradient replaced by one of a single stop, which paints
// one solid colour wherever the gradient was used: the colour found for it in
// `seen` (id to [r, g, b], what it mostly paints), else its stops' average, at
// its stops' average opacity; a fading sheen paints nothing, or with `sheens`
// a crisp tone where it was strong; a gradient named in `fixed` (id to
// [r, g, b]) paints that colour, opaque. Returns { svg, count, sheens } with the numbers of gradients
// made flat and of sheens among them; `where` names the drawing in the message
// about a colour it cannot read.
export function flattenGradients(svg, where, seen = new Map(), { sheens: keep = false, fixed = new Map() } = {}) {
  const all = gradients(svg, where);
  let count = 0, sheens = 0;
  const out = svg.replace(GRADIENT, (whole, kind, attrs) => {
    const id = property(attrs, 'id');
    if (!id) return whole;
    const stops = stopsOf(all, id);
    const solid = solidColour(stops), sheen = fadingSheen(stops);
    count++;
    if (sheen) sheens++;
    if (fixed.has(id)) return `<${kind} id="${id.replace(/"/g, '&quot;')}"><stop offset="0" stop-color="${hex(fixed.get(id))}"/></${kind}>`;
    // A kept sheen keeps the gradient's own geometry (its attributes, and those it borrows).
    if (sheen && keep) return `<${kind}${attrs}>${crispSheen(stops)}</${kind}>`;
    const rgb = seen.get(id) || solid.rgb, alpha = sheen ? 0 : solid.alpha;
    return `<${kind} id="${id.replace(/"/g, '&quot;')}"><stop offset="0" stop-color="${hex(rgb)}" stop-opacity="${+alpha.toFixed(3)}"/></${kind}>`;
  });
  return { svg: out, count, sheens };
}
