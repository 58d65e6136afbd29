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
  echo "No display found: playing without a window (AUBADE_VIDEO=none)."
  export AUBADE_VIDEO=none
fi
exec ./aubade "$@"
