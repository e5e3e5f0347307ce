#!/usr/bin/env bash
# cohort-sweep's two performance figures, measured on a release build:
#
# 1. Overhead per run of the local pool: 1,000 runs of
#    `turmites -b --set stopTime=10` through `cohort-sweep -j 1`, against the
#    same 1,000 command lines run one after another by xargs (the baseline:
#    the runs themselves, each started by xargs through env),
#    both on one core (taskset -c 1), repetitions interleaved. The overhead
#    per run is (sweep - baseline) / 1000.
# 2. Merge of 10^7 rows: a stand-in program writes 10,000 rows per run, 1,000
#    runs kept whole (keep = all); `cohort-sweep merge` is timed and its peak
#    memory (maximum resident set) compared with the merge of 10^5 rows.
#
#   bench/sweep-bench.sh [BUILD_DIR] [REPETITIONS]
set -euo pipefail
build=$(realpath "${1:-build/release}")
reps=${2:-5}
sweep=$build/sweep/cohort-sweep
turmites=$build/apps/turmites/turmites
work=$(mktemp -d /tmp/sweep-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

cat >overhead.exp <<EXP
program = $turmites
seed = 1
replicates = 1000
[fixed]
stopTime = 10
EXP
"$sweep" plan overhead.exp | cut -f3 | sed "s|overhead-sweep/runs/|base/|" >commands
seconds() { python3 -c 'import sys,time; print(time.time())'; }
sweep_times=() base_times=()
for ((r = 0; r < reps; r++)); do
    rm -rf overhead-sweep base
    t0=$(seconds)
    taskset -c 1 "$sweep" overhead.exp -j 1 --quiet 2>/dev/null
    t1=$(seconds)
    COHORT_INHIBIT_ARCHIVER_LOAD=1 taskset -c 1 xargs -L 1 -P 1 -a commands env >/dev/null
    t2=$(seconds)
    [ "$(ls base | wc -l)" -eq 1000 ] || { echo "the baseline did not make its 1000 runs" >&2; exit 1; }
    sweep_times+=("$(python3 -c "print($t1 - $t0)")")
    base_times+=("$(python3 -c "print($t2 - $t1)")")
done
python3 - "${sweep_times[*]}" "${base_times[*]}" <<'PY'
import statistics, sys
s = [float(x) for x in sys.argv[1].split()]
b = [float(x) for x in sys.argv[2].split()]
d = [(x - y) / 1000 * 1000 for x, y in zip(s, b)]
print("1000 runs, cohort-sweep -j 1: median %.2f s (min %.2f, max %.2f)" % (statistics.median(s), min(s), max(s)))
print("1000 runs, xargs baseline:    median %.2f s (min %.2f, max %.2f)" % (statistics.median(b), min(b), max(b)))
print("run itself (baseline / 1000): %.2f ms" % (statistics.median(b)))
print("overhead per run: median %.2f ms (min %.2f, max %.2f, pairwise)" % (statistics.median(d), min(d), max(d)))
PY

# A stand-in model writing N rows per run, fast enough that the merge is
# what is measured.
cat >rows.sh <<'SH'
#!/bin/sh
case " $* " in *" --help "*) printf '\nParameters (--set NAME=VALUE), with their defaults:\n  rows 10\n'; exit 0 ;; esac
dir=; rows=10; seed=0
while [ $# -gt 0 ]; do
    case $1 in --output-dir) dir=$2; shift ;; --seed) seed=$2; shift ;; --set) rows=${2#rows=}; shift ;; esac
    shift
done
mkdir -p "$dir" && awk -v n="$rows" -v s="$seed" 'BEGIN { print "time,y,z"; for (t = 0; t < n; t++) printf "%d,%d,%d\n", t, (s + t) % 997, t * 3 }' >"$dir/out.csv"
SH
chmod +x rows.sh
for size in small big; do
    if [ $size = small ]; then runs=10; else runs=1000; fi
    printf 'program = ./rows.sh\ndata = out.csv\nkeep = all\nreplicates = %s\n[fixed]\nrows = 10000\n' "$runs" >$size.exp
    "$sweep" $size.exp -j 2 --quiet 2>/dev/null
    rows=$(($(wc -l <$size-sweep/results.csv) - 1))
    /usr/bin/time -f "%e %M" -o $size.time taskset -c 1 "$sweep" merge $size.exp 2>/dev/null
    read -r wall rss <$size.time
    echo "merge of $rows rows ($(du -m $size-sweep/results.csv | cut -f1) MB): $wall s, peak memory $((rss / 1024)) MB"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
