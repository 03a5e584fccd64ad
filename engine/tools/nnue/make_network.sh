#!/usr/bin/env bash
# Makes the evaluation network again: self-play positions, training, export, and the network file
# with its manifest.
#
#   engine/tools/nnue/make_network.sh <build dir> <work dir> [minutes=35] [epochs=12] [generators=3] [evalfile]
#
# Self-play runs the given number of generators at nice 5 for the given minutes (depth 6, or depth 7
# with an evalfile, whose network then plays and labels the games). Files are named data_<seed>.bin;
# a run in a folder that already holds some adds its own with the next seeds, and training uses all of
# them, so the second round is a second run in the first one's folder with the first network:
#
#   make_network.sh build /tmp/nnue 35 12                         # round 1: the hand-tuned evaluation plays
#   cp engine/data/pikafish.nnue /tmp/nnue/round1.nnue
#   make_network.sh build /tmp/nnue 50 16 4 /tmp/nnue/round1.nnue   # round 2: round 1's network plays
#
# With Debian's reference BLAS the dense layers train slowly: install libopenblas0-pthread (or point
# LD_LIBRARY_PATH at its folder) for a tenfold speed-up.
set -euo pipefail
build=$(realpath "$1")
work=$(realpath -m "$2")
minutes=${3:-35}
epochs=${4:-12}
generators=${5:-3}
evalfile=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
mkdir -p "$work"

depth=6
[ -n "$evalfile" ] && depth=7
first=1
while [ -e "$work/data_$first.bin" ]; do first=$((first + 1)); done
pids=()
for seed in $(seq "$first" $((first + generators - 1))); do
  nice -n 5 "$build/bin/xq_gen_data" "$work/data_$seed.bin" 1000000 "$depth" "$seed" $evalfile > "$work/gen_$seed.log" &
  pids+=($!)
done
sleep $((minutes * 60))
kill "${pids[@]}" 2>/dev/null || true
wait || true
tail -qn1 "$work"/gen_*.log

cd "$here"
nice -n 5 /usr/bin/python3 train.py "$work/net.pt" "$work"/data_*.bin --epochs "$epochs" --batch 16384 --threads "$generators" | tee "$work/train.log"
/usr/bin/python3 export.py "$work/net.pt" "$work/network.bin"
"$build/bin/xq_make_params" "$repo/engine/data/pikafish.nnue" "$repo/engine/data/pikafish.nnue.json" --network "$work/network.bin"
