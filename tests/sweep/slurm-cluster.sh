#!/usr/bin/env bash
# A one-node Slurm cluster on 127.0.0.1 for the sweep tests, all of its
# state, configuration and munge key in DIR:
#
#   slurm-cluster.sh start DIR   starts munged, slurmctld and slurmd; waits
#                                until the node takes jobs (status 0), or
#                                says why it cannot (status 77)
#   slurm-cluster.sh stop DIR    stops them
#
# Clients use it with SLURM_CONF=DIR/slurm.conf.
set -u
command=${1:-}
dir=${2:-}
if [ -z "$command" ] || [ -z "$dir" ]; then
    echo "usage: slurm-cluster.sh start|stop DIR" >&2
    exit 2
fi

stop() {
    for daemon in slurmd slurmctld munged; do
        if [ -f "$dir/$daemon.pid" ]; then
            pid=$(cat "$dir/$daemon.pid")
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null
            rm -f "$dir/$daemon.pid"
        fi
    done
}

cannot() {
    echo "slurm-cluster.sh: $*" >&2
    for log in munged.log slurmctld.log slurmd.log; do
        [ -f "$dir/$log" ] && { echo "--- $log" >&2; tail -n 15 "$dir/$log" >&2; }
    done
    stop
    exit 77
}

# A port on 127.0.0.1 that nothing listens on.
free_port() {
    local port
    for _ in $(seq 100); do
        port=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
    done
    cannot "no free port on 127.0.0.1"
}

case $command in
stop)
    stop
    exit 0
    ;;
start) ;;
*)
    echo "slurm-cluster.sh: unknown command $command" >&2
    exit 2
    ;;
esac

for program in munged slurmctld slurmd sbatch squeue sinfo scontrol; do
    command -v "$program" >/dev/null || cannot "$program is not installed (scripts/install-deps.sh installs it)"
done
[ "$(id -u)" -eq 0 ] || cannot "the daemons run as root here, and this is not root"

mkdir -p "$dir/state" "$dir/spool" || exit 1
chmod 755 "$dir"
# munged wants a key of its own user, readable by nobody else.
head -c 1024 /dev/urandom >"$dir/munge.key"
chmod 400 "$dir/munge.key"
munged --force --key-file="$dir/munge.key" --socket="$dir/munge.sock" \
    --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" --seed-file="$dir/munge.seed" \
    >/dev/null 2>"$dir/munged.err" || cannot "munged did not start: $(cat "$dir/munged.err")"

ctld_port=$(free_port)
d_port=$(free_port)
while [ "$d_port" = "$ctld_port" ]; do d_port=$(free_port); done
cpus=$(nproc)
cat >"$dir/slurm.conf" <<CONF
ClusterName=cohort-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$d_port
AuthType=auth/munge
AuthInfo=socket=$dir/munge.sock
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
MaxArraySize=1001
MinJobAge=300
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=cohortnode NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=debug Nodes=cohortnode Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -i -f "$dir/slurm.conf" >/dev/null 2>"$dir/slurmctld.err" ||
    cannot "slurmctld did not start: $(cat "$dir/slurmctld.err")"
slurmd -N cohortnode -f "$dir/slurm.conf" >/dev/null 2>"$dir/slurmd.err" ||
    cannot "slurmd did not start: $(cat "$dir/slurmd.err")"
for _ in $(seq 100); do
    state=$(sinfo -h -N -o '%T' 2>/dev/null | head -n 1)
    case $state in
    idle* | mixed* | allocated*) exit 0 ;;
    esac
    sleep 0.2
done
cannot "the node did not come up (sinfo says \"${state:-nothing}\")"
