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
  # Nobody to show it to: render the whole show to files instead, with a key
  # once the credits have scrolled by.
  out="$PWD/recording"
  mkdir -p "$out"
  echo "No display found: recording the show into $out."
  args=(--key-after-credits --wav "$out/aubade.wav" --contact-sheet "$out/contact-sheet.png" --every 10)
  if command -v ffmpeg >/dev/null; then
    args+=(--video "$out/aubade.mp4")
  fi
  ./aubade-record "${args[@]}" >/dev/null
  if command -v ffmpeg >/dev/null; then
    echo "Done: the video is $out/aubade.mp4 (also $out/contact-sheet.png and $out/aubade.wav)."
  else
    echo "Done: $out/contact-sheet.png and $out/aubade.wav (install ffmpeg for a video)."
  fi
  exit 0
fi
exec ./aubade "$@"
