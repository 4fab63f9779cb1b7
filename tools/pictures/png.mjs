// Reading and writing PNG files as RGBA pictures, with the pngjs package from
// the node_modules folder the build installs (TOBRENNA_NODE_MODULES), or else
// one beside these tools, or else the default build folder's.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const beside = path.join(here, 'node_modules');
const defaultBuild = path.join(here, '..', '..', 'build', 'picture-packages', 'node_modules');
export const nodeModules = process.env.TOBRENNA_NODE_MODULES ||
                           (fs.existsSync(beside) || !fs.existsSync(defaultBuild) ? beside : defaultBuild);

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
