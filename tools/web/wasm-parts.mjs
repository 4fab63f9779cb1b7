// What the browser version's module is made of: the bytes of its code by the part of
// the program each function belongs to (the game, the C++ library, SDL and its image,
// font and sound libraries, the C library), and of its data and other sections. The
// function names come from the symbol map the build writes beside the module
// (tobrenna.js.symbols: "INDEX:NAME" a line).
//
//   node tools/web/wasm-parts.mjs MODULE.wasm [SYMBOLS]
import fs from 'node:fs';

const PARTS = [
  ['JSON reader (nlohmann)', /nlohmann/],
  ['the game (tob::, rt::)', /^(tob|rt)::|^(\w+\** )?(tob|rt)::|^tobrenna_|^main$/],
  ['C++ library (std::)', /^(\w+\** )?std::|^(\w+ )?(__cxa|__cxx|_Unwind|__gxx|operator new|operator delete)|^_Z/],
  ['SDL2', /^(SDL_|_?SDL|Emscripten_|EMSCRIPTENAUDIO|emscripten_gl)/],
  ['SDL2_image, libwebp', /^(IMG_|WebP|VP8|Vp8|SharpYuv|stbi|png_|lodepng)/i],
  ['SDL2_ttf, freetype', /^(TTF_|FT_|ft_|af_|tt_|cff_|ps_|t1_|pfr_|psh_|sfnt_|FTC_|TT_|T1_|CFF_|PS_|gray_|Load_|Render_)/],
  ['SDL2_mixer, stb_vorbis', /^(Mix_|MIX_|music_|stb_vorbis|_?vorbis|OGG_|WAV_)/],
  ['C library, memory, other', /^/],
];

// Reads an unsigned LEB128 number at p: [value, next].
function leb(b, p) {
  let v = 0, shift = 0, byte;
  do {
    byte = b[p++];
    v += (byte & 0x7f) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return [v, p];
}

export function wasmParts(wasmPath, symbolsPath = wasmPath.replace(/\.wasm$/, '.js.symbols')) {
  const b = fs.readFileSync(wasmPath);
  const names = new Map();
  if (fs.existsSync(symbolsPath)) {
    for (const line of fs.readFileSync(symbolsPath, 'utf8').split('\n')) {
      const at = line.indexOf(':');
      // The map writes some characters as \XX (hex): "\20" a space, "\28" a parenthesis.
      if (at > 0) names.set(Number(line.slice(0, at)),
                            line.slice(at + 1).replace(/\\([0-9a-f]{2})/g, (m, h) => String.fromCharCode(parseInt(h, 16))));
    }
  }
  const sizes = new Map(PARTS.map(([n]) => [n, 0]));
  const sections = {};
  let importedFunctions = 0;
  for (let p = 8; p < b.length;) {
    const id = b[p];
    let size;
    [size, p] = leb(b, p + 1);
    const end = p + size;
    let label = ['custom', 'type', 'import', 'function', 'table', 'memory', 'global', 'export', 'start', 'element',
                 'code', 'data', 'data count'][id] || `section ${id}`;
    if (id === 0) {
      const [n, q] = leb(b, p);
      label = `custom "${b.subarray(q, q + n).toString('utf8')}"`;
    }
    if (id === 2) {  // imports: the functions among them come first in the index space
      let [count, q] = leb(b, p);
      for (let i = 0; i < count; ++i) {
        let n;
        [n, q] = leb(b, q); q += n;  // module
        [n, q] = leb(b, q); q += n;  // field
        const kind = b[q++];
        if (kind === 0) { importedFunctions++; [, q] = leb(b, q); }
        else if (kind === 1) { q++; const [flags, r] = leb(b, q); [, q] = leb(b, r); if (flags & 1) [, q] = leb(b, q); }
        else if (kind === 2) { const [flags, r] = leb(b, q); [, q] = leb(b, r); if (flags & 1) [, q] = leb(b, q); }
        else if (kind === 3) q += 2;
      }
    }
    if (id === 10) {
      let [count, q] = leb(b, p);
      for (let i = 0; i < count; ++i) {
        const start = q;
        let body;
        [body, q] = leb(b, q);
        q += body;
        const name = names.get(importedFunctions + i) || '';
        const part = (PARTS.find(([, re]) => re.test(name)) || PARTS[PARTS.length - 1])[0];
        sizes.set(part, sizes.get(part) + (q - start));
      }
    }
    sections[label] = (sections[label] || 0) + (end - p) + 1;
    p = end;
  }
  return {total: b.length, code: sizes, sections, named: names.size > 0};
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [wasm, symbols] = process.argv.slice(2);
  if (!wasm) {
    console.error('usage: node tools/web/wasm-parts.mjs MODULE.wasm [SYMBOLS]');
    process.exit(2);
  }
  const r = wasmParts(wasm, symbols);
  console.log(`${wasm}: ${(r.total / 1024).toFixed(0)} KiB`);
  for (const [part, n] of r.code) console.log(`  code, ${part.padEnd(28)} ${(n / 1024).toFixed(0).padStart(6)} KiB`);
  for (const [s, n] of Object.entries(r.sections))
    if (s !== 'code') console.log(`  ${s.padEnd(34)} ${(n / 1024).toFixed(0).padStart(6)} KiB`);
}
