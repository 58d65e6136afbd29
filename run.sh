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
  # Nobody to show it to: render the whole show to a video instead, with a
  # key once the credits have scrolled by.
  ../tools/install-deps.sh ffmpeg
  out="$PWD/recording"
  mkdir -p "$out"
  echo "No display found: recording the show into $out."
  start=$SECONDS
  ./aubade-record --key-after-credits --video "$out/aubade.mp4" --wav "$out/aubade.wav" \
    --contact-sheet "$out/contact-sheet.png" --every 10 >/dev/null
  took=$((SECONDS - start))
  echo "Done in $((took / 60)) min $((took % 60)) s: the video is $out/aubade.mp4"
  echo "(also $out/contact-sheet.png and $out/aubade.wav)."
  exit 0
fi
exec ./aubade "$@"
