#!/usr/bin/env bash
# Builds the browser version into build-web/site and serves it on this machine,
# printing the address to open from a phone on the same network.
#
#   bash scripts/web.sh               build, then serve (PORT, default 8080)
#   bash scripts/web.sh --build-only  build and stop
#
# Steps: the Debian packages (scripts/setup.sh), the native build's content (pictures,
# sounds, fonts) in build/, the WebAssembly libraries from Debian's sources (cached in
# build-web/deps), the web content (WebP, Ogg Vorbis, fonts cut to what the game uses),
# the game for WebAssembly in build-web/game, and the site.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_only=no
case "${1:-}" in
  --build-only) build_only=yes ;;
  "") ;;
  *) echo "usage: bash scripts/web.sh [--build-only]" >&2; exit 2 ;;
esac

[ "${TOBRENNA_SETUP_DONE:-}" = 1 ] || bash scripts/setup.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-3}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

echo "web: the game's content (native build in build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tobrenna pictures sounds fonts web-screenshots

echo "web: the WebAssembly libraries"
JOBS=$jobs bash scripts/web-deps.sh build-web

echo "web: the web content"
JOBS=$jobs bash tools/web/pack-content.sh content build/content build-web/content

echo "web: the game for WebAssembly"
emcmake cmake -S . -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOBRENNA_WEB_PREFIX="$root/build-web/deps/prefix" -DTOBRENNA_WEB_CONTENT="$root/build-web/content" >/dev/null
cmake --build build-web/game

echo "web: the browser tests' packages (npm, in build-web/test-packages)"
packages=build-web/test-packages
mkdir -p "$packages"
if ! cmp -s tests/web/package-lock.json "$packages/package-lock.json" || [ ! -d "$packages/node_modules" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$packages/"
  (cd "$packages" && npm ci --no-audit --no-fund --loglevel=error)
fi

echo "web: the site"
bash tools/web/make-site.sh build-web/game build-web/site build/packaging/web-screenshots
echo "web: built in build-web/site ($(du -sh build-web/site | cut -f1))"

if [ "$build_only" = yes ]; then exit 0; fi
port=${PORT:-8080}
echo "web: serving build-web/site on port $port (Ctrl-C stops)"
echo "  on this machine:  http://localhost:$port/"
for ip in $(hostname -I 2>/dev/null); do
  case "$ip" in *:*) continue ;; esac
  echo "  from a phone on the same network:  http://$ip:$port/"
done
# Each file precompressed (NAME.br, NAME.gz) where the browser takes it, the versioned
# ones kept by the browser for good.
exec python3 tools/web/serve.py build-web/site --port "$port" --bind 0.0.0.0
