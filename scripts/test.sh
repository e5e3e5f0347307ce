#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCOHORT_SANITIZE=ON \
  -DCOHORT_BENCHMARKS=OFF >/dev/null
cmake --build build/asan
cd build/asan
ctest --output-on-failure -j"$(nproc)"
