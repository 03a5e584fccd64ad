"""Draws training samples once into shards on disk, so that training epochs cost no drawing.

    python3 tools/recognition-models/draw.py CACHE_DIR [--samples N] [--workers 3] [--seed S] [--world F]

A fraction F of the samples (0.75 by default) are boards of any art in any scene (render.world_sample:
boards and pieces drawn from scratch, application windows, photographed screens and pages), the rest
boards of our own skins as before. --cluttered F draws popups, menus, numbered buttons, arrows off the
board, button rows and trays of pieces over or beside the board in a fraction F of the scenes; --close F
cuts a fraction F of the photographed scenes close around the board.

Each shard CACHE_DIR/shard-SSSSS.npz (SHARD samples) holds:
  pose      [n, 256, 256, 3] uint8   the host's pose crop of the picture
  pose_xy   [n, 4, 2] float32        the four grid corners in crop pixels
  near      [n, 256, 256, 3] uint8   the host's closer look around the grid (render.refine_box, moved
                                       and scaled as far as the first look errs)
  near_xy   [n, 4, 2] float32        the four grid corners in its pixels
  boards    [n, 2, 315, 280, 3] uint8 the host's layout input, rectified from corners moved by up to
                                       SMALL and LARGE of a cell (the pose model's error)
  classes   [n, 10, 9] int64          the class index of each intersection
Shards already present are kept, so a run can be stopped and continued.
"""
import argparse
import multiprocessing as mp
import os
import random

import numpy as np

import art
import render

SHARD = 20
SMALL, LARGE = 0.05, 0.22


def draw_shard(args):
    path, seed, world, cluttered, close = args
    rng = random.Random(seed)
    skins = render.SkinCache(False)
    pose, xy, near, near_xy, boards, classes = [], [], [], [], [], []
    for _ in range(SHARD):
        if rng.random() < world:
            img, corners, grid, _ = render.world_sample(rng, skins, cluttered=cluttered, close=close)
        else:
            img, corners, grid = render.sample(skins, rng, vary=True, cluttered=cluttered)
        crop, cc = render.pose_crop(img, corners)
        pose.append(np.asarray(crop))
        xy.append(cc.astype(np.float32))
        crop, cc = render.pose_crop(img, corners, render.refine_box(corners, rng))
        near.append(np.asarray(crop))
        near_xy.append(cc.astype(np.float32))
        boards.append(np.stack([np.asarray(render.layout_crop(img, corners, rng, j)) for j in (SMALL, LARGE)]))
        classes.append(render.grid_classes(grid))
    tmp = path + '.tmp.npz'
    np.savez(tmp, pose=np.stack(pose), pose_xy=np.stack(xy), near=np.stack(near), near_xy=np.stack(near_xy), boards=np.stack(boards), classes=np.stack(classes))
    os.replace(tmp, path)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--samples', type=int, default=4000)
    ap.add_argument('--workers', type=int, default=3)
    ap.add_argument('--seed', type=int, default=7)
    ap.add_argument('--world', type=float, default=0.75, help='the fraction of boards of any art in any scene')
    ap.add_argument('--cluttered', type=float, default=0.0,
                    help='the share of scenes with popups, menus, buttons, arrows or pieces over or beside the board'
                         ' (the layout labels keep the points they hide: a pose cache)')
    ap.add_argument('--close', type=float, default=0.0,
                    help='the share of photographed scenes cut close around the board (a corner now and then outside)')
    ap.add_argument('--ink-sided', type=float, default=art.INK_SIDED,
                    help='the share of made-up piece sets whose sides share a disc colour and differ in ink')
    a = ap.parse_args()
    art.INK_SIDED = a.ink_sided  # the workers are forked after this
    os.makedirs(a.out, exist_ok=True)
    jobs = []
    for i in range(-(-a.samples // SHARD)):
        path = os.path.join(a.out, f'shard-{i:05d}.npz')
        if not os.path.exists(path):
            jobs.append((path, a.seed * 100003 + i, a.world, a.cluttered, a.close))
    with mp.Pool(a.workers) as pool:
        for n, path in enumerate(pool.imap_unordered(draw_shard, jobs), 1):
            print(f'{n}/{len(jobs)} {path}', flush=True)


if __name__ == '__main__':
    main()
