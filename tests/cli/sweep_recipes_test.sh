#!/usr/bin/env bash
# The README's recipes for spreading a sweep, run on this machine: GNU parallel over the local
# cores, GNU parallel through --sshlogin (":" is this machine, so no ssh is needed), and the Slurm
# array script with each array task's variables set by hand. Each must put together the whole
# sweep's output, byte for byte.
#
# Usage: sweep_recipes_test.sh MIRL_SIM SLURM_SCRIPT
set -euo pipefail
sim=$1
slurm_script=$2

if ! command -v parallel > /dev/null || ! parallel --version 2> /dev/null | grep -q 'GNU parallel'; then
    echo "GNU parallel is not installed (tools/install-deps.sh --tests installs it): skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

sweep=(--vary SgainVm=10:40:5 --vary SUk=40,60,80 --measure final:Vm,settle:Vm,amplitude:P
       --ticks 3000)
"$sim" sweep "${sweep[@]}" > whole.csv
[[ $(wc -l < whole.csv) -eq 22 ]] || { echo "whole.csv: expected a header and 21 rows"; exit 1; }

expect_whole() {
    if ! cmp -s whole.csv "$1"; then
        echo "FAIL: $2 gives another output than the whole sweep:"
        diff whole.csv "$1" || true
        exit 1
    fi
    echo "ok: $2"
}

# Local cores: five shards, two at a time, their outputs in shard order.
parallel --will-cite --keep-order --jobs 2 \
    "$sim" sweep --jobs 1 --shard {}/5 "${sweep[@]}" ::: $(seq 5) > local.csv
expect_whole local.csv "GNU parallel on the local cores"

# Hosts named to --sshlogin, each with the number of shards it runs at a time.
parallel --will-cite --keep-order --sshlogin 2/: \
    "$sim" sweep --jobs 1 --shard {}/7 "${sweep[@]}" ::: $(seq 7) > hosts.csv
expect_whole hosts.csv "GNU parallel through --sshlogin"

# The Slurm array: four tasks, then the parts put together.
for task in 1 2 3 4; do
    SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=4 SLURM_CPUS_PER_TASK=2 MIRL_SIM=$sim \
        bash "$slurm_script" "${sweep[@]}"
done
cat part-*.csv > slurm.csv
expect_whole slurm.csv "the Slurm array script"

echo "3 passed, 0 failed"
