#!/usr/bin/env bash
# Builds the libraries the browser version links, for WebAssembly, from Debian's own
# source packages: SDL2, freetype, SDL2_ttf, libwebp, SDL2_image and SDL2_mixer.
#
#   bash scripts/web-deps.sh BUILD_DIR
#
# Everything lands in BUILD_DIR/deps (sources, builds, and the installed prefix). The
# sources are fetched with `apt-get source` through a private apt state and source list in
# BUILD_DIR/deps/apt: the system's apt configuration is never changed. Each library is
# built once; running the script again does nothing unless a library is missing.
# JOBS sets the parallel jobs of each build (default 3).
set -euo pipefail

build_dir=${1:?usage: web-deps.sh BUILD_DIR}
mkdir -p "$build_dir"
deps=$(cd "$build_dir" && pwd)/deps
prefix=$deps/prefix
jobs=${JOBS:-3}
mkdir -p "$deps/src" "$deps/build" "$prefix/include" "$prefix/lib"

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# --- Debian source packages, through a private apt folder -----------------------------
apt_dir=$deps/apt
apt_opts=(
  -o "Dir::State=$apt_dir/state" -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "APT::Sandbox::User=root"
)

# The system's binary package sources, as source package sources.
write_source_list() {
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
  done
  rm -f "$apt_dir"/sources.list.d/*.sources
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
}

fetched_lists=no
fetch_source() {  # fetch_source SOURCE_PACKAGE: unpacks into deps/src/SOURCE_PACKAGE-VERSION
  local package=$1
  if compgen -G "$deps/src/$package-[0-9]*/" >/dev/null; then return; fi
  if [ "$fetched_lists" = no ]; then
    write_source_list
    echo "web-deps: reading Debian's source package lists"
    apt-get "${apt_opts[@]}" -q update >"$apt_dir/update.log" 2>&1 || {
      cat "$apt_dir/update.log" >&2
      echo "web-deps: apt-get update failed" >&2
      exit 1
    }
    fetched_lists=yes
  fi
  echo "web-deps: fetching the source of $package"
  (cd "$deps/src" && apt-get "${apt_opts[@]}" -q source "$package" >"$apt_dir/source-$package.log" 2>&1) || {
    cat "$apt_dir/source-$package.log" >&2
    echo "web-deps: apt-get source $package failed" >&2
    exit 1
  }
}

source_dir() { compgen -G "$deps/src/$1-[0-9]*/" | head -1 | sed 's:/$::'; }

# --- CMake builds with emscripten -----------------------------------------------------
cmake_common=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-O2 -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)

build_library() {  # build_library NAME MARKER_FILE SOURCE_PACKAGE [cmake options...]
  local name=$1 marker=$2 package=$3
  shift 3
  if [ -e "$prefix/$marker" ]; then return; fi
  fetch_source "$package"
  local src
  src=$(source_dir "$package")
  echo "web-deps: building $name from $(basename "$src")"
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" "${cmake_common[@]}" "$@" >"$deps/build/$name.log" 2>&1 &&
    cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/build/$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 || {
    tail -40 "$deps/build/$name.log" >&2
    echo "web-deps: building $name failed (log: $deps/build/$name.log)" >&2
    exit 1
  }
}

build_library SDL2 lib/libSDL2.a libsdl2 \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF

build_library freetype lib/libfreetype.a freetype \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

build_library SDL2_ttf lib/libSDL2_ttf.a libsdl2-ttf \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"

build_library libwebp lib/libwebp.a libwebp \
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
  -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF -DWEBP_ENABLE_SIMD=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF

build_library SDL2_image lib/libSDL2_image.a libsdl2-image \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_WEBP_SHARED=OFF \
  -Dwebp_INCLUDE_PATH="$prefix/include" -Dwebp_LIBRARY="$prefix/lib/libwebp.a"

build_library SDL2_mixer lib/libSDL2_mixer.a libsdl2-mixer \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVPACK=OFF

# Header-only helpers the game compiles against, copied from the system's packages.
if [ ! -d "$prefix/include/nlohmann" ]; then cp -r /usr/include/nlohmann "$prefix/include/"; fi
if [ ! -f "$prefix/include/stb/stb_vorbis.h" ]; then
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/stb_vorbis.h "$prefix/include/stb/"
fi

echo "web-deps: ready in $prefix"
