#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCOHORT_SANITIZE=ON \
  -DCOHORT_BENCHMARKS=OFF >/dev/null
cmake --build build/asan
(cd build/asan && ctest --output-on-failure -j"$(nproc)")

# Each libFuzzer target of fuzz/ for a short, bounded run from its seed
# corpus (new inputs go to a scratch directory, not into the tree).
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCOHORT_FUZZ=ON \
  -DCOHORT_TESTS=OFF -DCOHORT_BENCHMARKS=OFF >/dev/null
for src in fuzz/*_fuzzer.cpp; do
  name=$(basename "$src" .cpp)
  cmake --build build/fuzz --target "$name"
  scratch=$(mktemp -d)
  build/fuzz/fuzz/"$name" -max_total_time="${COHORT_FUZZ_SECONDS:-60}" -close_fd_mask=2 \
    "$scratch" "fuzz/corpus/${name%_fuzzer}"
  rm -rf "$scratch"
done
