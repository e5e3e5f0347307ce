#!/usr/bin/env bash
# Installs the Debian packages Cohort needs that are not on this machine yet.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  tcl8.6-dev tk8.6-dev blt blt-dev tcllib
  libx11-dev libxext-dev
  xvfb xdotool x11-utils
  libpng-dev
  clang libclang-rt-14-dev
  parallel
  slurmctld slurmd slurm-client munge
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "cohort: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "cohort: run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
