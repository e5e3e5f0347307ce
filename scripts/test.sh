#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite,
# builds and runs the same suite optimised, then runs the fuzz targets for a
# minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCOHORT_SANITIZE=ON \
  -DCOHORT_BENCHMARKS=OFF >/dev/null
cmake --build build/asan
(cd build/asan && ctest --output-on-failure -j"$(nproc)")
# The same tests optimised: -O2 finds what the sanitizer build cannot
# (strict aliasing, code that only misbehaves when inlined).
cmake -S . -B build/opt -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_BENCHMARKS=OFF \
  >/dev/null
cmake --build build/opt
(cd build/opt && ctest --output-on-failure -j"$(nproc)")
# The archive reader against malformed text, for a bounded time.
scripts/fuzz.sh
