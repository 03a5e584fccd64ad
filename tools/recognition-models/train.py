"""Trains the pose or the layout model on the shards of draw.py and exports it to ONNX.

    python3 tools/recognition-models/train.py CACHE_DIR[,CACHE_DIR...] OUT_DIR --model pose|layout [--minutes M] [--threads T]

Writes OUT_DIR/4_v6-0301.onnx (pose: [1,3,256,256] -> x bins [1,4,512], y bins [1,4,512]) or
OUT_DIR/nano_v3-0319.onnx (layout: [1,3,315,280] -> [1,90,16] class values), and the weights as
OUT_DIR/pose.pt or OUT_DIR/layout.pt (--init continues from such a file). Shards that draw.py adds while
training runs are picked up.
"""
import argparse
import glob
import math
import os
import random
import time
import zipfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

MEAN = torch.tensor([123.675, 116.28, 103.53]).view(1, 3, 1, 1)
STD = torch.tensor([58.395, 57.12, 57.375]).view(1, 3, 1, 1)
POSE_FILE, LAYOUT_FILE = '4_v6-0301.onnx', 'nano_v3-0319.onnx'
POSE_OUTPUTS = ['simcc_x', 'simcc_y', 'closer_look']
REFINE = 1.8  # render.REFINE (train.py does not import the drawing code)


def normalise(u8):
    """[N, H, W, 3] uint8 -> [N, 3, H, W] float, the host's normalisation."""
    return (u8.permute(0, 3, 1, 2).float() - MEAN) / STD


def conv(ci, co, s=1, d=1):
    return nn.Sequential(nn.Conv2d(ci, co, 3, s, d, dilation=d, bias=False), nn.BatchNorm2d(co), nn.ReLU(inplace=True))


def pointwise(ci, co):
    return nn.Sequential(nn.Conv2d(ci, co, 1, bias=False), nn.BatchNorm2d(co), nn.ReLU(inplace=True))


class Pose(nn.Module):
    """Heat maps at 1/8 of the crop (32 × 32) from an encoder with a short decoder; each keypoint's
    position is the expectation under its map, spread into SimCC bins for the host."""

    def __init__(self):
        super().__init__()
        self.s64 = nn.Sequential(conv(3, 16, 2), conv(16, 32, 2))
        self.s32 = conv(32, 48, 2)
        self.s16 = conv(48, 64, 2)
        self.s8 = nn.Sequential(conv(64, 96, 2), conv(96, 96, d=2), conv(96, 96, d=4))
        self.up16 = nn.Sequential(pointwise(96 + 64, 64), conv(64, 64))
        self.up32 = pointwise(64 + 48, 32)
        self.head = nn.Conv2d(32, 4, 3, 1, 1)
        self.register_buffer('g', (torch.arange(32, dtype=torch.float32) + 0.5) * 8 - 0.5)
        self.register_buffer('bins', torch.arange(512, dtype=torch.float32) / 2)

    def maps(self, x):
        a32 = self.s32(self.s64(x))
        a16 = self.s16(a32)
        a8 = self.s8(a16)
        u16 = self.up16(torch.cat([F.interpolate(a8, scale_factor=2.0, mode='nearest'), a16], 1))
        u32 = self.up32(torch.cat([F.interpolate(u16, scale_factor=2.0, mode='nearest'), a32], 1))
        return self.head(u32)  # [B, 4, 32, 32]

    def expect(self, x):
        h = self.maps(x)
        p = F.softmax(h.flatten(2), dim=2).view_as(h)
        mx = (p.sum(2) * self.g).sum(2)
        my = (p.sum(3) * self.g).sum(2)
        return h, p, mx, my

    def forward(self, x):
        """The host's SimCC bins, and a third output: the scale of the closer look the model was trained
        for (render.REFINE), which tells the host to look at the found grid again."""
        _, p, mx, my = self.expect(x)
        mass = (F.avg_pool2d(p, 3, 1, 1) * 9).flatten(2).max(2).values  # probability near the peak
        c = torch.sqrt(mass.clamp(min=1e-6)).unsqueeze(2)
        bx = c * torch.exp(-((self.bins - mx.unsqueeze(2)) ** 2) / 2)
        by = c * torch.exp(-((self.bins - my.unsqueeze(2)) ** 2) / 2)
        return bx, by, torch.full((1,), REFINE)


PATCH = 36  # pixels around an intersection of the 280 × 315 layout input (a cell is about 31)


def patch_origins():
    """Top-left pixel of the patch of each intersection, rows first: [90, 2] as (y, x)."""
    out = []
    for r in range(10):
        for c in range(9):
            # intersection at board-crop pixel (25 + 43.75 c, 25 + r 400 / 9); layout pixel = (p + 0.5) 0.7 - 0.5
            x = (25 + 43.75 * c + 0.5) * 0.7 - 0.5
            y = (25 + r * 400 / 9 + 0.5) * 0.7 - 0.5
            out.append((int(round(y)) - PATCH // 2, int(round(x)) - PATCH // 2))
    return torch.tensor(out, dtype=torch.int64)


def patch_index(origins, shift=None):
    """Flat indices into a 315 × 280 plane: [n, PATCH * PATCH], edges repeated."""
    o = origins if shift is None else origins + shift
    r = torch.arange(PATCH)
    ys = (o[:, :1] + r).clamp(0, 314)
    xs = (o[:, 1:] + r).clamp(0, 279)
    return (ys[:, :, None] * 280 + xs[:, None, :]).flatten(1)


class Residual(nn.Module):
    """relu(x + bn(conv(x))): a layer added to a trained network starts as the identity (its batch norm's
    scale starts at zero), so growing a network keeps what it has learnt."""

    def __init__(self, c):
        super().__init__()
        self.conv = nn.Conv2d(c, c, 3, 1, 1, bias=False)
        self.bn = nn.BatchNorm2d(c)
        nn.init.zeros_(self.bn.weight)

    def forward(self, x):
        return F.relu(x + self.bn(self.conv(x)))


class Cell(nn.Module):
    """One intersection's 36 × 36 patch -> 16 class values: convolutions of 16, 32, 64 and 64 channels,
    128 dense units (the committed model)."""

    def __init__(self):
        super().__init__()
        self.net = nn.Sequential(conv(3, 16, 2), conv(16, 32, 2), conv(32, 64), conv(64, 64, 2), nn.Flatten(),
                                 nn.Dropout(0.2), nn.Linear(64 * 25, 128), nn.ReLU(inplace=True), nn.Linear(128, 16))

    def forward(self, x):
        return self.net(x)


class WideCell(nn.Module):
    """A larger cell network (--wide): a residual layer at 18 × 18 keeps the strokes of the lettering,
    wider layers after it, 256 dense units; about six times the multiply-adds of Cell."""

    def __init__(self):
        super().__init__()
        self.net = nn.Sequential(conv(3, 32, 2), Residual(32), conv(32, 64, 2), conv(64, 96), Residual(96),
                                 conv(96, 96, 2), nn.Flatten(), nn.Dropout(0.2), nn.Linear(96 * 25, 256),
                                 nn.ReLU(inplace=True), nn.Linear(256, 16))

    def forward(self, x):
        return self.net(x)


# where each weight of Cell goes in WideCell
GROWN_FROM = {'net.0.': 'net.0.', 'net.1.': 'net.2.', 'net.2.': 'net.3.', 'net.3.': 'net.5.', 'net.6.': 'net.8.',
              'net.8.': 'net.10.'}


def grow(model, old):
    """Starts a WideCell from the weights of a Cell (`old`, its state dict): each old tensor fills the leading part of its new one, the new
    units' weights into the old units are zero, so the grown network computes what the old one did."""
    new = model.state_dict()
    with torch.no_grad():
        for name, t in old.items():
            prefix = next(p for p in GROWN_FROM if name.startswith(p))
            target = new[GROWN_FROM[prefix] + name[len(prefix):]]
            if t.dim() == 0:
                target.copy_(t)
                continue
            if t.dim() >= 2:  # a unit of the old width reads nothing from the new units before it
                target[:t.shape[0], t.shape[1]:] = 0
            target[tuple(slice(0, n) for n in t.shape)] = t


class LayoutNet(nn.Module):
    """The patch around each of the 90 intersections, classified into 16 classes by one small network.
    The outputs are class probabilities, so that the interface's confidence limit (0.5) means something;
    `temperature` divides the class values first (calibrate.py fits it: training leaves them too soft)."""

    def __init__(self, temperature=1.0, wide=False):
        super().__init__()
        self.cell = WideCell() if wide else Cell()
        self.temperature = temperature
        self.register_buffer('idx', patch_index(patch_origins()).flatten())

    def logits(self, x):
        b = x.shape[0]
        p = x.flatten(2)[:, :, self.idx].view(b, 3, 90, PATCH, PATCH).transpose(1, 2).reshape(b * 90, 3, PATCH, PATCH)
        return self.cell(p).view(b, 90, 16)

    def forward(self, x):
        return F.softmax(self.logits(x) / self.temperature, dim=2)


def caches(spec):
    """CACHE[*W],CACHE[*W],...: each folder with the weight W (1 by default) of its samples in the batches."""
    out = []
    for part in spec.split(','):
        folder, _, weight = part.partition('*')
        out.append((folder, float(weight or 1)))
    return out


def stored_arrays(path, keys):
    """Where the arrays `keys` of an .npz written by np.savez (members stored, not compressed) lie in the
    file: {key: (offset of the first element, shape, dtype)}."""
    out = {}
    with zipfile.ZipFile(path) as z, open(path, 'rb') as f:
        for k in keys:
            info = z.getinfo(k + '.npy')
            if info.compress_type != zipfile.ZIP_STORED:
                raise ValueError(f'{path}: {k} is compressed; the cache must be written by np.savez')
            f.seek(info.header_offset)
            head = f.read(30)  # the member's local header: its name and extra field follow
            f.seek(info.header_offset + 30 + int.from_bytes(head[26:28], 'little') + int.from_bytes(head[28:30], 'little'))
            version = np.lib.format.read_magic(f)
            read_header = np.lib.format.read_array_header_1_0 if version == (1, 0) else np.lib.format.read_array_header_2_0
            shape, fortran, dtype = read_header(f)
            if fortran:
                raise ValueError(f'{path}: {k} is in Fortran order')
            out[k] = (f.tell(), shape, dtype)
    return out


class Shards:
    """The cache's arrays of some keys, read from the shards' files sample by sample as batches need them
    (so a cache far larger than memory can be trained on; the page cache keeps what is read often);
    refresh() picks up shards that draw.py has added. A folder of weight W gives W times as many samples
    per sample it holds as a folder of weight 1."""

    def __init__(self, spec, keys):
        self.folders, self.keys, self.seen, self.parts, self.weights = caches(spec), keys, set(), [], []

    def refresh(self):
        for folder, weight in self.folders:
            for path in sorted(glob.glob(os.path.join(folder, 'shard-*[0-9].npz'))):
                if path not in self.seen:
                    arrays = stored_arrays(path, self.keys)
                    self.parts.append((path, arrays))
                    self.weights.append(weight * self.count(len(self.parts) - 1))
                    self.seen.add(path)
        return sum(self.count(s) for s in range(len(self.parts)))

    def count(self, s):
        return self.parts[s][1][self.keys[0]][1][0]

    def sample(self, s, i):
        """Sample i of shard s: {key: its array}."""
        path, arrays = self.parts[s]
        out = {}
        with open(path, 'rb') as f:
            for k, (offset, shape, dtype) in arrays.items():
                n = int(np.prod(shape[1:], dtype=np.int64)) * dtype.itemsize
                data = os.pread(f.fileno(), n, offset + i * n)
                out[k] = torch.from_numpy(np.frombuffer(data, dtype).reshape(shape[1:]).copy())
        return out

    def take(self, n):
        """n random samples: a dict of stacked arrays."""
        shards = random.choices(range(len(self.parts)), self.weights, k=n)
        picks = [self.sample(s, random.randrange(self.count(s))) for s in shards]
        return {k: torch.stack([p[k] for p in picks]) for k in self.keys}


def batches(shards, n, name):
    """Batches of n samples without end, the next one read in a thread while the caller trains on this
    one; every 200 batches the shards that draw.py has added are picked up."""
    with ThreadPoolExecutor(1) as pool:
        shards.refresh()
        ahead, step = pool.submit(shards.take, n), 0
        while True:
            batch = ahead.result()
            step += 1
            if step % 200 == 0:
                print(name, 'samples', shards.refresh(), flush=True)
            ahead = pool.submit(shards.take, n)
            yield batch


def is_wide(path):
    """Whether the layout weights (layout.pt or an exported model) are those of a WideCell."""
    if not path.endswith('.onnx'):
        return 'cell.net.4.conv.weight' in torch.load(path)
    import onnx
    return sum(n.op_type == 'Conv' for n in onnx.load(path).graph.node) == 6


def load_weights(model, path):
    """Weights from a .pt file, or from an exported model (.onnx): the export folds each batch norm into
    its convolution, so the batch norms become identities that carry the folded biases."""
    if not path.endswith('.onnx'):
        state = torch.load(path)
        if isinstance(model, LayoutNet) and isinstance(model.cell, WideCell) and not is_wide(path):  # grow a Cell
            model.load_state_dict({k: v for k, v in state.items() if not k.startswith('cell.')}, strict=False)
            grow(model.cell, {k[5:]: v for k, v in state.items() if k.startswith('cell.')})
            return
        model.load_state_dict(state)
        return
    import onnx
    from onnx import numpy_helper
    graph = onnx.load(path).graph
    inits = {i.name: torch.from_numpy(numpy_helper.to_array(i).copy()) for i in graph.initializer}
    convs = [n for n in graph.node if n.op_type == 'Conv']
    dense = [n for n in graph.node if n.op_type in ('Gemm', 'MatMul')]
    mods = list(model.modules())
    conv_mods = [m for m in mods if isinstance(m, nn.Conv2d)]
    lin_mods = [m for m in mods if isinstance(m, nn.Linear)]
    assert len(convs) == len(conv_mods) and len(dense) == len(lin_mods), 'not this architecture'
    with torch.no_grad():
        for node, m in zip(convs, conv_mods):
            m.weight.copy_(inits[node.input[1]])
            bias = inits[node.input[2]] if len(node.input) > 2 else torch.zeros(m.out_channels)
            if m.bias is not None:
                m.bias.copy_(bias)
                continue
            bn = mods[mods.index(m) + 1]
            bn.weight.fill_(1)
            bn.bias.copy_(bias)
            bn.running_mean.zero_()
            bn.running_var.fill_(1 - bn.eps)
        for node, m in zip(dense, lin_mods):
            w = inits[node.input[1]]
            transposed = node.op_type == 'MatMul' or not any(a.name == 'transB' and a.i for a in node.attribute)
            m.weight.copy_(w.t() if transposed else w)
            bias_node = next((n for n in graph.node if n.op_type == 'Add' and node.output[0] in n.input), None)
            bias = inits[node.input[2]] if len(node.input) > 2 else inits[[i for i in bias_node.input if i in inits][0]]
            m.bias.copy_(bias)


def keep_folded_norms(model):
    """Batch norms that carry folded weights (load_weights from an exported model) keep their fixed
    statistics in training: the batch's own would undo the folding."""
    for m in model.modules():
        if isinstance(m, nn.BatchNorm2d) and not m.running_mean.any() and torch.all(m.running_var == 1 - m.eps):
            m.eval()


def near_in(cache):
    first = sorted(glob.glob(os.path.join(caches(cache)[0][0], 'shard-*[0-9].npz')))
    if not first:
        return True
    with np.load(first[0]) as z:
        return 'near' in z.files


def colour_jitter(x):
    n = x.shape[0]
    x = x * (0.75 + 0.5 * torch.rand(n, 1, 1, 1)) + 0.4 * (torch.rand(n, 1, 1, 1) - 0.5)
    return x + 0.15 * (torch.rand(n, 3, 1, 1) - 0.5)


def lr_at(t, lr):
    return lr * (0.02 + 0.98 * 0.5 * (1 + math.cos(math.pi * min(t, 1.0))))


class Checkpoints:
    """Every `every` minutes of training, the weights and their export in OUT/at-MMM/, so that a long run
    can be measured while it goes on."""

    def __init__(self, every, save):
        self.every, self.save, self.start, self.done = every, save, time.time(), 0

    def __call__(self, model):
        if not self.every:
            return
        minutes = (time.time() - self.start) / 60
        if minutes >= (self.done + 1) * self.every:
            self.done += 1
            model.eval()
            self.save(model, f'at-{int(minutes):03d}')
            model.train()
            keep_folded_norms(model)


def train_pose(cache, minutes, init, peak_lr, checkpoint=None):
    model = Pose()
    if init:
        load_weights(model, init)
    opt = torch.optim.AdamW(model.parameters(), 2e-3, weight_decay=1e-4)
    keep_folded_norms(model)
    # half of each batch the picture's crop, half the closer look around the grid (caches drawn before
    # the closer look have only the first)
    keys = ['pose', 'pose_xy', 'near', 'near_xy'] if near_in(cache) else ['pose', 'pose_xy']
    stream = batches(Shards(cache, keys), 32, 'pose')
    start, step, total, err = time.time(), 0, None, None
    gy, gx = torch.meshgrid(model.g, model.g, indexing='ij')
    while True:
        t = (time.time() - start) / (minutes * 60)
        if t >= 1:
            break
        for group in opt.param_groups:
            group['lr'] = lr_at(t, peak_lr)
        batch = next(stream)
        x, y = batch['pose'], batch['pose_xy'].clone()
        if 'near' in batch:
            x = torch.cat([x[:16], batch['near'][16:]])
            y = torch.cat([y[:16], batch['near_xy'][16:]])
        x = normalise(x)
        if random.random() < 0.5:  # left-right mirror: keypoints 0 <-> 1, 2 <-> 3
            x, y = x.flip(3), y[:, [1, 0, 3, 2]]
            y[..., 0] = 255 - y[..., 0]
        if random.random() < 0.5:  # upside down: keypoints 0 <-> 2, 1 <-> 3
            x, y = x.flip(2), y[:, [2, 3, 0, 1]]
            y[..., 1] = 255 - y[..., 1]
        x = colour_jitter(x)
        h, p, mx, my = model.expect(x)
        l1 = (mx - y[..., 0]).abs().mean() + (my - y[..., 1]).abs().mean()
        # a peaked map: cross-entropy against a narrow bell at the true corner (keeps the confidence high)
        d2 = (gx - y[..., 0, None, None]) ** 2 + (gy - y[..., 1, None, None]) ** 2
        target = torch.softmax((-d2 / (2 * 6.0 ** 2)).flatten(2), 2)
        ce = -(target * F.log_softmax(h.flatten(2), 2)).sum(2).mean()
        loss = l1 + 2.0 * ce
        opt.zero_grad()
        loss.backward()
        opt.step()
        step += 1
        e = (torch.hypot(mx - y[..., 0], my - y[..., 1])).mean().item()
        err = e if err is None else 0.98 * err + 0.02 * e
        total = loss.item() if total is None else 0.98 * total + 0.02 * loss.item()
        if checkpoint:
            checkpoint(model)
        if step % 50 == 0:
            print(f'pose step {step} loss {total:.3f} corner error (crop px) {err:.2f}', flush=True)
    return model.eval()


def train_layout(cache, minutes, init, peak_lr, checkpoint=None, wide=False):
    layout = LayoutNet(wide=wide)
    if init:
        load_weights(layout, init)
    model = layout.cell
    keep_folded_norms(model)
    opt = torch.optim.AdamW(model.parameters(), 2e-3, weight_decay=1e-4)
    stream = batches(Shards(cache, ['boards', 'classes']), 24, 'layout')
    origins = patch_origins()
    start, step, total, acc = time.time(), 0, None, None
    while True:
        t = (time.time() - start) / (minutes * 60)
        if t >= 1:
            break
        for group in opt.param_groups:
            group['lr'] = lr_at(t, peak_lr)
        batch = next(stream)
        # 16 intersections of each of 24 boards, pieces picked more often than the many empty points
        cls = batch['classes'].view(24, 90)
        pick = torch.multinomial((cls > 1).float() + 0.6, 16, replacement=False)  # [24, 16]
        planes = batch['boards'][torch.arange(24), torch.randint(0, 2, (24,))].reshape(24, -1, 3)
        cell = pick.reshape(-1)
        idx = patch_index(origins[cell], torch.randint(-2, 3, (len(cell), 2))).view(24, -1)  # [24, 16*P*P]
        x = torch.gather(planes, 1, idx[:, :, None].expand(-1, -1, 3)).view(len(cell), PATCH, PATCH, 3)
        x = colour_jitter(normalise(x))
        grey = torch.rand(len(cell)) < 0.03  # colourless photographs (few: colour is read from the ink)
        x[grey] = x[grey].mean(1, keepdim=True).expand(-1, 3, -1, -1)
        y = cls.gather(1, pick).reshape(-1)
        out = model(x)
        loss = F.cross_entropy(out, y, label_smoothing=0.02)
        opt.zero_grad()
        loss.backward()
        opt.step()
        step += 1
        a = (out.argmax(1) == y).float().mean().item()
        acc = a if acc is None else 0.98 * acc + 0.02 * a
        total = loss.item() if total is None else 0.98 * total + 0.02 * loss.item()
        if checkpoint:
            checkpoint(layout)
        if step % 50 == 0:
            print(f'layout step {step} loss {total:.4f} batch points right {acc:.4f}', flush=True)
    return layout.eval()


def export(model, shape, path, outputs):
    torch.onnx.export(model, torch.zeros(shape), path, opset_version=17, input_names=['input'],
                      output_names=outputs, do_constant_folding=True)
    print('wrote', path, os.path.getsize(path), 'bytes', flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('cache')
    ap.add_argument('out')
    ap.add_argument('--model', choices=['pose', 'layout'], required=True)
    ap.add_argument('--minutes', type=float, default=25.0)
    ap.add_argument('--threads', type=int, default=3, help='the machine is shared: 3 at most')
    ap.add_argument('--init', help='weights to start from (pose.pt or layout.pt, or an exported model)')
    ap.add_argument('--export', action='store_true', help='only export the weights of --init')
    ap.add_argument('--lr', type=float, default=2e-3, help='the peak learning rate (lower to refine --init weights)')
    ap.add_argument('--seed', type=int, default=7)
    ap.add_argument('--every', type=float, default=0, help='minutes between checkpoints in OUT/at-MMM/ (0: none)')
    ap.add_argument('--wide', action='store_true',
                    help='layout: train the larger cell network (WideCell), grown from --init if that is a Cell')
    ap.add_argument('--temperature', type=float, default=1.0,
                    help='layout: divide the class values by this before the softmax in the exported model')
    a = ap.parse_args()
    torch.set_num_threads(a.threads)
    torch.manual_seed(a.seed)
    random.seed(a.seed)
    os.makedirs(a.out, exist_ok=True)
    if a.export:
        model = (Pose() if a.model == 'pose' else LayoutNet(a.temperature, is_wide(a.init))).eval()
        load_weights(model, a.init)
        name, shape, outputs = ((POSE_FILE, (1, 3, 256, 256), POSE_OUTPUTS) if a.model == 'pose'
                                else (LAYOUT_FILE, (1, 3, 315, 280), ['probabilities']))
        export(model, shape, os.path.join(a.out, name), outputs)
    else:
        def save(model, folder):
            os.makedirs(folder, exist_ok=True)
            if a.model == 'pose':
                torch.save(model.state_dict(), os.path.join(folder, 'pose.pt'))
                export(model, (1, 3, 256, 256), os.path.join(folder, POSE_FILE), POSE_OUTPUTS)
            else:
                torch.save(model.state_dict(), os.path.join(folder, 'layout.pt'))
                trained, model.temperature = model.temperature, a.temperature
                export(model, (1, 3, 315, 280), os.path.join(folder, LAYOUT_FILE), ['probabilities'])
                model.temperature = trained

        checkpoint = Checkpoints(a.every, lambda model, tag: save(model, os.path.join(a.out, tag)))
        if a.model == 'pose':
            model = train_pose(a.cache, a.minutes, a.init, a.lr, checkpoint)
        else:
            model = train_layout(a.cache, a.minutes, a.init, a.lr, checkpoint, a.wide or bool(a.init and is_wide(a.init)))
        save(model, a.out)


if __name__ == '__main__':
    main()
