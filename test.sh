#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh g++ cmake make pkg-config libsdl2-dev libopenmpt-dev libncurses-dev \
  libpng-dev libfreetype-dev fonts-dejavu-core googletest libgtest-dev libgmock-dev \
  libbenchmark-dev libxmp-dev lib3ds-dev libassimp-dev python3-pil libosmesa6-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DAUBADE_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
