"""Quantises a trained network (train.py's OUT.pt) into the network section of the engine's file,
and reads such a section back (train.py --init starts from a shipped network).

    /usr/bin/python3 engine/tools/nnue/export.py OUT.pt network.bin [--description TEXT]

then xq_make_params engine/data/pikafish.nnue engine/data/pikafish.nnue.json --network network.bin
writes the file and its manifest. The layout is the one src/nnue.cpp reads (README: the parameter
file).
"""
import argparse
import struct

import numpy as np
import torch

from data import INPUTS
from model import HIDDEN, L2, L3, OUT_SCALE, Net

ACT = 127  # activations 0..1 become 0..127
W = 128  # int8 weights of the middle layers (the engine shifts their sums right by 7)
WO = 1024  # int16 weights of the output


def fnv1a(b):
    h = 2166136261
    for x in b:
        h = ((h ^ x) * 16777619) & 0xFFFFFFFF
    return h


def read_network(path):
    """The float weights (a Net state dict) of the network in a parameter file (version 2) or a bare
    network section: the quantised values scaled back, the rounding half step taken off again."""
    raw = open(path, "rb").read()
    if raw[:8] == b"BQXQEVAL":
        (count,) = struct.unpack_from("<I", raw, 12)
        raw = raw[20 + 4 * count :]
    if raw[:8] != b"BQXQNNUE":
        raise ValueError(f"{path}: no network section")
    arch = struct.unpack_from("<7I", raw, 8)
    if arch != (1, INPUTS, HIDDEN, L2, L3, OUT_SCALE, 1):
        raise ValueError(f"{path}: another architecture {arch}")
    size, checksum = struct.unpack_from("<II", raw, 68)
    payload = raw[76 : 76 + size]
    if len(payload) != size or fnv1a(payload) != checksum:
        raise ValueError(f"{path}: damaged network section")
    pos = 0

    def take(dtype, count):
        nonlocal pos
        a = np.frombuffer(payload, dtype=dtype, count=count, offset=pos)
        pos += a.nbytes
        return a.astype(np.float64)

    ft_b = take("<i2", HIDDEN) / ACT
    ft_w = take("<i2", INPUTS * HIDDEN).reshape(INPUTS, HIDDEN) / ACT
    lin = take("<i4", INPUTS) / (ACT * WO)
    l1_b = take("<i4", L2) / (ACT * W) - 0.5 / ACT
    l1_w = take("i1", L2 * 2 * HIDDEN).reshape(L2, 2 * HIDDEN) / W
    l2_b = take("<i4", L3) / (ACT * W) - 0.5 / ACT
    l2_w = take("i1", L3 * L2).reshape(L3, L2) / W
    o_b = take("<i4", 1) / (ACT * WO)
    o_w = take("<i2", L3).reshape(1, L3) / WO
    if pos != size:
        raise ValueError(f"{path}: network section of {size} bytes, {pos} expected")
    pad = np.zeros((1, HIDDEN))

    def t(a):
        return torch.from_numpy(np.ascontiguousarray(a)).float()

    return {
        "ft_weight": t(np.concatenate([ft_w, pad])),
        "ft_bias": t(ft_b),
        "linear": t(np.concatenate([lin, [0.0]])[:, None]),
        "l1.weight": t(l1_w),
        "l1.bias": t(l1_b),
        "l2.weight": t(l2_w),
        "l2.bias": t(l2_b),
        "out.weight": t(o_w),
        "out.bias": t(o_b),
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("model")
    ap.add_argument("out")
    ap.add_argument("--description", default="psq 1260x2-128-32-32-1")
    args = ap.parse_args()
    net = Net()
    net.load_state_dict(torch.load(args.model))
    sd = {k: v.detach().numpy().astype(np.float64) for k, v in net.state_dict().items()}

    def q(x, scale, lo, hi, dtype):
        return np.clip(np.rint(x * scale), lo, hi).astype(dtype)

    ft_b = q(sd["ft_bias"], ACT, -992, 992, "<i2")
    ft_w = q(sd["ft_weight"][:INPUTS], ACT, -992, 992, "<i2")  # [inputs][hidden]
    lin = q(sd["linear"][:INPUTS, 0], ACT * WO, -(1 << 24), 1 << 24, "<i4")
    # Half a step (W / 2 in the integer sums) added to the biases makes the engine's shift round to
    # nearest instead of down.
    l1_b = q(sd["l1.bias"] + 0.5 / ACT, ACT * W, -(1 << 24), 1 << 24, "<i4")
    l1_w = q(sd["l1.weight"], W, -128, 127, "i1")  # [out][in]
    l2_b = q(sd["l2.bias"] + 0.5 / ACT, ACT * W, -(1 << 24), 1 << 24, "<i4")
    l2_w = q(sd["l2.weight"], W, -128, 127, "i1")
    o_b = q(sd["out.bias"], ACT * WO, -(1 << 24), 1 << 24, "<i4")
    o_w = q(sd["out.weight"][0], WO, -32768, 32767, "<i2")
    payload = b"".join(a.tobytes() for a in (ft_b, ft_w, lin, l1_b, l1_w, l2_b, l2_w, o_b, o_w))
    desc = args.description.encode()[:31].ljust(32, b"\0")
    header = b"BQXQNNUE" + struct.pack("<7I", 1, INPUTS, HIDDEN, L2, L3, OUT_SCALE, 1) + desc
    header += struct.pack("<II", len(payload), fnv1a(payload))
    with open(args.out, "wb") as f:
        f.write(header + payload)
    print(f"{args.out}: {len(header) + len(payload)} bytes")


if __name__ == "__main__":
    main()
