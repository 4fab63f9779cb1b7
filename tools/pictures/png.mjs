// Reading and writing PNG files as RGBA pictures, with the pngjs package from
// the node_modules folder the build installs (TOBRENNA_NODE_MODULES), or else
// the one beside these tools.
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const nodeModules = process.env.TOBRENNA_NODE_MODULES || path.join(here, 'node_modules');

let PNG;
function pngjs() {
  if (!PNG) {
    try {
      PNG = createRequire(path.join(nodeModules, 'noop.js'))('pngjs').PNG;
    } catch {
      throw new Error(`the npm package pngjs is not installed in ${nodeModules} (npm ci installs it)`);
    }
  }
  return PNG;
}

export function readPng(buffer) {
  const png = pngjs().sync.read(buffer);
  return { width: png.width, height: png.height, data: new Uint8Array(png.data.buffer, png.data.byteOffset, png.data.length) };
}

export function writePng(img) {
  const Png = pngjs();
  const png = new Png({ width: img.width, height: img.height });
  png.data = Buffer.from(img.data.buffer, img.data.byteOffset, img.data.length);
  return Png.sync.write(png, { colorType: 6 });
}
