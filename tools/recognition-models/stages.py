"""Which stage limits the recognition: the layout model on boards rectified from the true corners, and on
boards rectified from the pose model's corners, over a set of make_set.py.

    python3 tools/recognition-models/stages.py SET_DIR WEIGHTS_DIR

WEIGHTS_DIR holds pose.pt and layout.pt (train.py writes them next to the ONNX files), or only the
exported models (models/, for instance).
"""
import json
import os
import sys
from collections import defaultdict

import numpy as np
import torch
from PIL import Image

import render
import train


def main():
    folder, weights = sys.argv[1], sys.argv[2]
    torch.set_num_threads(3)
    paths = {}
    for pt, exported in (('pose.pt', train.POSE_FILE), ('layout.pt', train.LAYOUT_FILE)):
        path = os.path.join(weights, pt)
        paths[pt] = path if os.path.exists(path) else os.path.join(weights, exported)
    pose, layout = train.Pose().eval(), train.LayoutNet(wide=train.is_wide(paths['layout.pt'])).eval()
    train.load_weights(pose, paths['pose.pt'])
    train.load_weights(layout, paths['layout.pt'])
    tally = defaultdict(lambda: defaultdict(list))
    for item in json.load(open(os.path.join(folder, 'labels.json'))):
        if item['kind'] == 'photo12mp':
            continue
        img = Image.open(os.path.join(folder, item['file'])).convert('RGB')
        truth = np.array(item['corners'])
        crop, cc = render.pose_crop(img, truth)
        with torch.no_grad():
            _, _, mx, my = pose.expect(train.normalise(torch.from_numpy(np.asarray(crop).copy())[None]))
        # back from crop to picture pixels as the host does (bins of half a crop pixel)
        side = 1.25 * max(img.size)
        k = side / 256
        pred = np.stack([np.round(mx[0].numpy() * 2) / 2, np.round(my[0].numpy() * 2) / 2], 1) * k \
            + [img.width / 2 - side / 2, img.height / 2 - side / 2]
        cell = np.linalg.norm(truth[1] - truth[0]) / 8
        t = tally[item['kind']]
        t['corner error, cells'].append(np.linalg.norm(pred - truth, axis=1).mean() / cell)
        want = render.grid_classes([list(r) for r in item['rows']]).reshape(-1)
        for name, corners in (('true corners', truth), ('pose corners', pred)):
            board = np.asarray(render.layout_crop(img, corners))
            with torch.no_grad():
                got = layout(train.normalise(torch.from_numpy(board.copy())[None]))[0].argmax(1).numpy()
            got[got == 1] = 0
            right = (got == want).mean()
            t[f'squares, {name}'].append(right)
            t[f'boards, {name}'].append(float(right == 1))
    for kind, t in tally.items():
        print(kind, ' '.join(f'{k}: {np.mean(v) * (1 if "cells" in k else 100):.3f}' for k, v in t.items()))


if __name__ == '__main__':
    main()
