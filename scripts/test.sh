#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite,
# builds and runs the same suite optimised, then runs the fuzz targets for a
# minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase says when it ends, so a slow one shows in the CI's log.
phase() { echo "cohort: $1 done at $((SECONDS / 60)) min $((SECONDS % 60)) s"; }
scripts/install-deps.sh
phase "installing"
# Unity builds (several sources compiled as one) parse the headers once a
# batch: most of the compile time of these builds. The programs' own build
# (scripts/run.sh) compiles each source alone.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCOHORT_SANITIZE=ON \
  -DCOHORT_BENCHMARKS=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build/asan
phase "the sanitizer build"
(cd build/asan && ctest --output-on-failure -j"$(nproc)")
phase "the sanitizer tests"
# The same tests optimised: -O2 finds what the sanitizer build cannot
# (strict aliasing, code that only misbehaves when inlined). Line tables
# (-g1) are all a backtrace needs.
cmake -S . -B build/opt -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_BENCHMARKS=OFF \
  -DCMAKE_UNITY_BUILD=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build/opt
phase "the optimised build"
(cd build/opt && ctest --output-on-failure -j"$(nproc)")
phase "the optimised tests"
# The fuzz targets against malformed input, for a bounded time each.
scripts/fuzz.sh
phase "fuzzing"
