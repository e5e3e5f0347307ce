#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan) and runs each for a
# bounded time, seeded from its corpus in fuzz/corpus/ (new inputs go to a
# scratch directory, not into the repository; an input that fails is kept in
# build/fuzz-findings/ to be replayed).
#   COHORT_FUZZ_SECONDS  time per target (default 60)
#   COHORT_FUZZ_SEED     libFuzzer's seed (default 1: a run that finds something
#                        finds it again on the same commit; set another, or 0
#                        for a random one, to explore further)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${COHORT_FUZZ_SECONDS:-60}"
seed="${COHORT_FUZZ_SEED:-1}"
# A unity build with line tables only: a finding's report still names the
# lines, at a fraction of the compile time.
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_FUZZ=ON \
  -DCOHORT_TESTS=OFF -DCOHORT_BENCHMARKS=OFF -DCMAKE_UNITY_BUILD=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build build/fuzz --target archive_reader_fuzzer png_reader_fuzzer pgm_fuzzer \
  script_bridge_fuzzer command_line_fuzzer
scratch="$(mktemp -d)"
findings="$PWD/build/fuzz-findings"
mkdir -p "$findings"
trap 'rm -rf "$scratch"' EXIT
# Each target with its dictionary, if any: the archive text's words, PNG
# chunk names, the toolkit's class and message names, the program's options.
for pair in archive_reader:archive png_reader:png pgm: script_bridge:script_bridge \
  command_line:command_line; do
  target="${pair%%:*}" dict="${pair##*:}"
  mkdir -p "$scratch/$target"
  options=(-max_total_time="$seconds" -close_fd_mask=2 -timeout=20 -seed="$seed"
    -artifact_prefix="$findings/$target-")
  [ -n "$dict" ] && options+=(-dict="$PWD/fuzz/$dict.dict")
  # A refused command line ends the parse through exit, past the
  # destructors of what it had made: not a leak of the program's, neither
  # per input nor at the end of the run.
  leaks=1
  [ "$target" = command_line ] && options+=(-detect_leaks=0 -rss_limit_mb=8192) && leaks=0
  # Sends print their own reports on standard output too.
  [ "$target" = script_bridge ] && options[1]=-close_fd_mask=3
  # Errors of malformed input are reported on standard error: kept closed.
  (cd "$scratch" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=$leaks" \
    "$OLDPWD/build/fuzz/fuzz/${target}_fuzzer" "${options[@]}" \
    "$scratch/$target" "$OLDPWD/fuzz/corpus/$target")
done
