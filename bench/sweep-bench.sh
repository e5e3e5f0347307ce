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
#
# Figures (RelWithDebInfo, 3 repetitions interleaved, quiet machine, load
# average 0.6 before): a turmites run 6.8 ms of wall time; the sweep's
# overhead per run, wall time median 0.66 ms (0.13 to 1.14), CPU time
# median 0.38 ms (-0.02 to 0.99). Merge: 10^5 rows in under 0.01 s,
# 10^7 rows (277 MB) in 0.63 s, both at a peak of 4 MB.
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
# Wall time and the CPU time of the whole process tree (the tool or xargs
# and every run it waited for): on a loaded machine the CPU times are the
# steadier figure.
for ((r = 0; r < reps; r++)); do
    rm -rf overhead-sweep base
    /usr/bin/time -f "%e %U %S" -o sweep.$r taskset -c 1 "$sweep" overhead.exp -j 1 --quiet 2>/dev/null
    COHORT_INHIBIT_ARCHIVER_LOAD=1 /usr/bin/time -f "%e %U %S" -o base.$r \
        taskset -c 1 xargs -L 1 -P 1 -a commands env >/dev/null
    [ "$(ls base | wc -l)" -eq 1000 ] || { echo "the baseline did not make its 1000 runs" >&2; exit 1; }
done
python3 - "$reps" <<'PY'
import statistics, sys
reps = int(sys.argv[1])
def read(name):
    out = []
    for r in range(reps):
        e, u, s = map(float, open("%s.%d" % (name, r)).read().split()[-3:])
        out.append((e, u + s))
    return out
s, b = read("sweep"), read("base")
def line(what, xs):
    return "%s: median %.3f s (min %.3f, max %.3f)" % (what, statistics.median(xs), min(xs), max(xs))
print(line("1000 runs, cohort-sweep -j 1, wall", [x[0] for x in s]))
print(line("1000 runs, xargs baseline,    wall", [x[0] for x in b]))
print(line("1000 runs, cohort-sweep -j 1, CPU ", [x[1] for x in s]))
print(line("1000 runs, xargs baseline,    CPU ", [x[1] for x in b]))
wall = [x[0] - y[0] for x, y in zip(s, b)]
cpu = [x[1] - y[1] for x, y in zip(s, b)]
print("run itself (baseline wall / 1000): %.2f ms" % statistics.median([x[0] for x in b]))
print("overhead per run, wall (pairs): median %.2f ms (min %.2f, max %.2f)" % (statistics.median(wall), min(wall), max(wall)))
print("overhead per run, CPU (pairs):  median %.2f ms (min %.2f, max %.2f)" % (statistics.median(cpu), min(cpu), max(cpu)))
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
