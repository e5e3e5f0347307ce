#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) and runs each for a
# bounded time, seeded from its corpus in fuzz/corpus/ (new inputs go to a
# scratch directory, not into the repository).
#   COHORT_FUZZ_SECONDS  time per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${COHORT_FUZZ_SECONDS:-60}"
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_FUZZ=ON \
  -DCOHORT_TESTS=OFF -DCOHORT_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz --target archive_reader_fuzzer png_reader_fuzzer
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Each target with its dictionary: the archive text's words, PNG chunk names.
for pair in archive_reader:archive png_reader:png; do
  target="${pair%%:*}" dict="${pair##*:}"
  mkdir -p "$scratch/$target"
  # Errors of malformed input are reported on standard error: kept closed.
  (cd "$scratch" && "$OLDPWD/build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" \
    -close_fd_mask=2 -dict="$OLDPWD/fuzz/$dict.dict" "$scratch/$target" \
    "$OLDPWD/fuzz/corpus/$target")
done
