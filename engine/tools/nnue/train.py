"""Trains the evaluation network on positions from xq_gen_data.

    /usr/bin/python3 engine/tools/nnue/train.py OUT.pt DATA.bin [DATA.bin ...] [--epochs 20]
        [--init pikafish.nnue --lr 5e-4]

One game in --holdout (40) is held out whole for the held-out loss; OUT.pt keeps the epoch with the
lowest held-out loss. With --init the training goes on from the network of a parameter file (fine-tuning it on new
positions, usually with a smaller learning rate) instead of starting from random weights.

The target of a position blends the search's score (as a winning chance) with the game's result;
the loss compares the network's score, turned into a winning chance the same way, with it. Half
of each batch is mirrored across the central file (the game is symmetric that way).
"""
import argparse
import math
import time

import numpy as np
import torch

import data
from export import read_network
from model import Net

SCORE_SCALE = 250.0  # centipawns per unit of the logistic curve that turns scores into chances
SCORE_WEIGHT = 0.75  # share of the search score in the target (the rest: the game's result)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("data", nargs="+")
    ap.add_argument("--epochs", type=int, default=20)
    ap.add_argument("--batch", type=int, default=8192)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--threads", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--init", help="a parameter file whose network the training starts from")
    ap.add_argument("--holdout", type=int, default=40, help="one game in this many is held out")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)

    board, flags, score, result, game = data.load(args.data)
    keep = data.quiet(flags)
    board, flags, score, result, game = board[keep], flags[keep], score[keep], result[keep], game[keep]
    us, them = data.features(board, (flags & 1).astype(bool))
    chance = 1.0 / (1.0 + np.exp(-np.clip(score, -4000, 4000) / SCORE_SCALE))
    target = (SCORE_WEIGHT * chance + (1 - SCORE_WEIGHT) * (result + 1) / 2).astype(np.float32)
    n = len(target)
    is_val = data.holdout(game, args.holdout, rng)
    val, train = np.flatnonzero(is_val), np.flatnonzero(~is_val)
    n_val = len(val)
    print(f"{n} quiet positions ({keep.mean():.0%} of all) of {len(np.unique(game))} games, "
          f"{len(train)} to train on, {n_val} of {len(np.unique(game[is_val]))} games held out", flush=True)

    us_t, them_t = torch.from_numpy(us), torch.from_numpy(them)
    target_t = torch.from_numpy(target)
    mirror = torch.from_numpy(data.mirror_table().astype(np.int16))

    net = Net()
    if args.init:
        net.load_state_dict(read_network(args.init))
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    sched = torch.optim.lr_scheduler.CosineAnnealingLR(opt, T_max=args.epochs)

    def loss_of(idx, augment):
        u, t, y = us_t[idx], them_t[idx], target_t[idx]
        if augment:
            flip = torch.rand(len(idx)) < 0.5
            u = torch.where(flip[:, None], mirror[u.long()], u)
            t = torch.where(flip[:, None], mirror[t.long()], t)
        p = torch.sigmoid(net(u, t) / SCORE_SCALE)
        return torch.mean((p - y) ** 2)

    def validate():
        net.eval()
        with torch.no_grad():
            total = 0.0
            for i in range(0, n_val, 16384):
                idx = torch.from_numpy(val[i : i + 16384])
                total += float(loss_of(idx, False)) * len(idx)
        net.train()
        return total / n_val

    best = validate()
    print(f"epoch 0: held-out loss {best:.5f}", flush=True)
    for epoch in range(1, args.epochs + 1):
        t0 = time.time()
        perm = rng.permutation(train)
        total, count = 0.0, 0
        for i in range(0, len(perm), args.batch):
            idx = torch.from_numpy(perm[i : i + args.batch])
            loss = loss_of(idx, True)
            opt.zero_grad()
            loss.backward()
            opt.step()
            net.clip()
            total += float(loss) * len(idx)
            count += len(idx)
        sched.step()
        loss = validate()
        print(f"epoch {epoch}: train loss {total / count:.5f}, held-out loss {loss:.5f}, "
              f"{time.time() - t0:.0f} s", flush=True)
        if loss < best or epoch == 1:  # the epoch with the lowest held-out loss is the one kept
            best = loss
            torch.save(net.state_dict(), args.out)


if __name__ == "__main__":
    main()
