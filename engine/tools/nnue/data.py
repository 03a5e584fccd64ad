"""Training positions written by xq_gen_data: reading, filtering and the network's inputs.

A record is 50 bytes: 45 bytes of board (two squares a byte, low nibble first, square index
rank * 9 + file, piece code = type 1-7 plus 8 for Black), a flags byte (bit 0 Black to move,
bit 1 in check, bit 2 the best move captures), the search score (int16, side to move), the game
result (int8, side to move) and the ply.
"""
import numpy as np

RECORD = 50
INPUTS = 2 * 7 * 90
PAD = INPUTS  # the index of "no input" (an all-zero row while training)
MAX_PIECES = 32


def load(paths):
    """Board, flags, score, result and game number of every record (games numbered over all files)."""
    chunks, boards, game_ids, first = [], [], [], 0
    for p in paths:
        raw = np.fromfile(p, dtype=np.uint8)
        raw = raw[: len(raw) // RECORD * RECORD]  # a record cut short by a stopped generator
        raw = raw.reshape(-1, RECORD)
        board = np.empty((len(raw), 90), dtype=np.uint8)
        board[:, 0::2] = raw[:, :45] & 15
        board[:, 1::2] = raw[:, :45] >> 4
        ids = games(raw[:, 49], board) + first
        first = int(ids[-1]) + 1 if len(ids) else first
        chunks.append(raw)
        boards.append(board)
        game_ids.append(ids)
    rec = np.concatenate(chunks)
    flags = rec[:, 45]
    score = rec[:, 46:48].copy().view(np.int16).reshape(-1).astype(np.float32)
    result = rec[:, 48].view(np.int8).astype(np.float32)
    return np.concatenate(boards), flags, score, result, np.concatenate(game_ids)


def games(ply, board):
    """Game number of each record of one file. A game's records come together, one a ply, so a record
    continues its predecessor's game when its ply is the next one (the ply stops counting at 255) and
    its board is the one before with one move made (a square emptied, its piece on one other)."""
    ply = ply.astype(np.int32)
    before, after = board[:-1], board[1:]
    changed = before != after
    emptied = changed & (after == 0)
    filled = changed & (after != 0)
    moved = (changed.sum(1) == 2) & (emptied.sum(1) == 1) & (filled.sum(1) == 1)
    moved &= (before * emptied).sum(1) == (after * filled).sum(1)
    follows = moved & ((ply[1:] == ply[:-1] + 1) | ((ply[1:] == 255) & (ply[:-1] == 255)))
    return np.concatenate([[0], np.cumsum(~follows)]).astype(np.int64)


def holdout(game, every, rng):
    """A mask of the records of one game in `every` (at least one game), chosen at random: whole
    games, since the positions of one game are too alike to test on when others are trained on."""
    count = int(game.max()) + 1
    held = rng.permutation(count)[: max(1, count // every)]
    return np.isin(game, held)


def quiet(flags):
    """Positions worth learning a static score from: not in check, best move not a capture."""
    return (flags & 6) == 0


def features(board, stm_black, chunk=1 << 18):
    """Input indices from the side to move's view and from the other side's view, each (N, 32),
    padded with PAD. The ranks are counted from the viewing side's back rank. Worked out a chunk of
    positions at a time: the intermediate arrays take about 100 times the size of the board."""
    parts = [_features(board[i : i + chunk], stm_black[i : i + chunk]) for i in range(0, len(board), chunk)]
    if not parts:
        return _features(board, stm_black)
    return [np.concatenate([p[v] for p in parts]) for v in range(2)]


def _features(board, stm_black):
    n = len(board)
    sq = np.arange(90)
    rank, file = sq // 9, sq % 9
    piece = board.astype(np.int16)
    side = piece >> 3
    ptype = piece & 7
    empty = ptype == 0
    out = []
    for view_is_black in (stm_black, ~stm_black):
        v = view_is_black.astype(np.int16)[:, None]
        r = np.where(v == 1, 9 - rank[None, :], rank[None, :])
        rel = (side != v).astype(np.int16)
        f = (rel * 7 + ptype - 1) * 90 + r * 9 + file[None, :]
        f = np.where(empty, PAD, f).astype(np.int16)
        f.sort(axis=1)
        out.append(np.ascontiguousarray(f[:, :MAX_PIECES]))
    assert all(len(o) == n for o in out)
    return out


def mirror_table():
    """Input index of the same piece on the file mirrored (a-i), PAD kept."""
    t = np.arange(INPUTS + 1)
    base = t[:INPUTS] // 90 * 90
    sq = t[:INPUTS] % 90
    t[:INPUTS] = base + sq // 9 * 9 + (8 - sq % 9)
    return t
