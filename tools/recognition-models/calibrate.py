"""The layout model's temperature: the one that gives the set's true classes the highest likelihood, on
boards rectified from the true corners, and what the interface's blanking of pieces under 0.5 does with
it. Fit it on a set of training skins (make_set.py SET --train-skins), never on the evaluation set.

    python3 tools/recognition-models/calibrate.py SET_DIR WEIGHTS_DIR

Then export with it: train.py - OUT --model layout --export --init WEIGHTS_DIR/layout.pt --temperature T
"""
import json
import os
import sys

import numpy as np
import torch
from PIL import Image

import render
import train


def main():
    folder, weights = sys.argv[1], sys.argv[2]
    torch.set_num_threads(2)
    path = os.path.join(weights, 'layout.pt')
    layout = train.LayoutNet(wide=train.is_wide(path)).eval()
    layout.load_state_dict(torch.load(path))
    logits, truth = [], []
    for item in json.load(open(os.path.join(folder, 'labels.json'))):
        if item['kind'] == 'photo12mp':
            continue
        img = Image.open(os.path.join(folder, item['file'])).convert('RGB')
        board = np.asarray(render.layout_crop(img, np.array(item['corners'])))
        with torch.no_grad():
            logits.append(layout.logits(train.normalise(torch.from_numpy(board.copy())[None]))[0])
        truth.append(torch.from_numpy(render.grid_classes([list(r) for r in item['rows']]).reshape(-1)))
    logits, truth = torch.cat(logits), torch.cat(truth)
    best = None
    for t in np.arange(0.3, 1.51, 0.05):
        logp = torch.log_softmax(logits / float(t), 1)
        nll = -logp.gather(1, truth[:, None]).mean().item()
        conf, cls = logp.exp().max(1)
        cls[cls == 1] = 0  # "x" holds no piece
        blanked = (cls > 1) & (conf < 0.5)
        after = torch.where(blanked, torch.zeros_like(cls), cls)
        print(f'temperature {t:.2f}: mean negative log-likelihood {nll:.4f}, squares right '
              f'{(cls == truth).float().mean() * 100:.3f} %, after blanking {(after == truth).float().mean() * 100:.3f} % '
              f'({int(blanked.sum())} blanked, {int((blanked & (cls == truth)).sum())} of them right)')
        if best is None or nll < best[1]:
            best = (t, nll)
    print(f'best temperature {best[0]:.2f}')


if __name__ == '__main__':
    main()
