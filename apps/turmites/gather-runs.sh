#!/bin/sh
# Gathers the last row of each run's turmite.data into one CSV on standard
# output: the header "run,time,symbol_0,..." and one row per run directory,
# named by the directory. Runs with other columns than the first are refused.
#
#   gather-runs.sh runs/*/ > sweep.csv
set -eu
if [ $# -eq 0 ]; then
    echo "usage: gather-runs.sh RUN_DIR..." >&2
    exit 2
fi
header=
for dir in "$@"; do
    data="${dir%/}/turmite.data"
    if [ ! -f "$data" ] || [ ! -r "$data" ]; then
        echo "gather-runs.sh: no readable turmite.data in $dir" >&2
        exit 1
    fi
    first=$(head -n 1 "$data")
    last=$(tail -n 1 "$data")
    if [ -z "$header" ]; then
        header=$first
        printf 'run,%s\n' "$header"
    elif [ "$first" != "$header" ]; then
        echo "gather-runs.sh: $dir has other columns than the runs before it" >&2
        exit 1
    fi
    if [ "$last" = "$first" ]; then
        echo "gather-runs.sh: $dir has no rows (the run did not finish a step)" >&2
        exit 1
    fi
    # The run's name as one CSV field, quoted when it needs to be.
    name=$(basename "$dir")
    case $name in
    *[\",]*) name="\"$(printf '%s' "$name" | sed 's/"/""/g')\"" ;;
    esac
    printf '%s,%s\n' "$name" "$last"
done
