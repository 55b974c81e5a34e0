#!/usr/bin/env bash
# A sweep spread over a Slurm job array: array task K of N runs shard K/N of the sweep whose
# options follow the script's name, on the cores Slurm gives it, into part-K.csv (K written with
# five digits, so that the parts sort in shard order). Only shard 1 writes the header, so once
# every task is done the parts put together in order are the whole sweep's output:
#
#   sbatch --array=1-16 --cpus-per-task=4 examples/sweep/slurm-array.sh \
#       --vary SgainVm=1:100:1 --vary SrefVm=300:900:50 --measure settle:Vm --ticks 200000
#   cat part-*.csv > sweep.csv
#
# MIRL_SIM names the program if it is not mirl-sim on the PATH.
#SBATCH --job-name=mirl-sweep
#SBATCH --output=slurm-%A_%a.log
set -euo pipefail

shard=${SLURM_ARRAY_TASK_ID:?run this as a Slurm array task (sbatch --array=1-N)}
shards=${SLURM_ARRAY_TASK_COUNT:-${SLURM_ARRAY_TASK_MAX:?no array size}}
exec "${MIRL_SIM:-mirl-sim}" sweep --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard "$shard/$shards" \
    --output "$(printf 'part-%05d.csv' "$shard")" "$@"
