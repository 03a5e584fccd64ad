"""Writes a set of rendered boards with their truth, for the evaluation bench and the tests.

    python3 tools/recognition-models/make_set.py OUT_DIR [--count N] [--seed S] [--train-skins] [--big] [--world]

OUT_DIR/labels.json lists {file, kind ("screenshot" or "photo"), corners [[x, y] × 4], rows [10 strings]}.
Positions are ones a set-up may hold, never mirrored. By default only the held-out skins are used.
--world draws boards of any art in any scene instead (render.world_sample) with the held-out fonts and
piece bodies (and a quarter with held-out skins), in three kinds: "screenshot" (a bare board or one on a
background), "window" (inside an application window) and "photo" (a photographed screen or page). --big adds one 4000 × 3000 JPEG ("photo12mp").
--cluttered F draws popups, menus, buttons, arrows or pieces over or beside the board in a fraction F of
the scenes; the labels keep the points they hide, so such a set measures the grid's corners.
"""
import argparse
import json
import os
import random

from PIL import Image

import render


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--count', type=int, default=200)
    ap.add_argument('--seed', type=int, default=12345)
    ap.add_argument('--train-skins', action='store_true')
    ap.add_argument('--big', action='store_true')
    ap.add_argument('--quality', type=int, default=90)
    ap.add_argument('--kind', choices=['both', 'screenshot', 'photo'], default='both')
    ap.add_argument('--world', action='store_true', help='boards of held-out art in any scene')
    ap.add_argument('--cluttered', type=float, default=0.0, help='the share of scenes with something over the board')
    ap.add_argument('--max-side', type=int, help='scale each picture down to this longer side (small fixtures)')
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(a.seed)
    skins = render.SkinCache(held_out=not a.train_skins)
    items = []
    for i in range(a.count):
        kind = ('photo' if i % 2 else 'screenshot') if a.kind == 'both' else a.kind
        if a.world:
            scene = None if kind == 'photo' else ('window' if i % 4 == 2 else rng.choice(['bare', 'margin']))
            img, corners, grid, _ = render.world_sample(rng, skins, photo=kind == 'photo', held_out=not a.train_skins,
                                                        legal=True, scene=scene, cluttered=a.cluttered)
            kind = 'window' if scene == 'window' else kind
        else:
            img, corners, grid = render.sample(skins, rng, photo=kind == 'photo', legal=True, cluttered=a.cluttered)
        if a.max_side and max(img.size) > a.max_side:
            k = a.max_side / max(img.size)
            img = img.resize((round(img.width * k), round(img.height * k)), Image.LANCZOS)
            corners = corners * k
        name = f'{i:04d}-{kind}.jpg'
        img.save(os.path.join(a.out, name), 'JPEG', quality=a.quality)
        items.append({'file': name, 'kind': kind, 'size': list(img.size), 'corners': corners.round(2).tolist(),
                      'rows': [''.join(r) for r in grid]})
    if a.big:
        img, corners, grid = render.sample(skins, rng, photo=True, legal=True)
        sx, sy = 4000 / img.width, 3000 / img.height
        img.resize((4000, 3000), Image.BICUBIC).save(os.path.join(a.out, 'big-photo12mp.jpg'), 'JPEG', quality=90)
        items.append({'file': 'big-photo12mp.jpg', 'kind': 'photo12mp', 'size': [4000, 3000],
                      'corners': [[x * sx, y * sy] for x, y in corners.tolist()], 'rows': [''.join(r) for r in grid]})
    with open(os.path.join(a.out, 'labels.json'), 'w') as f:
        json.dump(items, f, indent=1)


if __name__ == '__main__':
    main()
