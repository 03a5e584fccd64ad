#!/usr/bin/env bash
# Perft speed of the start position (depth 5 unless given), ours beside fairy-stockfish's, in the
# same run on the same machine. Prints nodes, time and nodes per second for each.
#   engine/tools/perft_speed.sh <path to pikafish> [depth]
set -euo pipefail
engine=${1:?usage: perft_speed.sh <pikafish> [depth]}
depth=${2:-5}
fen="rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"

now_ms() { date +%s%3N; }

t0=$(now_ms)
ours=$(printf 'position fen %s\ngo perft %s\n' "$fen" "$depth" | "$engine" | grep 'Nodes searched' || true)
# The end of input ends our engine only after the perft: it runs on the command thread first.
t1=$(now_ms)
ours_nodes=${ours##*: }
ours_ms=$((t1 - t0))
echo "ours:            perft $depth nodes $ours_nodes time ${ours_ms} ms nps $((ours_nodes * 1000 / (ours_ms > 0 ? ours_ms : 1)))"

fsf=/usr/games/fairy-stockfish
if [ -x "$fsf" ]; then
  t0=$(now_ms)
  theirs=$(printf 'setoption name UCI_Variant value xiangqi\nsetoption name Protocol value ucci\nposition fen %s\ngo perft %s\nquit\n' "$fen" "$depth" | "$fsf" | grep 'Nodes searched')
  t1=$(now_ms)
  theirs_nodes=${theirs##*: }
  theirs_ms=$((t1 - t0))
  echo "fairy-stockfish: perft $depth nodes $theirs_nodes time ${theirs_ms} ms nps $((theirs_nodes * 1000 / (theirs_ms > 0 ? theirs_ms : 1)))"
  echo "speed ratio (ours / fairy-stockfish): $(awk -v a="$theirs_ms" -v b="$ours_ms" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')"
else
  echo "fairy-stockfish not installed (package fairy-stockfish): no comparison"
fi
