#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its programs (optimised),
# and runs the main program with the arguments given: turmites in batch
# mode (-b) until its display is built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_TESTS=OFF >/dev/null
cmake --build build/release
if [ -x build/release/apps/turmites/turmites ]; then
  exec build/release/apps/turmites/turmites -b "$@"
fi
echo "cohort: toolkit built in build/release; the simulation programs are not built yet"
echo "cohort: for a Tcl shell with the toolkit, run build/release/cohort-tclsh"
echo "cohort: for its Tk shell (an X display needed), run build/release/cohort-wish"
