#!/usr/bin/env bash
# Installs what is missing, builds the toolkit and its programs (optimised),
# and runs the main program with the arguments given: zezudod on the X
# display when there is one; without one it says how to run it under Xvfb
# (or in batch mode, -b).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOHORT_TESTS=OFF >/dev/null
cmake --build build/release
zezudod=build/release/apps/zezudod/zezudod
if [ -x "$zezudod" ]; then
  for arg in "$@"; do
    [ "$arg" = -b ] || [ "$arg" = --batch ] && exec "$zezudod" "$@"
  done
  if [ -n "${DISPLAY:-}" ]; then
    exec "$zezudod" "$@"
  fi
  echo "cohort: zezudod needs an X display; without one run it under Xvfb:"
  echo "cohort:   tests/support/with-xvfb.sh $zezudod"
  echo "cohort: or in batch mode, which writes zezudod.data:"
  echo "cohort:   scripts/run.sh -b"
  exit 1
fi
echo "cohort: toolkit built in build/release; the simulation programs are not built yet"
echo "cohort: for a Tcl shell with the toolkit, run build/release/cohort-tclsh"
echo "cohort: for its Tk shell (an X display needed), run build/release/cohort-wish"
