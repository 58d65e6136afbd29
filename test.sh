#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
tools/install-deps.sh g++ cmake make pkg-config libsdl2-dev libopenmpt-dev libncurses-dev \
  libpng-dev libfreetype-dev fonts-dejavu-core googletest libgtest-dev libgmock-dev \
  libbenchmark-dev libxmp-dev lib3ds-dev libassimp-dev python3-pil libosmesa6-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DAUBADE_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"

# --- The same tests and one whole show under AddressSanitizer and UBSan -----
../tests/sanitize.sh "$@"

# --- The show in a web browser ----------------------------------------------
# The WebAssembly build (web.sh) played in Debian's headless Chromium through
# puppeteer-core (web/tests), whenever Chromium can be installed here.
cd "$root"
if tools/install-deps.sh chromium; then
  AUBADE_NATIVE_BUILD="$PWD/build" ./web.sh
  (cd web/tests && npm ci --no-audit --no-fund --loglevel=error && node --test)
else
  echo "Chromium could not be installed: the browser checks are skipped."
fi
