#!/usr/bin/env bash
# Regenerates the neural gain-stage models from scratch (or continues an
# interrupted run): training audio and teacher targets, training of the four
# models (resumable), export to resources/models/, the held-out fixture under
# tests/fixtures/neural/, and the ESR and THD report.
#
# Usage: tools/train/run_all.sh [--epochs N] [--jobs N] [--threads N]
#   --epochs   epochs per model (default 30; one epoch = 192 segments of 0.5 s)
#   --jobs     models trained at the same time (default 4)
#   --threads  torch threads per job (default 1; more is not faster here)
# Logs: tools/train/runs/logs/<MODEL>.log; checkpoints: tools/train/runs/<MODEL>/.
# A model whose run already has all its epochs is not trained again; one that
# was interrupted continues from its last checkpoint.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
py=/usr/bin/python3
epochs=30
jobs=4
threads=1
while (( $# )); do
    case "$1" in
        --epochs)  epochs="$2"; shift 2 ;;
        --jobs)    jobs="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
models=(FLAT BOOST FLAT_PWR BOOST_PWR)
cd "$here"
mkdir -p runs/logs

echo "== teacher THD"
"$py" teacher.py

echo "== data"
"$py" data.py "${models[@]}"

echo "== training (${jobs} jobs x ${threads} threads, ${epochs} epochs)"
pids=()
failed=0
for m in "${models[@]}"; do
    while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || failed=1; done
    "$py" train.py --model "$m" --epochs "$epochs" --threads "$threads" --resume \
        >> "runs/logs/$m.log" 2>&1 &
    pids+=($!)
    echo "started $m (pid $!), log runs/logs/$m.log"
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
(( failed == 0 )) || { echo "a training job failed, see runs/logs/" >&2; exit 1; }
for m in "${models[@]}"; do tail -n 1 "runs/logs/$m.log"; done

echo "== export"
"$py" export.py

echo "== fixture"
"$py" fixture.py

echo "== evaluation"
"$py" evaluate.py --long
