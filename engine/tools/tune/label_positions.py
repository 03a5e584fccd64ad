#!/usr/bin/env python3
"""Reference scores for positions: a search of fairy-stockfish (a development-time oracle only).

    label_positions.py <positions.txt> <shard> <shards> <depth> <out.txt>

Reads "<FEN>|<our eval>" lines and writes "<FEN>|<our eval>|<reference cp, side to move>" for the
lines of this shard; mate scores are left out.
"""
import subprocess
import sys

src, shard, shards, depth, out_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
lines = [l.strip() for l in open(src) if l.strip()][shard::shards]
p = subprocess.Popen(["/usr/games/fairy-stockfish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def send(s):
    p.stdin.write(s + "\n")
    p.stdin.flush()


send("setoption name UCI_Variant value xiangqi")
send("setoption name Hash value 16")
with open(out_path, "w") as out:
    for line in lines:
        fen, ev = line.split("|")
        send("position fen " + fen)
        send("go depth %d" % depth)
        score = None
        while True:
            x = p.stdout.readline()
            if " score " in x:
                w = x.split()
                k = w.index("score")
                score = (w[k + 1], w[k + 2])
            if x.startswith("bestmove"):
                break
        if score and score[0] == "cp":
            out.write("%s|%s|%s\n" % (fen, ev, score[1]))
send("quit")
