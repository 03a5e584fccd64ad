#!/usr/bin/env bash
# Makes the evaluation network again: self-play positions, training, export, and the network file
# with its manifest.
#
#   engine/tools/nnue/make_network.sh <build dir> <work dir> [minutes of self-play=35] [epochs=12]
#
# Self-play runs three generators at nice 5 for the given minutes (depth 6, seeds 1-3); training uses
# three threads. With Debian's reference BLAS the dense layers train slowly: install
# libopenblas0-pthread (or point LD_LIBRARY_PATH at its folder) for a tenfold speed-up.
set -euo pipefail
build=$(realpath "$1")
work=$(realpath -m "$2")
minutes=${3:-35}
epochs=${4:-12}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
mkdir -p "$work"

pids=()
for seed in 1 2 3; do
  nice -n 5 "$build/bin/xq_gen_data" "$work/data_$seed.bin" 1000000 6 "$seed" > "$work/gen_$seed.log" &
  pids+=($!)
done
sleep $((minutes * 60))
kill "${pids[@]}" 2>/dev/null || true
wait || true
tail -qn1 "$work"/gen_*.log

cd "$here"
nice -n 5 /usr/bin/python3 train.py "$work/net.pt" "$work"/data_*.bin --epochs "$epochs" --batch 16384 | tee "$work/train.log"
/usr/bin/python3 export.py "$work/net.pt" "$work/network.bin"
"$build/bin/xq_make_params" "$repo/engine/data/pikafish.nnue" "$repo/engine/data/pikafish.nnue.json" --network "$work/network.bin"
