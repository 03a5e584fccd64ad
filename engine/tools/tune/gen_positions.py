#!/usr/bin/env python3
"""Self-play positions for fitting the evaluation.

    gen_positions.py <engine> <seed> <games> <out.txt>

Plays <games> games of the engine against itself (a few random plies first, then searches of
depth 4-6) and writes one line per position: "<FEN>|<static evaluation, side to move>".
"""
import random
import subprocess
import sys

engine, seed, games, out_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rng = random.Random(seed)
p = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def send(s):
    p.stdin.write(s + "\n")
    p.stdin.flush()


def until(prefix):
    lines = []
    while True:
        line = p.stdout.readline().strip()
        lines.append(line)
        if line.startswith(prefix):
            return lines


with open(out_path, "w") as out:
    for _ in range(games):
        moves = []
        send("ucinewgame")
        random_plies = rng.randint(2, 8)
        for ply in range(200):
            send("position startpos moves " + " ".join(moves))
            if ply < random_plies:
                send("go perft 1")
                legal = [l.split(":")[0] for l in until("Nodes searched") if ": " in l and len(l.split(":")[0]) == 4]
                if not legal:
                    break
                moves.append(rng.choice(legal))
                continue
            send("d")
            fen = until("info string fen")[-1].split("fen ", 1)[1]
            send("eval")
            ev = until("info string eval")[-1].split()[-1]
            send("go depth %d" % rng.choice([4, 5, 6]))
            lines = until("bestmove")
            best = lines[-1].split()[1]
            scored = [l for l in lines if " score " in l]
            if best == "(none)" or not scored:
                break
            w = scored[-1].split()
            if w[w.index("score") + 1] == "mate":
                break
            out.write("%s|%s\n" % (fen, ev))
            moves.append(best)
send("quit")
