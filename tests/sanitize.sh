#!/usr/bin/env bash
# The program under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build of its own (build-asan): the tests, then one whole show on the virtual
# clock through aubade-record, up to the closing text. The first report ends
# the run with a failure; arguments go to ctest, as with test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
echo "=== Sanitizers (AddressSanitizer + UndefinedBehaviorSanitizer): build in build-asan ==="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# -O1 keeps the whole show quick enough while the reports keep their lines.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 \
  -DAUBADE_SANITIZE=address,undefined -DAUBADE_TESTS=ON -DAUBADE_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
echo "=== Sanitizers: the tests ==="
(cd build-asan && ctest --output-on-failure -j"$(nproc)" "$@")
echo "=== Sanitizers: one whole show on the virtual clock ==="
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd build-asan && ./aubade-record --key-after-credits --contact-sheet "$out/sheet.png" >"$out/stdout")
if ! grep -q "You have been watching an Imra demo" "$out/stdout"; then
  cat "$out/stdout"
  echo "The show under the sanitizers did not reach its closing text"
  exit 1
fi
echo "=== Sanitizers: clean, $((SECONDS - start)) s ==="
