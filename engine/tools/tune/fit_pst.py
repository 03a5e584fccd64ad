#!/usr/bin/env python3
"""Fits corrections to the piece-square tables and adds them to engine/src/eval_fit.inc.

    fit_pst.py <eval_fit.inc> <scale> <lambda> <labelled files...>

Ridge regression of (reference / scale - our evaluation), both from Red's view, on piece-square
occupancy split by game phase (files folded, since the tables are symmetric). Positions where the
two differ by more than 700 or the reference exceeds 1200 are left out as tactical.
Needs numpy (Debian package python3-numpy).
"""
import re
import sys

import numpy as np

inc_path, scale, lam, files = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]
TYPES = {"k": 0, "a": 1, "b": 2, "n": 3, "r": 4, "c": 5, "p": 6}
NF = 7 * 10 * 5
X, Y, O = [], [], []
for path in files:
    for line in open(path):
        fen, ev, ref = line.strip().split("|")
        placement, side = fen.split()[:2]
        stm = 1 if side == "w" else -1
        ours, theirs = int(ev) * stm, int(ref) * stm
        if abs(theirs) > 1200 or abs(ours - theirs / scale) > 700:
            continue
        pieces, count = [], {}
        for k, rank in enumerate(placement.split("/")):
            r, c = 9 - k, 0
            for ch in rank:
                if ch.isdigit():
                    c += int(ch)
                    continue
                pieces.append((ch, r, c))
                count[ch.lower()] = count.get(ch.lower(), 0) + 1
                c += 1
        phase = min(4 * count.get("r", 0) + 2 * (count.get("n", 0) + count.get("c", 0)), 24) / 24.0
        x = np.zeros(2 * NF)
        for ch, r, c in pieces:
            red = ch.isupper()
            rr = r if red else 9 - r
            i = (TYPES[ch.lower()] * 10 + rr) * 5 + min(c, 8 - c)
            s = 1 if red else -1
            x[i] += s * phase
            x[NF + i] += s * (1 - phase)
        X.append(x)
        Y.append(theirs)
        O.append(ours)
X, Y, O = np.array(X), np.array(Y, float), np.array(O, float)
target = Y / scale - O
print("positions", len(Y), "reference ~ %.3f x ours" % ((O @ Y) / (O @ O)))
train = np.arange(len(Y)) % 5 != 0
d_hold = np.linalg.solve(X[train].T @ X[train] + lam * np.eye(2 * NF), X[train].T @ target[train])
test = ~train
print("holdout rmse %.1f -> %.1f" % (np.mean(target[test] ** 2) ** 0.5, np.mean((target[test] - X[test] @ d_hold) ** 2) ** 0.5))
d = np.linalg.solve(X.T @ X + lam * np.eye(2 * NF), X.T @ target)

# Add to the current tables.
text = open(inc_path).read()
tables = re.findall(r"PST_FIT_(MG|EG)\[7\]\[10\]\[5\] = \{(.*?)\n\};", text, re.S)
current = {}
for name, body in tables:
    current[name] = np.array([int(v) for v in re.findall(r"-?\d+", re.sub(r"//.*", "", body))], float)
names = "kabnrcp"


def table(values):
    s = ""
    for t in range(7):
        s += "    {  // %s\n" % names[t]
        for r in range(10):
            row = [int(round(values[(t * 10 + r) * 5 + f])) for f in range(5)]
            s += "        {%s},\n" % ", ".join("%4d" % v for v in row)
        s += "    },\n"
    return s


header = text[: text.index("static const int16_t PST_FIT_MG")]
out = header
out += "static const int16_t PST_FIT_MG[7][10][5] = {\n" + table(current["MG"] + d[:NF]) + "};\n"
out += "static const int16_t PST_FIT_EG[7][10][5] = {\n" + table(current["EG"] + d[NF:]) + "};\n"
open(inc_path, "w").write(out)
print("updated", inc_path)
