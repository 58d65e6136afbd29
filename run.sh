#!/usr/bin/env bash
# Installs what is missing, builds Release into build/ and plays the demo.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh g++ cmake make pkg-config libsdl2-dev libopenmpt-dev libncurses-dev \
  libpng-dev libfreetype-dev fonts-dejavu-core
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DAUBADE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${AUBADE_VIDEO:-}" ]; then
  # Nobody to show it to: render it to files instead.
  out="$PWD/recording"
  mkdir -p "$out"
  echo "No display found: recording the show into $out (this takes a while)."
  ./aubade-record --wav "$out/aubade.wav" --contact-sheet "$out/contact-sheet.png" --every 10 \
    --trace "$out/trace.txt" "$@"
  echo "Done: $out/contact-sheet.png, $out/aubade.wav, $out/trace.txt"
  exit 0
fi
exec ./aubade "$@"
