"""Training and evaluation images of xiangqi boards drawn with the application's own skins.

Each sample is a board skin with pieces in a random (near-)legal position, placed into screenshot-like
surroundings or a photo-like view, with its four grid corners (keypoint order: top-left, top-right,
bottom-left, bottom-right of the picture) and the label of each of the 90 intersections, row 0 first.
"""
import glob
import io
import os
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

import art

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SKINS = os.path.join(ROOT, 'assets', 'images')
# The grid of every board skin image (1044 × 1181), as the board view places it.
GRID = (70.14, 976.71, 71.82, 1112.18)
LABELS = ['.', 'x', 'K', 'A', 'B', 'N', 'R', 'C', 'P', 'k', 'a', 'b', 'n', 'r', 'c', 'p']
PIECE_FILES = {'K': 'king', 'A': 'shi', 'B': 'elephant', 'N': 'knight', 'R': 'rook', 'C': 'cannon', 'P': 'pawn'}
# Skins kept out of training, to measure how the models do on skins they never saw.
HELD_OUT_BOARDS = {'pc-board-5', 'pc-board-17', 'shark-dark-wood'}
HELD_OUT_PIECES = {'pc-piece-7', 'pc-piece-19', 'shark-dark-wood'}


def skin_name(path):
    parts = path.split(os.sep)
    return os.path.splitext(parts[-1])[0] if parts[-1] != 'board.webp' else parts[-2]


def list_skins(held_out):
    boards = sorted(glob.glob(os.path.join(SKINS, 'board-skins', '**', '*.webp'), recursive=True))
    pieces = sorted(os.path.dirname(p) for p in glob.glob(os.path.join(SKINS, 'piece-skins', '**', 'red_king.webp'),
                                                          recursive=True))
    piece_name = lambda p: os.path.basename(os.path.dirname(p) if p.endswith('pieces') else p)
    boards = [b for b in boards if (skin_name(b) in HELD_OUT_BOARDS) == held_out]
    pieces = [p for p in pieces if (piece_name(p) in HELD_OUT_PIECES) == held_out]
    return boards, pieces


class SkinCache:
    def __init__(self, held_out=False):
        self.boards, self.pieces = list_skins(held_out)
        self._b, self._p = {}, {}

    def board(self, path):
        if path not in self._b:
            self._b[path] = Image.open(path).convert('RGB').resize((522, 590), Image.LANCZOS)
        return self._b[path]

    def piece(self, folder, label):
        key = (folder, label)
        if key not in self._p:
            colour = 'red' if label.isupper() else 'black'
            img = Image.open(os.path.join(folder, f'{colour}_{PIECE_FILES[label.upper()]}.webp')).convert('RGBA')
            self._p[key] = img.resize((64, 64), Image.LANCZOS)
        return self._p[key]


def piece_style(rng, red):
    """Disc and ink colours of a made-up piece skin for one side: light disc with coloured ink, or the
    reverse (a red or dark disc with light ink), as some real skins have."""
    light = [rng.uniform(200, 255), rng.uniform(185, 245), rng.uniform(150, 235)]
    if red:
        colour = [rng.uniform(150, 235), rng.uniform(10, 80), rng.uniform(10, 80)]
    else:
        colour = [rng.uniform(0, 70)] * 3
        colour = [c + rng.uniform(-10, 25) for c in colour]
    return (light, colour) if rng.random() < 0.5 else (colour, light)


# Lettered pieces drawn from fonts (training only): the characters a set may carry for each piece, so
# that the layout model learns the characters' shapes and not only those of our skins' lettering.
LETTERS = {'K': '帥帅', 'A': '仕士', 'B': '相', 'N': '傌馬', 'R': '俥車', 'C': '炮砲', 'P': '兵',
           'k': '將将', 'a': '士仕', 'b': '象', 'n': '馬马', 'r': '車车', 'c': '砲包炮', 'p': '卒'}
FONTS = sorted(glob.glob('/usr/share/fonts/opentype/noto/Noto*CJK-*.ttc'))  # fonts-noto-cjk


def piece_styles(rng):
    """Made-up disc and ink colours of both sides: each side on its own (piece_style), or, in some of the
    sets (art.INK_SIDED), both on one disc colour and told apart by the ink (art.ink_sided)."""
    if rng.random() < art.INK_SIDED:
        disc, ink = art.ink_sided(rng)
        return {side: (disc, ink[side]) for side in (True, False)}
    return {side: piece_style(rng, side) for side in (True, False)}


def lettered_set(rng):
    """The look of one made-up lettered set: font, weight, ring, and each side's disc and ink colours."""
    return {'font': ImageFont.truetype(rng.choice(FONTS), 40, index=rng.randrange(5)),
            'stroke': rng.choice([0, 0, 1, 2]), 'ring': rng.random() < 0.6, 'size': rng.uniform(0.55, 0.75),
            'stretch': rng.uniform(0.85, 1.15), 'styles': piece_styles(rng)}


def lettered_piece(rng, look, label):
    """A 64 × 64 piece of a lettered set: a shaded disc, maybe an inner ring, one character."""
    disc, ink = look['styles'][label.isupper()]
    big = 128
    img = Image.new('RGBA', (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([4, 4, big - 5, big - 5], fill=tuple(int(v * 0.8) for v in disc) + (255,))
    d.ellipse([8, 6, big - 9, big - 11], fill=tuple(int(v) for v in disc) + (255,))
    if look['ring']:
        d.ellipse([18, 16, big - 19, big - 21], outline=tuple(int(v) for v in ink) + (255,), width=3)
    text = Image.new('L', (big, big), 0)
    letter = rng.choice(LETTERS[label])
    ImageDraw.Draw(text).text((big / 2, big / 2 - 2), letter, font=look['font'], fill=255, anchor='mm',
                              stroke_width=look['stroke'], stroke_fill=255)
    side = int(big * look['size'])
    box = text.getbbox() or (0, 0, big, big)
    glyph = text.crop(box).resize((max(1, int(side * look['stretch'])), side), Image.BILINEAR)
    if rng.random() < 0.1:  # now and then a letter upside down (sets drawn for the other side)
        glyph = glyph.rotate(180)
    mask = Image.new('L', (big, big), 0)
    mask.paste(glyph, ((big - glyph.width) // 2, (big - glyph.height) // 2 - 2))
    img.paste(Image.new('RGBA', (big, big), tuple(int(v) for v in ink) + (255,)), (0, 0), mask)
    return img.resize((64, 64), Image.LANCZOS)


def recolour(piece, style):
    """The piece with its disc and its ink (whatever differs from the disc's usual colour) painted anew,
    keeping the shading."""
    a = np.asarray(piece).astype(np.float32)
    rgb, alpha = a[..., :3], a[..., 3]
    opaque = alpha > 128
    disc = np.median(rgb[opaque], axis=0)
    ink = np.clip(np.linalg.norm(rgb - disc, axis=2) / 90 - 0.15, 0, 1)[..., None]
    luma = rgb.mean(2, keepdims=True)
    shade = (luma - np.median(luma[opaque])) * 0.35 * (1 - ink)
    out = np.array(style[0]) * (1 - ink) + np.array(style[1]) * ink + shade
    return Image.fromarray(np.dstack([np.clip(out, 0, 255), alpha]).astype(np.uint8), 'RGBA')


def random_position(rng, legal=False, mirror=True):
    """A 10 × 9 grid of labels, Black at the top unless flipped; kings, advisors and elephants on their
    points; pawns anywhere now and then unless legal (then only where a set-up position allows them)."""
    grid = [['.'] * 9 for _ in range(10)]
    free = {(r, c) for r in range(10) for c in range(9)}

    def put(label, squares):
        squares = [s for s in squares if s in free]
        if squares:
            s = rng.choice(squares)
            free.discard(s)
            grid[s[0]][s[1]] = label

    dense = rng.random()
    if rng.random() < OPENING:
        return opening_position(rng, legal, mirror)
    for red in (True, False):
        home = range(7, 10) if red else range(0, 3)
        palace = [(r, c) for r in home for c in (3, 4, 5)]
        put('K' if red else 'k', palace)
        own = range(5, 10) if red else range(0, 5)
        counts = {'A': 2, 'B': 2, 'N': 2, 'R': 2, 'C': 2, 'P': 5}
        for p, n in counts.items():
            for _ in range(n):
                if rng.random() > 0.25 + 0.75 * dense:
                    continue
                if p == 'A':
                    sq = [(r, c) for r, c in palace if (r + c) % 2 == (0 if red else 1)]
                elif p == 'B':
                    sq = [(r, c) for r in own for c in range(9) if r in ((5, 7, 9) if red else (0, 2, 4)) and c % 2 == 0]
                elif p == 'P' and rng.random() < 0.6:
                    sq = [(6 if red else 3, c) for c in range(0, 9, 2)]
                elif p == 'P' and legal:  # across the river, or on a home square
                    sq = [(r, c) for r in range(10) for c in range(9)
                          if (r <= 4 if red else r >= 5) or (r in ((5, 6) if red else (3, 4)) and c % 2 == 0)]
                else:
                    sq = list(free)
                put(p if red else p.lower(), sq)
    if rng.random() < 0.5:  # flipped view: Red at the top
        grid = [row[::-1] for row in grid[::-1]]
    if mirror and rng.random() < 0.3:  # mirrored view
        grid = [row[::-1] for row in grid]
    return grid


# Pictures of real games are mostly of their opening and middle game: full back ranks whose pieces
# touch, which random material seldom gives.
OPENING = 0.35
START = ['rnbakabnr', '.........', '.c.....c.', 'p.p.p.p.p', '.........',
         '.........', 'P.P.P.P.P', '.C.....C.', '.........', 'RNBAKABNR']


def opening_position(rng, legal=False, mirror=True):
    """The starting position with some pieces taken and a few horses, chariots, cannons and pawns moved."""
    grid = [list(row) for row in START]
    gone = rng.uniform(0, 0.35)
    for r in range(10):
        for c in range(9):
            if grid[r][c] not in '.Kk' and rng.random() < gone:
                grid[r][c] = '.'
    for _ in range(rng.randrange(0, 7)):
        pieces = [(r, c) for r in range(10) for c in range(9) if grid[r][c] in 'NRCPnrcp']
        if not pieces:
            break
        r, c = rng.choice(pieces)
        label = grid[r][c]
        free = [(r2, c2) for r2 in range(10) for c2 in range(9) if grid[r2][c2] == '.']
        if label in 'Pp':  # a pawn one step on (or sideways across the river), as a set-up allows
            red = label == 'P'
            free = [(r2, c2) for r2, c2 in free if (r2 == r - 1 if red else r2 == r + 1) and c2 == c
                    or (c2 in (c - 1, c + 1) and r2 == r and (r <= 4 if red else r >= 5))]
        if free:
            r2, c2 = rng.choice(free)
            grid[r][c], grid[r2][c2] = '.', label
    if rng.random() < 0.5:  # flipped view: Red at the top
        grid = [row[::-1] for row in grid[::-1]]
    if mirror and rng.random() < 0.3:  # mirrored view
        grid = [row[::-1] for row in grid]
    return grid


def draw_board(skins, rng, grid, vary=False):
    board = skins.board(rng.choice(skins.boards)).copy()
    if vary and rng.random() < 0.5:  # training only: other woods and prints: the board's colour and contrast vary
        arr = np.asarray(board).astype(np.float32)
        arr = (arr - arr.mean()) * rng.uniform(0.7, 1.3) + arr.mean() + np.array([rng.uniform(-25, 25) for _ in range(3)])
        board = Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8))
    pieces = rng.choice(skins.pieces)
    sx, sy = board.width / 1044, board.height / 1181
    x0, x1, y0, y1 = GRID[0] * sx, GRID[1] * sx, GRID[2] * sy, GRID[3] * sy
    cell = (x1 - x0) / 8
    lettered = lettered_set(rng) if vary and FONTS and rng.random() < 0.25 else None
    styles = piece_styles(rng) if vary and rng.random() < 0.35 else None
    size = int(round(cell * rng.uniform(0.84, 1.02)))
    wobble = cell * rng.uniform(0, 0.05)  # pieces not exactly on their points
    draw = ImageDraw.Draw(board, 'RGBA')
    if rng.random() < 0.4:  # last-move highlights
        for _ in range(2):
            r, c = rng.randrange(10), rng.randrange(9)
            x, y = x0 + c * cell, y0 + r * (y1 - y0) / 9
            draw.rectangle([x - cell / 2, y - cell / 2, x + cell / 2, y + cell / 2], fill=(255, 220, 60, 90))
    for r in range(10):
        for c in range(9):
            label = grid[r][c]
            if label == '.':
                continue
            if lettered:
                img = lettered_piece(rng, lettered, label)
            else:
                img = skins.piece(pieces, label)
                if styles:
                    img = recolour(img, styles[label.isupper()])
            img = img.resize((size, size), Image.BILINEAR)
            x, y = x0 + c * cell + rng.uniform(-wobble, wobble), y0 + r * (y1 - y0) / 9 + rng.uniform(-wobble, wobble)
            board.paste(img, (int(round(x - size / 2)), int(round(y - size / 2))), img)
    if rng.random() < 0.3:  # markers and an arrow
        for _ in range(rng.randrange(1, 4)):
            r, c = rng.randrange(10), rng.randrange(9)
            x, y = x0 + c * cell, y0 + r * (y1 - y0) / 9
            rad = cell * 0.15
            draw.ellipse([x - rad, y - rad, x + rad, y + rad], fill=(40, 160, 60, 200))
        a = (x0 + rng.randrange(9) * cell, y0 + rng.randrange(10) * (y1 - y0) / 9)
        b = (x0 + rng.randrange(9) * cell, y0 + rng.randrange(10) * (y1 - y0) / 9)
        draw.line([a, b], fill=(30, 120, 220, 170), width=max(2, int(cell * 0.12)))
    corners = np.array([[x0, y0], [x1, y0], [x0, y1], [x1, y1]], dtype=np.float64)
    return board, corners


def homography(src, dst):
    a = []
    for (x, y), (u, v) in zip(src, dst):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y, u])
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y, v])
    a = np.array(a, dtype=np.float64)
    h = np.linalg.solve(a[:, :8], a[:, 8])
    return np.append(h, 1).reshape(3, 3)


def background(rng, w, h):
    base = tuple(rng.randrange(256) for _ in range(3))
    img = Image.new('RGB', (w, h), base)
    d = ImageDraw.Draw(img)
    for _ in range(rng.randrange(0, 12)):  # panels, buttons, text-like strokes
        x, y = rng.randrange(w), rng.randrange(h)
        bw, bh = rng.randrange(10, w // 2 + 11), rng.randrange(4, h // 3 + 5)
        d.rectangle([x, y, x + bw, y + bh], fill=tuple(rng.randrange(256) for _ in range(3)))
    for _ in range(rng.randrange(0, 30)):
        x, y = rng.randrange(w), rng.randrange(h)
        d.line([x, y, x + rng.randrange(10, 120), y], fill=tuple(rng.randrange(256) for _ in range(3)), width=rng.randrange(1, 4))
    return img


def sample(skins, rng, photo=None, vary=False, legal=False, cluttered=0.0):
    """(RGB picture, corners 4 × 2 in picture pixels, grid of labels); vary: more board colours
    (training); legal: a position that a set-up may hold, never mirrored (evaluation); cluttered: the
    share of pictures with something drawn over or beside the board (overlays)."""
    grid = random_position(rng, legal, mirror=not legal)
    board, bc = draw_board(skins, rng, grid, vary)
    if photo is None:
        photo = rng.random() < 0.5
    w, h = rng.randrange(400, 860), rng.randrange(380, 800)
    canvas = background(rng, w, h)
    scale = rng.uniform(0.45, 0.98) * min(w / board.width, h / board.height)
    bw, bh = board.width * scale, board.height * scale
    ox, oy = rng.uniform(0, w - bw), rng.uniform(0, h - bh)
    outline = np.array([[0, 0], [board.width, 0], [0, board.height], [board.width, board.height]], dtype=np.float64)
    dst = np.array([[ox, oy], [ox + bw, oy], [ox, oy + bh], [ox + bw, oy + bh]])
    if photo:  # rotation and perspective
        dst = tilt(rng, dst, bw, bh)
    corners = apply(warp(canvas, board, outline, dst), bc)
    if cluttered and not photo and rng.random() < cluttered:  # (photos of clutter: world_sample)
        overlays(rng, canvas, corners, dst, skin_pieces(skins, rng))
    if photo:
        canvas = photo_effects(rng, canvas)
    return jpeg(rng, canvas), corners, grid


def photo_effects(rng, canvas, scene=None):
    """Lighting, glare, noise and blur of a photograph. Photographed scenes (scene: 'screen' or 'page')
    also get light falling off across the picture, and a screen the moire of its pixels."""
    w, h = canvas.size
    arr = np.asarray(canvas).astype(np.float32)
    arr *= rng.uniform(0.6, 1.3)
    arr += rng.uniform(-30, 30)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    if scene and rng.random() < 0.4:
        ang = rng.uniform(0, 2 * np.pi)
        ramp = (xx * np.cos(ang) + yy * np.sin(ang)) / max(w, h)
        arr *= (1 + rng.uniform(-0.35, 0.35) * (ramp - ramp.mean()))[..., None]
    if scene == 'screen' and rng.random() < 0.6:
        f = rng.uniform(0.15, 0.9)
        ang = rng.uniform(0, np.pi)
        arr *= (1 + rng.uniform(0.02, 0.09) * np.sin(f * (xx * np.cos(ang) + yy * np.sin(ang))))[..., None]
    if rng.random() < 0.3:  # glare
        gx, gy, gr = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0.1, 0.4) * max(w, h)
        arr += (120 * np.exp(-((xx - gx) ** 2 + (yy - gy) ** 2) / (2 * gr * gr)))[..., None]
    arr += np.random.default_rng(rng.randrange(1 << 30)).normal(0, rng.uniform(0, 8), arr.shape)
    canvas = Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8))
    if rng.random() < 0.5:
        canvas = canvas.filter(ImageFilter.GaussianBlur(rng.uniform(0.3, 1.5)))
    return canvas


def jpeg(rng, canvas, chance=0.7):
    if rng.random() < chance:
        buf = io.BytesIO()
        canvas.save(buf, 'JPEG', quality=rng.randrange(35, 95))
        canvas = Image.open(io.BytesIO(buf.getvalue())).convert('RGB')
    return canvas


def warp(canvas, img, src, dst):
    """img pasted onto canvas so that its points src land on dst (4 × 2 each); returns the homography."""
    H = homography(src, dst)
    Hi = np.linalg.inv(H)
    Hi /= Hi[2, 2]
    rgba = img.convert('RGBA')
    warped = rgba.transform(canvas.size, Image.PERSPECTIVE, tuple(Hi.flatten()[:8]), Image.BILINEAR)
    canvas.paste(warped, (0, 0), warped)
    return H


def apply(H, pts):
    p = np.c_[pts, np.ones(len(pts))] @ H.T
    return p[:, :2] / p[:, 2:]


def tilt(rng, dst, w, h, angle=12, persp=0.08):
    """The quad dst turned by up to angle degrees about its centre and its corners moved by up to persp."""
    ang = np.radians(rng.uniform(-angle, angle))
    c = dst.mean(axis=0)
    rot = np.array([[np.cos(ang), -np.sin(ang)], [np.sin(ang), np.cos(ang)]])
    dst = (dst - c) @ rot.T + c
    return dst + np.array([[rng.uniform(-persp, persp) * w, rng.uniform(-persp, persp) * h] for _ in range(4)])


def art_board(rng, grid, held_out):
    """A board drawn from scratch (art.py) with its pieces and marks: (RGB image, grid corners)."""
    style = art.board_style(rng, held_out)
    board, corners = art.draw_grid_board(rng, style, rng.uniform(34, 66))
    if rng.random() < 0.4:
        art.draw_marks(rng, board, corners)
    look = art.piece_set(rng, held_out)
    pieces = art.SetCache(rng, look)
    style['pieces'] = pieces.get
    art.paste_pieces(rng, board, corners, grid, pieces.get, shadow=look['shadow'])
    if rng.random() < 0.3:
        art.draw_marks(rng, board, corners, over=True)
    if style['kind'] == 'paper' and rng.random() < 0.3:  # a print in grey
        board = board.convert('L').convert('RGB')
    return board, corners, style


SCENES = ['bare', 'margin', 'window', 'window', 'print']


def skin_pieces(skins, rng):
    """get_piece(label, size) of one of our piece skins."""
    folder = rng.choice(skins.pieces)
    return lambda label, size: skins.piece(folder, label).resize((size, size), Image.BILINEAR)


def overlays(rng, img, corners, outline, get_piece, cjk=None):
    """One to three things drawn over or beside the board of a screenshot (art.overlay); outline: the
    board picture's corners in img pixels."""
    o = np.asarray(outline)
    box = (o[:, 0].min(), o[:, 1].min(), o[:, 0].max(), o[:, 1].max())
    for _ in range(rng.choice([1, 1, 2, 3])):
        art.overlay(rng, img, corners, box, get_piece, cjk)


def world_sample(rng, skins=None, photo=None, held_out=False, legal=False, scene=None, cluttered=0.0, close=0.0):
    """A board of any art in any scene: (RGB picture, corners, grid, scene). With skins, a quarter of the
    boards are drawn with our skins (varied in training) instead. A share `cluttered` of the scenes has
    something drawn over or right beside the board (overlays); a share `close` of the photos is cut
    close around the board (close_up)."""
    grid = random_position(rng, legal, mirror=not legal)
    if skins is not None and rng.random() < 0.25:
        board, bc = draw_board(skins, rng, grid, vary=not held_out)
        style = {'font': None}
        if cluttered:
            style['pieces'] = skin_pieces(skins, rng)
    else:
        board, bc, style = art_board(rng, grid, held_out)
    if photo is None:
        photo = rng.random() < 0.5
    scene = scene or rng.choice(SCENES if photo else SCENES[:4])
    src = np.array([[0, 0], [board.width, 0], [0, board.height], [board.width, board.height]], dtype=np.float64)
    cjk = style.get('font')
    if scene == 'bare':  # the picture is the board, cut somewhere in its margin (or a little beyond)
        cell = (bc[1, 0] - bc[0, 0]) / 8
        cut = [rng.uniform(-0.05, 0.85) * min(bc[0, 0], bc[0, 1], cell * 1.2) for _ in range(4)]
        box = (cut[0], cut[1], board.width - cut[2], board.height - cut[3])
        k = rng.uniform(420, 1000) / max(box[2] - box[0], box[3] - box[1])
        w, h = int((box[2] - box[0]) * k), int((box[3] - box[1]) * k)
        scene_img = Image.new('RGB', (w, h), rand_rgb(rng))
        H = warp(scene_img, board, src, (src - box[:2]) * k)
    elif scene == 'window':
        w, h = rng.randrange(800, 1700), rng.randrange(560, 1050)
        bh = h * rng.uniform(0.55, 0.93)
        bw = bh * board.width / board.height
        if bw > w * 0.85:
            bw = w * 0.85
            bh = bw * board.height / board.width
        bx = rng.choice([rng.uniform(0, w * 0.05), (w - bw) / 2, rng.uniform(0, w - bw)])
        by = min(h - bh, rng.uniform(h * 0.02, h * 0.12))
        scene_img = art.window(rng, w, h, (bx, by, bw, bh), cjk if cjk else None)
        dst = np.array([[bx, by], [bx + bw, by], [bx, by + bh], [bx + bw, by + bh]])
        H = warp(scene_img, board, src, dst)
    else:  # 'margin' (a board on some background) or 'print' (on a printed page)
        w, h = rng.randrange(420, 1000), rng.randrange(400, 1000)
        scale = rng.uniform(0.45, 0.98) * min(w / board.width, h / board.height)
        bw, bh = board.width * scale, board.height * scale
        bx, by = rng.uniform(0, w - bw), rng.uniform(0, h - bh)
        if scene == 'print':
            scene_img = art.page(rng, w, h, (bx, by, bw, bh), cjk if cjk else None)
        else:
            scene_img = background(rng, w, h)
        dst = np.array([[bx, by], [bx + bw, by], [bx, by + bh], [bx + bw, by + bh]])
        H = warp(scene_img, board, src, dst)
    corners = apply(H, bc)
    if cluttered and rng.random() < cluttered:
        overlays(rng, scene_img, corners, apply(H, src), style.get('pieces'), cjk)
    if photo:  # the scene (a screen or a page) photographed: on a table or desk, turned and tilted
        sw, sh = scene_img.size
        k = rng.uniform(500, 1300) / max(sw, sh)
        pw, ph = int(sw * k * rng.uniform(1.0, 1.35)), int(sh * k * rng.uniform(1.0, 1.35))
        canvas = background(rng, pw, ph)
        quad = np.array([[0, 0], [sw, 0], [0, sh], [sw, sh]], dtype=np.float64)
        if scene != 'print' and rng.random() < 0.6:  # the screen's bezel
            pad = max(sw, sh) * rng.uniform(0.01, 0.06)
            framed = Image.new('RGB', (int(sw + 2 * pad), int(sh + 2 * pad)), rand_rgb(rng, 0, 60))
            framed.paste(scene_img, (int(pad), int(pad)))
            scene_img, corners = framed, corners + int(pad)
            sw, sh = framed.size
            quad = np.array([[0, 0], [sw, 0], [0, sh], [sw, sh]], dtype=np.float64)
        ox, oy = rng.uniform(0, pw - sw * k), rng.uniform(0, ph - sh * k)
        dst = quad * k + [ox, oy]
        dst = tilt(rng, dst, sw * k, sh * k)
        H = warp(canvas, scene_img, quad, dst)
        corners = apply(H, corners)
        scene_img = photo_effects(rng, canvas, 'page' if scene == 'print' else 'screen')
        if close and rng.random() < close:
            scene_img, corners = close_up(rng, scene_img, corners)
    return jpeg(rng, scene_img), corners, grid, scene


def close_up(rng, img, corners):
    """A photo taken close: the picture cut around the board, a cell or so of margin or none, a corner
    now and then just outside, scaled to a camera's size. Returns (picture, corners)."""
    c = np.asarray(corners)
    cell = max(np.ptp(c[:, 0]) / 8, np.ptp(c[:, 1]) / 9)
    m = [rng.uniform(-0.15, 1.6) * cell for _ in range(4)]
    box = [max(0, c[:, 0].min() - m[0]), max(0, c[:, 1].min() - m[1]),
           min(img.width, c[:, 0].max() + m[2]), min(img.height, c[:, 1].max() + m[3])]
    k = rng.uniform(600, 1400) / max(box[2] - box[0], box[3] - box[1])
    size = (max(1, int((box[2] - box[0]) * k)), max(1, int((box[3] - box[1]) * k)))
    img = img.resize(size, Image.BICUBIC, box=tuple(box))
    return img, (c - box[:2]) * k


def rand_rgb(rng, lo=0, hi=255):
    return tuple(rng.randrange(lo, hi + 1) for _ in range(3))


def pose_crop(img, corners, box=None):
    """The host's pose crop, as 256 × 256: by default a square of 1.25 × the longer side centred on the
    picture; box = (centre x, centre y, side) gives another square (the host's second, closer look).

    The host samples crop pixel u at picture pixel k·u + x0 (pixel indices); PIL samples at pixel centres,
    hence the half-pixel terms."""
    w, h = img.size
    cx, cy, side = box if box is not None else (w / 2, h / 2, 1.25 * max(w, h))
    x0, y0 = cx - side / 2, cy - side / 2
    k = side / 256
    crop = img.transform((256, 256), Image.AFFINE, (k, 0, x0 + 0.5 - 0.5 * k, 0, k, y0 + 0.5 - 0.5 * k), Image.BILINEAR)
    return crop, (corners - [x0, y0]) / k


# The host's second look at the grid: a square REFINE times the found corners' larger extent, centred on
# them. Training draws it around the true corners, moved and scaled as far as the first look errs.
REFINE = 1.8


def refine_box(corners, rng=None):
    """(centre x, centre y, side) of the closer look around corners; with rng, moved and scaled at random."""
    c = np.asarray(corners, dtype=np.float64)
    extent = max(np.ptp(c[:, 0]), np.ptp(c[:, 1]))
    cx, cy = c.mean(axis=0)
    if rng is None:
        return cx, cy, REFINE * extent
    return (cx + rng.uniform(-0.12, 0.12) * extent, cy + rng.uniform(-0.12, 0.12) * extent,
            rng.uniform(1.45, 2.3) * extent)


def layout_crop(img, corners, rng=None, jitter=0.0):
    """The host's layout input: the board rectified so that the corners land on the fixed grid, 280 × 315.

    The host warps to a 450 × 500 board (corners at 50 … 400, 50 … 450), cuts the 400 × 450 window at
    (25, 25) and resizes it by 0.7 with pixel-centre mapping; the same map, in PIL's pixel-centre terms."""
    c = corners.copy()
    if rng is not None and jitter:
        cell = np.linalg.norm(c[1] - c[0]) / 8
        c += np.array([[rng.uniform(-jitter, jitter) * cell for _ in range(2)] for _ in range(4)])
    target = (np.array([[25, 25], [375, 25], [25, 425], [375, 425]], dtype=np.float64) + 0.5) * 0.7
    Hi = homography(target, c + 0.5)
    Hi /= Hi[2, 2]
    return img.transform((280, 315), Image.PERSPECTIVE, tuple(Hi.flatten()[:8]), Image.BILINEAR)


def grid_classes(grid):
    return np.array([[LABELS.index(v) for v in row] for row in grid], dtype=np.int64)
