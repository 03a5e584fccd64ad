"""Trains the pose and layout models on rendered boards and exports them to ONNX.

    python3 tools/recognition-models/train.py OUT_DIR [--samples N] [--minutes M]

Writes OUT_DIR/4_v6-0301.onnx (pose: [1,3,256,256] -> x bins [1,4,512], y bins [1,4,512]) and
OUT_DIR/nano_v3-0319.onnx (layout: [1,3,315,280] -> [1,90,16] class values).
"""
import argparse
import multiprocessing as mp
import os
import random
import time

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

import render

MEAN = np.array([123.675, 116.28, 103.53], dtype=np.float32)
STD = np.array([58.395, 57.12, 57.375], dtype=np.float32)


def to_tensor(img):
    a = (np.asarray(img, dtype=np.float32) - MEAN) / STD
    return a.transpose(2, 0, 1)


def make_batch(args):
    seed, count, held_out = args
    rng = random.Random(seed)
    skins = render.SkinCache(held_out)
    out = []
    for _ in range(count):
        img, corners, grid = render.sample(skins, rng)
        crop, cc = render.pose_crop(img, corners)
        layouts = [np.asarray(render.layout_crop(img, corners, rng, j)) for j in (0.0, 0.12)]
        out.append((np.asarray(crop), cc.astype(np.float32), layouts, render.grid_classes(grid)))
    return out


def conv(ci, co, s=1, d=1):
    return nn.Sequential(nn.Conv2d(ci, co, 3, s, d, dilation=d, bias=False), nn.BatchNorm2d(co), nn.ReLU(inplace=True))


class Pose(nn.Module):
    """Heatmaps at 1/16 of the crop; the expected position of each keypoint, spread into SimCC bins."""

    def __init__(self):
        super().__init__()
        self.body = nn.Sequential(nn.AvgPool2d(2), conv(3, 16, 2), conv(16, 32, 2), conv(32, 32), conv(32, 48, 2),
                                  conv(48, 48, d=2), conv(48, 48, d=4), conv(48, 48, d=6), nn.Conv2d(48, 4, 1))
        g = (torch.arange(16, dtype=torch.float32) + 0.5) * 16 - 0.5  # heatmap cell centres, crop pixels
        self.register_buffer('g', g)
        self.register_buffer('bins', torch.arange(512, dtype=torch.float32) / 2)

    def expect(self, x):
        h = self.body(x)  # [B,4,16,16]
        p = F.softmax(h.flatten(2), dim=2).view_as(h)
        mx = (p.sum(2) * self.g).sum(2)
        my = (p.sum(3) * self.g).sum(2)
        return p, mx, my

    def forward(self, x):
        p, mx, my = self.expect(x)
        mass = (F.avg_pool2d(p, 3, 1, 1) * 9).flatten(2).max(2).values  # probability near the peak
        c = torch.sqrt(mass.clamp(min=1e-6)).unsqueeze(2)
        bx = c * torch.exp(-((self.bins - mx.unsqueeze(2)) ** 2) / 2)
        by = c * torch.exp(-((self.bins - my.unsqueeze(2)) ** 2) / 2)
        return bx, by


PATCH = 28  # pixels around an intersection of the 280 × 315 layout input (a cell is about 31)


def patch_index():
    """Flat indices into a 315 × 280 plane of the 90 patches, intersection by intersection."""
    idx = []
    for r in range(10):
        for c in range(9):
            x = int(round((25 + 43.75 * c) * 0.7)) - PATCH // 2
            y = int(round((25 + r * 400 / 9) * 0.7)) - PATCH // 2
            for dy in range(PATCH):
                for dx in range(PATCH):
                    idx.append(min(max(y + dy, 0), 314) * 280 + min(max(x + dx, 0), 279))
    return torch.tensor(idx, dtype=torch.int64)


class Cell(nn.Module):
    def __init__(self):
        super().__init__()
        self.net = nn.Sequential(conv(3, 16, 2), conv(16, 32, 2), conv(32, 64, 2), nn.Flatten(),
                                 nn.Linear(64 * 16, 96), nn.ReLU(inplace=True), nn.Linear(96, 16))

    def forward(self, x):
        return self.net(x)


class LayoutNet(nn.Module):
    """The patch around each of the 90 intersections, classified into 16 classes by one small network."""

    def __init__(self, cell=None):
        super().__init__()
        self.cell = cell or Cell()
        self.register_buffer('idx', patch_index())

    def forward(self, x):
        b = x.shape[0]
        p = x.flatten(2)[:, :, self.idx].view(b, 3, 90, PATCH, PATCH).transpose(1, 2).reshape(b * 90, 3, PATCH, PATCH)
        return self.cell(p).view(b, 90, 16)


def train_pose(data, minutes):
    model = Pose()
    opt = torch.optim.AdamW(model.parameters(), 2e-3, weight_decay=1e-4)
    xs = torch.tensor(np.stack([to_tensor(d[0]) for d in data]))
    ys = torch.tensor(np.stack([d[1] for d in data]))
    end, step = time.time() + minutes * 60, 0
    total = None
    while time.time() < end:
        idx = torch.randint(0, len(xs), (32,))
        x, y = xs[idx], ys[idx]
        if random.random() < 0.5:  # brightness/contrast jitter on the normalised tensor
            x = x * (0.8 + 0.4 * torch.rand(32, 1, 1, 1)) + 0.3 * (torch.rand(32, 3, 1, 1) - 0.5)
        p, mx, my = model.expect(x)
        loss = (mx - y[..., 0]).abs().mean() + (my - y[..., 1]).abs().mean()
        opt.zero_grad()
        loss.backward()
        opt.step()
        step += 1
        total = loss.item() if total is None else 0.98 * total + 0.02 * loss.item()
        if step % 20 == 0:
            print(f'pose step {step} loss(px) {total:.2f}', flush=True)
    return model.eval()


def train_layout(data, minutes):
    layout = LayoutNet()
    model = layout.cell
    opt = torch.optim.AdamW(model.parameters(), 2e-3, weight_decay=1e-4)
    boards = torch.tensor(np.stack([to_tensor(l) for d in data for l in d[2]]))
    idx = layout.idx
    xs = boards.flatten(2)[:, :, idx].view(len(boards), 3, 90, PATCH, PATCH).transpose(1, 2).reshape(-1, 3, PATCH, PATCH)
    del boards
    ys = torch.tensor(np.stack([d[3].reshape(-1) for d in data for _ in d[2]])).reshape(-1)
    end, step, total = time.time() + minutes * 60, 0, None
    while time.time() < end:
        i = torch.randint(0, len(xs), (256,))
        x = xs[i] * (0.8 + 0.4 * torch.rand(256, 1, 1, 1)) + 0.3 * (torch.rand(256, 3, 1, 1) - 0.5)
        out = model(x)
        loss = F.cross_entropy(out, ys[i])
        opt.zero_grad()
        loss.backward()
        opt.step()
        step += 1
        total = loss.item() if total is None else 0.98 * total + 0.02 * loss.item()
        if step % 20 == 0:
            acc = (out.argmax(1) == ys[i]).float().mean().item()
            print(f'layout step {step} loss {total:.4f} batch squares {acc:.4f}', flush=True)
    return layout.eval()


def export(model, shape, path, outputs):
    torch.onnx.export(model, torch.zeros(shape), path, opset_version=17, input_names=['input'],
                      output_names=outputs, do_constant_folding=True)
    print('wrote', path, os.path.getsize(path), 'bytes')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('out')
    ap.add_argument('--samples', type=int, default=2400)
    ap.add_argument('--minutes', type=float, default=6.0, help='training time of each model')
    ap.add_argument('--seed', type=int, default=7)
    a = ap.parse_args()
    torch.set_num_threads(3)  # the machine is shared
    torch.manual_seed(a.seed)
    random.seed(a.seed)
    os.makedirs(a.out, exist_ok=True)
    t = time.time()
    jobs = [(a.seed * 1000 + i, a.samples // 24, False) for i in range(24)]
    with mp.Pool(3) as pool:
        data = [s for part in pool.imap_unordered(make_batch, jobs) for s in part]
    print(f'{len(data)} samples in {time.time() - t:.0f} s', flush=True)
    layout = train_layout(data, a.minutes)
    export(layout, (1, 3, 315, 280), os.path.join(a.out, 'nano_v3-0319.onnx'), ['logits'])
    pose = train_pose(data, a.minutes)
    export(pose, (1, 3, 256, 256), os.path.join(a.out, '4_v6-0301.onnx'), ['simcc_x', 'simcc_y'])


if __name__ == '__main__':
    main()
