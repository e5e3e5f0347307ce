#!/usr/bin/env bash
# Fails when a toolkit folder includes a header of a folder above it. The
# layers, from the bottom; a folder may include its own and those below.
# Includes that still run upward are listed below as FILE:FOLDER, each to be
# removed, never added to; a forwarding header left where a header moved up
# from is no dependency.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(defobj random collections archive activity objectbase drawing simtools tclbridge tkwidgets
  space model simtoolsgui)
known=(
)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
status=0
for folder in "${layers[@]}"; do
  while IFS= read -r line; do
    file="${line%%:*}"
    included="$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")"
    [ -n "${rank[$included]:-}" ] || continue
    [ "${rank[$included]}" -gt "${rank[$folder]}" ] || continue
    [[ " ${known[*]} " == *" $file:$included "* ]] && continue
    # A header that moved up keeps one at its old path for models.
    head -1 "$file" | grep -q '^// Forwarding header' && continue
    echo "$file includes $included/, a layer above $folder/: reach it through a hook" >&2
    status=1
  done < <(grep -EH '^#include "[a-z]+/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
exit $status
