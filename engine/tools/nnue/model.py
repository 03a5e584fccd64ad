"""The network as trained (floating point); the engine runs the quantised form (src/nnue.cpp)."""
import torch
from torch import nn
from torch.nn import functional as F

from data import INPUTS, PAD

HIDDEN, L2, L3 = 128, 32, 32
OUT_SCALE = 600  # centipawns per unit of output
# Bounds of the quantised weights: int8 at x128, int16 at x1024 (output), int16 at x127 (first layer).
L_LIMIT = 127 / 128
OUT_LIMIT = 32767 / 1024
FT_LIMIT = 992 / 127
LINEAR_LIMIT = (1 << 24) / (127 * 1024)


class Net(nn.Module):
    def __init__(self):
        super().__init__()
        # One row per input, plus the row of "no input" (kept at zero) that pads each position's list.
        self.ft_weight = nn.Parameter(torch.empty(INPUTS + 1, HIDDEN).uniform_(-0.08, 0.08))
        with torch.no_grad():
            self.ft_weight[PAD].zero_()
        self.ft_bias = nn.Parameter(torch.full((HIDDEN,), 0.1))
        # The linear term: material and piece-square values, started from plain piece values (each
        # side's view counts a piece once, so half the value a view).
        value = torch.tensor([0, 200, 200, 420, 950, 460, 80], dtype=torch.float32) / OUT_SCALE / 2
        own = value.repeat_interleave(90)
        self.linear = nn.Parameter(torch.cat([own, -own, torch.zeros(1)]).unsqueeze(1))
        self.l1 = nn.Linear(2 * HIDDEN, L2)
        self.l2 = nn.Linear(L2, L3)
        self.out = nn.Linear(L3, 1)

    def forward(self, us, them):
        n = len(us)
        idx = torch.cat([us, them]).long()
        acc = F.embedding_bag(idx, self.ft_weight, mode="sum", padding_idx=PAD) + self.ft_bias
        lin = F.embedding_bag(idx, self.linear, mode="sum", padding_idx=PAD).squeeze(1)
        x = torch.clamp(torch.cat([acc[:n], acc[n:]], dim=1), 0.0, 1.0)
        x = torch.clamp(self.l1(x), 0.0, 1.0)
        x = torch.clamp(self.l2(x), 0.0, 1.0)
        return (self.out(x).squeeze(1) + lin[:n] - lin[n:]) * OUT_SCALE  # centipawns, side to move

    @torch.no_grad()
    def clip(self):
        self.ft_weight.clamp_(-FT_LIMIT, FT_LIMIT)
        self.ft_bias.clamp_(-FT_LIMIT, FT_LIMIT)
        self.l1.weight.clamp_(-L_LIMIT, L_LIMIT)
        self.l2.weight.clamp_(-L_LIMIT, L_LIMIT)
        self.out.weight.clamp_(-OUT_LIMIT, OUT_LIMIT)
        self.linear.clamp_(-LINEAR_LIMIT, LINEAR_LIMIT)
        self.linear[PAD].zero_()
        self.ft_weight[PAD].zero_()
