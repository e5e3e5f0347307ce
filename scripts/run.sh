#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its programs (optimised),
# and runs the main program with the arguments given: zezudod when there is
# an X display. Without one it says how to run zezudod under Xvfb, and runs
# turmites in batch mode (-b) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_TESTS=OFF >/dev/null
cmake --build build/release
zezudod=build/release/apps/zezudod/zezudod
if [ -x "$zezudod" ] && [ -n "${DISPLAY:-}" ]; then
  exec "$zezudod" "$@"
fi
if [ -x "$zezudod" ]; then
  echo "cohort: zezudod needs an X display; without one, run it under Xvfb:" >&2
  echo "cohort:   tests/support/with-xvfb.sh $zezudod" >&2
fi
if [ -x build/release/apps/turmites/turmites ]; then
  exec build/release/apps/turmites/turmites -b "$@"
fi
echo "cohort: toolkit built in build/release; the simulation programs are not built yet"
echo "cohort: for a Tcl shell with the toolkit, run build/release/cohort-tclsh"
echo "cohort: for its Tk shell (an X display needed), run build/release/cohort-wish"
