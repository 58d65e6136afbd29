#!/usr/bin/env bash
# Builds the show for a web browser into build-web/: index.html, aubade.js,
# aubade.wasm and bindat.imc. `./web.sh serve` then serves that directory on
# http://127.0.0.1:8080/ (this machine only).
#
# The toolchain is Debian's emscripten. libopenmpt is compiled to WebAssembly
# from Debian's own source package of the version linked natively, fetched
# through a private apt source list so the system's apt set-up is untouched.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
out=$root/build-web

if [ "${1:-}" = serve ]; then
  [ -f "$out/index.html" ] || { echo "web.sh: nothing built yet; run ./web.sh first"; exit 1; }
  echo "Serving $out on http://127.0.0.1:8080/ (Ctrl+C to stop)"
  exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$out"
fi
[ $# -eq 0 ] || { echo "usage: ./web.sh [serve]"; exit 2; }

tools/install-deps.sh emscripten dpkg-dev python3 g++ cmake make pkg-config libsdl2-dev libopenmpt-dev \
  libncurses-dev libpng-dev libfreetype-dev fonts-dejavu-core
# emscripten's node tools find Debian's acorn only there when node is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$out"

# --- libopenmpt, the version we link natively -------------------------------
version=$(dpkg-query -W -f='${Version}' libopenmpt-dev)
upstream=${version%-*}
src=$out/libopenmpt/libopenmpt-$upstream
lib=$src/.libs/libopenmpt.a
if [ ! -f "$lib" ]; then
  apt=$out/apt
  rm -rf "$apt" "$out/libopenmpt"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$out/libopenmpt"
  # The mirror the system already uses, with a deb-src line of our own.
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null \
    | grep -oE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' | grep -oE 'https?://[^ ]+' | head -1 || true)
  mirror=${mirror:-http://deb.debian.org/debian}
  echo "deb-src ${mirror%/} bookworm main" > "$apt/sources.list"
  aptopts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
           -o Dir::State::Lists="$apt/lists" -o Dir::Cache::Archives="$apt/archives"
           -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" -o APT::Sandbox::User=root)
  echo "Fetching Debian's source of libopenmpt $version"
  apt-get "${aptopts[@]}" update >"$apt/update.log" 2>&1 || { cat "$apt/update.log"; exit 1; }
  (cd "$out/libopenmpt" && apt-get "${aptopts[@]}" source "libopenmpt=$version" >"$apt/source.log" 2>&1) \
    || { cat "$apt/source.log"; exit 1; }
  [ -d "$src" ] || { echo "web.sh: the source did not unpack into $src"; exit 1; }
  echo "Compiling libopenmpt to WebAssembly (this takes a while; log in $out/libopenmpt/build.log)"
  # Debian's source is upstream's autotools release: its configure with
  # emscripten's wrappers, the static library alone and no optional codecs
  # (the show's modules are plain XM). Exceptions are caught, as the player
  # relies on a throw for a module that does not load.
  flags="-O2 -sDISABLE_EXCEPTION_CATCHING=0"
  (cd "$src" && emconfigure ./configure --host=wasm32-unknown-none --disable-shared --enable-static \
     --disable-openmpt123 --disable-examples --disable-tests --without-zlib --without-mpg123 --without-ogg \
     --without-vorbis --without-vorbisfile --without-portaudio --without-portaudiocpp --without-sndfile \
     --without-flac CFLAGS="$flags" CXXFLAGS="$flags" && emmake make -j2) >"$out/libopenmpt/build.log" 2>&1 \
     || { tail -30 "$out/libopenmpt/build.log"; exit 1; }
fi

# --- the archive, made by the native build's tools --------------------------
# AUBADE_NATIVE_BUILD names a native build directory to reuse (test.sh's).
native=${AUBADE_NATIVE_BUILD:-$out/native}
[ -f "$native/CMakeCache.txt" ] || cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DAUBADE_TESTS=OFF >/dev/null
cmake --build "$native" -j2 --target bindat
cp "$native/bindat.imc" "$out/bindat.imc"

# --- the show ------------------------------------------------------------------
emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DAUBADE_TESTS=OFF -DAUBADE_WEB_OPENMPT="$src" >/dev/null
cmake --build "$out/wasm" -j2 --target aubade
cp "$out/wasm/aubade.js" "$out/wasm/aubade.wasm" web/index.html web/page.js "$out/"
echo "Built $out: ./web.sh serve, then open http://127.0.0.1:8080/"
