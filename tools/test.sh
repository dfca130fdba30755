#!/usr/bin/env bash
# The whole test suite: a normal build, then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any failure ends the script with a non-zero status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLARKSPAN_SANITIZE=ON \
      -DLARKSPAN_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
# Qt and fontconfig keep caches alive until exit by design, so leak reports would be noise.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
QT_QPA_PLATFORM=offscreen ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
echo "All tests passed."
