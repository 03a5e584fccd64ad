#!/usr/bin/python3
"""Draws every built-in board skin and piece skin and writes them as WebP under assets/images.

Run by hand from the repository root (the outputs are committed):

    /usr/bin/python3 tools/skins/make_skins.py            # everything
    /usr/bin/python3 tools/skins/make_skins.py --only pc-board-3,pc-piece-10

Needs Pillow with WebP support, NumPy and the Noto CJK fonts (SIL Open Font License); every
random texture is seeded from the skin id, so a run always gives the same pictures.

Board images are 1044 x 1181 pixels with the grid lines centred at x 70.14 .. 976.71 and
y 71.82 .. 1112.18 (continuous pixel coordinates, 0 at the image's left/top edge). Piece images are
180 x 180 with a round piece whose diameter is 23/30 of the width, centred, transparent outside.
"""
from __future__ import annotations

import argparse
import colorsys
import hashlib
import math
import os
import sys
from dataclasses import dataclass, field

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
BOARD_DIR = os.path.join(ROOT, 'assets', 'images', 'board-skins')
PIECE_DIR = os.path.join(ROOT, 'assets', 'images', 'piece-skins')

BOARD_W, BOARD_H = 1044, 1181
GRID_X0, GRID_X1 = 70.14, 976.71
GRID_Y0, GRID_Y1 = 71.82, 1112.18
COL_STEP = (GRID_X1 - GRID_X0) / 8
ROW_STEP = (GRID_Y1 - GRID_Y0) / 9

PIECE_PX = 180
DISC_D = PIECE_PX * 23 / 30  # 138
DISC_R = DISC_D / 2

FONT_DIR = '/usr/share/fonts/opentype/noto'
FONTS = {
    'serif-bold': ('NotoSerifCJK-Bold.ttc', 3),
    'serif': ('NotoSerifCJK-Regular.ttc', 3),
    'sans-bold': ('NotoSansCJK-Bold.ttc', 3),
    'sans': ('NotoSansCJK-Regular.ttc', 3),
}

BOARD_QUALITY = 80
PIECE_QUALITY = 86


def font(name: str, size: int) -> ImageFont.FreeTypeFont:
    path, index = FONTS[name]
    return ImageFont.truetype(os.path.join(FONT_DIR, path), size, index=index)


def rng_for(key: str) -> np.random.Generator:
    seed = int.from_bytes(hashlib.sha256(key.encode()).digest()[:8], 'little')
    return np.random.default_rng(seed)


def hex_rgb(text: str) -> np.ndarray:
    text = text.lstrip('#')
    return np.array([int(text[i:i + 2], 16) for i in (0, 2, 4)], dtype=np.float32)


# ---------------------------------------------------------------------------------------------
# Textures

def value_noise(rng: np.random.Generator, w: int, h: int, gx: int, gy: int) -> np.ndarray:
    """Smooth noise in 0..1: a random gx x gy grid upsampled bicubically to w x h."""
    grid = rng.random((max(2, gy), max(2, gx))).astype(np.float32)
    img = Image.fromarray((grid * 255).astype(np.uint8), 'L').resize((w, h), Image.BICUBIC)
    return np.asarray(img, dtype=np.float32) / 255.0


def fbm(rng: np.random.Generator, w: int, h: int, gx: int, gy: int, octaves: int = 4) -> np.ndarray:
    total = np.zeros((h, w), np.float32)
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(rng, w, h, gx * 2 ** o, gy * 2 ** o)
        norm += amp
        amp *= 0.5
    return total / norm


def shade(base: np.ndarray, dark: np.ndarray, t: np.ndarray) -> np.ndarray:
    """Blend two colours by a 0..1 field into an H x W x 3 float image."""
    t = np.clip(t, 0, 1)[..., None]
    return base[None, None, :] * (1 - t) + dark[None, None, :] * t


def wood_texture(rng, w, h, light, dark, rings=46.0, warp=7.0, vertical=True, knots=2, contrast=1.0):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    along, across = (ys, xs) if vertical else (xs, ys)
    n_along, n_across = (h, w) if vertical else (w, h)
    low = fbm(rng, w, h, 3, 2, 3) if vertical else fbm(rng, w, h, 2, 3, 3)
    # grain lines run along the board; a slow warp bends them
    t = across / n_across * rings + low * warp
    for _ in range(knots):
        cx, cy = rng.random() * w, rng.random() * h
        r = np.hypot(xs - cx, (ys - cy) * 0.3)
        t += 2.2 * np.exp(-r / 70.0)
    grain = 0.5 + 0.5 * np.sin(t * 2 * np.pi)
    grain = grain ** 3
    fine = fbm(rng, w, h, 120 if vertical else 6, 6 if vertical else 120, 2)
    field = 0.55 * grain + 0.25 * fine + 0.35 * low
    field = (field - field.mean()) * contrast + 0.45
    return shade(light, dark, field)


def stone_texture(rng, w, h, light, dark, veins=3.0, vein_colour=None):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    base = fbm(rng, w, h, 5, 6, 5)
    img = shade(light, dark, (base - 0.25) * 0.9)
    if vein_colour is not None:
        warp = fbm(rng, w, h, 4, 4, 4)
        v = np.abs(np.sin((xs * 0.004 + ys * 0.003 + warp * veins) * np.pi))
        v = np.clip(1 - v * 9, 0, 1) ** 2
        img = img * (1 - v[..., None] * 0.55) + vein_colour[None, None, :] * v[..., None] * 0.55
    return img


def paper_texture(rng, w, h, light, dark, fibres=0.12):
    base = fbm(rng, w, h, 8, 8, 4)
    img = shade(light, dark, (base - 0.3) * 0.5)
    fib = fbm(rng, w, h, 200, 200, 1)
    img += ((fib - 0.5) * 255 * fibres)[..., None] * 0.25
    return img


def flat_texture(rng, w, h, light, dark):
    ys = np.linspace(0, 1, h, dtype=np.float32)[:, None]
    xs = np.linspace(0, 1, w, dtype=np.float32)[None, :]
    t = 0.5 * (np.hypot(xs - 0.5, ys - 0.45) * 1.3)
    return shade(light, dark, np.broadcast_to(t, (h, w)))


# ---------------------------------------------------------------------------------------------
# Anti-aliased line drawing into an alpha mask (exact sub-pixel centres)

def coverage_1d(n: int, centre: float, width: float) -> np.ndarray:
    """Fraction of each pixel [i, i+1) covered by the band [centre - width/2, centre + width/2]."""
    lo, hi = centre - width / 2, centre + width / 2
    i = np.arange(n, dtype=np.float64)
    return np.clip(np.minimum(i + 1, hi) - np.maximum(i, lo), 0, 1).astype(np.float32)


class Mask:
    def __init__(self, w: int, h: int):
        self.w, self.h = w, h
        self.a = np.zeros((h, w), np.float32)

    def vline(self, x: float, y0: float, y1: float, width: float):
        cx = coverage_1d(self.w, x, width)
        cy = coverage_1d(self.h, (y0 + y1) / 2, abs(y1 - y0) + width)
        self.a = np.maximum(self.a, cy[:, None] * cx[None, :])

    def hline(self, y: float, x0: float, x1: float, width: float):
        cy = coverage_1d(self.h, y, width)
        cx = coverage_1d(self.w, (x0 + x1) / 2, abs(x1 - x0) + width)
        self.a = np.maximum(self.a, cy[:, None] * cx[None, :])

    def segment(self, x0, y0, x1, y1, width):
        pad = width + 2
        bx0, bx1 = int(max(0, min(x0, x1) - pad)), int(min(self.w, max(x0, x1) + pad + 1))
        by0, by1 = int(max(0, min(y0, y1) - pad)), int(min(self.h, max(y0, y1) + pad + 1))
        ys, xs = np.mgrid[by0:by1, bx0:bx1].astype(np.float32)
        px, py = xs + 0.5, ys + 0.5
        dx, dy = x1 - x0, y1 - y0
        l2 = dx * dx + dy * dy
        t = np.clip(((px - x0) * dx + (py - y0) * dy) / l2, 0, 1)
        d = np.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
        cov = np.clip(width / 2 + 0.5 - d, 0, 1)
        self.a[by0:by1, bx0:bx1] = np.maximum(self.a[by0:by1, bx0:bx1], cov)


def gx(col: float) -> float:
    return GRID_X0 + col * COL_STEP


def gy(row: float) -> float:
    return GRID_Y0 + row * ROW_STEP


def draw_grid(mask: Mask, line_w: float, frame_gap: float, frame_w: float):
    # files: the outer two run through the river, the inner seven stop at its banks
    for c in range(9):
        if c in (0, 8):
            mask.vline(gx(c), gy(0), gy(9), line_w)
        else:
            mask.vline(gx(c), gy(0), gy(4), line_w)
            mask.vline(gx(c), gy(5), gy(9), line_w)
    for r in range(10):
        mask.hline(gy(r), gx(0), gx(8), line_w)
    # palace diagonals
    for r0 in (0, 7):
        mask.segment(gx(3), gy(r0), gx(5), gy(r0 + 2), line_w)
        mask.segment(gx(5), gy(r0), gx(3), gy(r0 + 2), line_w)
    if frame_w > 0:
        x0, x1 = gx(0) - frame_gap, gx(8) + frame_gap
        y0, y1 = gy(0) - frame_gap, gy(9) + frame_gap
        mask.vline(x0, y0, y1, frame_w)
        mask.vline(x1, y0, y1, frame_w)
        mask.hline(y0, x0, x1, frame_w)
        mask.hline(y1, x0, x1, frame_w)
    # cannon and pawn marks
    gap, arm = 9.0, 24.0
    points = [(1, 2), (7, 2), (1, 7), (7, 7)] + [(c, 3) for c in (0, 2, 4, 6, 8)] + [(c, 6) for c in (0, 2, 4, 6, 8)]
    for c, r in points:
        cx, cy = gx(c), gy(r)
        for sx in (-1, 1):
            if (c == 0 and sx < 0) or (c == 8 and sx > 0):
                continue
            for sy in (-1, 1):
                x = cx + sx * gap
                y = cy + sy * gap
                mask.hline(y, x, x + sx * arm, line_w)
                mask.vline(x, y, y + sy * arm, line_w)


# ---------------------------------------------------------------------------------------------
# Board skins

@dataclass
class BoardStyle:
    kind: str  # wood, stone, paper, flat
    light: str
    dark: str
    line: str
    river_text: bool
    line_w: float = 2.6
    frame_gap: float = 14.0
    frame_w: float = 5.0
    river_font: str = 'serif-bold'
    text_colour: str | None = None
    vertical: bool = True
    rings: float = 46.0
    contrast: float = 1.0
    vein: str | None = None
    border: str | None = None  # outer border band colour
    river_tint: str | None = None  # a wash over the river band
    extra: dict = field(default_factory=dict)


def board_styles() -> dict[str, BoardStyle]:
    W, S, P, F = 'wood', 'stone', 'paper', 'flat'
    s: dict[str, BoardStyle] = {}
    s['pc-board-1'] = BoardStyle(W, '#e9c98f', '#b98a4e', '#3d2410', True)
    # two to six carry no inscription: the view writes the application's title in the river
    s['pc-board-2'] = BoardStyle(W, '#f0d39c', '#c9975a', '#4a2c12', False, rings=38)
    s['pc-board-3'] = BoardStyle(W, '#d8a872', '#9c6434', '#2c170a', False, rings=30, contrast=1.2)
    s['pc-board-4'] = BoardStyle(P, '#f4ead2', '#d9c8a2', '#3b3026', False, frame_w=4)
    s['pc-board-5'] = BoardStyle(S, '#dfe6dc', '#a7b8a6', '#24352a', False, vein='#8da293')
    s['pc-board-6'] = BoardStyle(F, '#f2dcae', '#d6b47a', '#5a3814', False)
    s['pc-board-7'] = BoardStyle(W, '#c98d57', '#7e4a22', '#1e0f05', True, rings=52, text_colour='#2a1406')
    s['pc-board-8'] = BoardStyle(W, '#6e4426', '#3a200e', '#f0dcb4', True, rings=40, text_colour='#f3e2bf')
    s['pc-board-9'] = BoardStyle(W, '#f3dcb0', '#d9b47c', '#6b3b12', True, vertical=False, rings=34)
    s['pc-board-10'] = BoardStyle(W, '#e5b67a', '#b3773c', '#3a1d08', True, rings=60, river_font='sans-bold')
    s['pc-board-11'] = BoardStyle(S, '#f1efe8', '#c9c5bb', '#2f2f33', True, vein='#9b978e')
    s['pc-board-12'] = BoardStyle(S, '#7f8a86', '#4d5653', '#eef0ea', True, vein='#a2aba7', text_colour='#f1f3ee')
    s['pc-board-13'] = BoardStyle(S, '#9fc5a5', '#5f8f69', '#173222', True, vein='#d4eadb')
    s['pc-board-14'] = BoardStyle(P, '#f6edd8', '#e0cfa8', '#8a2b1c', True, text_colour='#9c2b1a')
    s['pc-board-15'] = BoardStyle(P, '#efe1bf', '#c9ad78', '#3a2a18', True, river_font='serif')
    s['pc-board-16'] = BoardStyle(F, '#f7e7c4', '#e9cf97', '#2b5c3f', True, border='#2b5c3f')
    s['pc-board-17'] = BoardStyle(F, '#e3edf2', '#b9cdd8', '#1f3f5a', True, river_tint='#9cc0d8')
    s['pc-board-18'] = BoardStyle(W, '#d9a066', '#a05e2c', '#301505', True, rings=26, contrast=1.4)
    s['pc-board-19'] = BoardStyle(W, '#efc995', '#c8904f', '#3d1f0a', True)
    s['pc-board-20'] = BoardStyle(W, '#f6e2b8', '#e3c085', '#7a2a14', True, rings=70, text_colour='#8a2a14')
    s['pc-board-21'] = BoardStyle(S, '#e6d7c3', '#b79f83', '#3b2a1c', True, vein='#f7efe4')
    s['pc-board-22'] = BoardStyle(P, '#f3e4c2', '#d4b985', '#2d1f12', True, frame_w=0, line_w=2.2)
    s['pc-board-23'] = BoardStyle(W, '#8c5a34', '#54301a', '#ffe7b8', True, rings=48, text_colour='#ffe2a8')
    s['pc-board-24'] = BoardStyle(F, '#f4d9a2', '#e2b56c', '#4b2a0d', True, river_tint='#7fb7d9')
    s['pc-board-26'] = BoardStyle(W, '#e2b98a', '#b88858', '#2b1a0e', True, vertical=False, rings=28)
    s['pc-board-27'] = BoardStyle(S, '#c9c0b4', '#8f857a', '#1f1a16', True, vein='#e8e1d7')
    s['pc-board-28'] = BoardStyle(P, '#f2d9c4', '#d9ae8e', '#5a1f14', True, river_font='sans-bold')
    s['pc-board-29'] = BoardStyle(W, '#ffd9a0', '#e0a45c', '#5c2d0c', True, rings=80, contrast=0.7)
    s['pc-board-30'] = BoardStyle(F, '#2f3b36', '#1d2622', '#d9c99a', True, text_colour='#e7d7a6')
    s['pc-board-31'] = BoardStyle(S, '#b8d0c4', '#7fa493', '#0f2b20', True, vein='#e5f2ea', line_w=3.0)
    s['pc-board-32'] = BoardStyle(W, '#b87746', '#7a4320', '#f6deb0', True, rings=36, text_colour='#f8e2b6')
    s['pc-board-33'] = BoardStyle(P, '#ecd7a8', '#b89455', '#2a1a0a', True, river_font='serif')
    s['pc-board-34'] = BoardStyle(F, '#fff3d6', '#f0d9a4', '#a12a1c', True, border='#a12a1c')
    s['pc-board-35'] = BoardStyle(W, '#e8c28d', '#c1884a', '#2e1709', True, rings=44, line_w=3.2, frame_w=7)
    s['engraved-wood'] = BoardStyle(W, '#c88d55', '#8a5125', '#2a1404', True, rings=34, line_w=3.4,
                                    extra={'engraved': True}, text_colour='#2a1404')
    s['shark-light-wood'] = BoardStyle(W, '#f5dfb3', '#dcb57a', '#5b3512', True, rings=50, river_font='sans-bold')
    s['shark-dark-wood'] = BoardStyle(W, '#5d3a20', '#2f1a0c', '#e9d2a4', True, rings=50, river_font='sans-bold',
                                      text_colour='#ecd6aa')
    return s


BOARD_PATHS = {
    **{f'pc-board-{n}': f'pc-skins-v1/pc-board-{n}.webp' for n in list(range(1, 25)) + list(range(26, 36))},
    'engraved-wood': 'engraved-wood/board.webp',
    'shark-light-wood': 'shark-v1/shark-light-wood/board.webp',
    'shark-dark-wood': 'shark-v1/shark-dark-wood/board.webp',
}


def make_board(skin_id: str, st: BoardStyle) -> Image.Image:
    rng = rng_for(skin_id)
    w, h = BOARD_W, BOARD_H
    light, dark = hex_rgb(st.light), hex_rgb(st.dark)
    if st.kind == 'wood':
        img = wood_texture(rng, w, h, light, dark, rings=st.rings, vertical=st.vertical, contrast=st.contrast)
    elif st.kind == 'stone':
        img = stone_texture(rng, w, h, light, dark, vein_colour=hex_rgb(st.vein) if st.vein else None)
    elif st.kind == 'paper':
        img = paper_texture(rng, w, h, light, dark)
    else:
        img = flat_texture(rng, w, h, light, dark)

    if st.river_tint:
        band = coverage_1d(h, (gy(4) + gy(5)) / 2, ROW_STEP - 6)
        img = img * (1 - band[:, None, None] * 0.25) + hex_rgb(st.river_tint)[None, None, :] * band[:, None, None] * 0.25
    if st.border:
        bc = hex_rgb(st.border)
        m = Mask(w, h)
        inset = 22
        m.vline(inset / 2, 0, h, inset)
        m.vline(w - inset / 2, 0, h, inset)
        m.hline(inset / 2, 0, w, inset)
        m.hline(h - inset / 2, 0, w, inset)
        img = img * (1 - m.a[..., None] * 0.85) + bc[None, None, :] * m.a[..., None] * 0.85

    # a soft vignette gives the board some depth
    ys = np.linspace(-1, 1, h, dtype=np.float32)[:, None]
    xs = np.linspace(-1, 1, w, dtype=np.float32)[None, :]
    vig = np.clip((xs ** 2 + ys ** 2) - 0.6, 0, 2) * 0.09
    img = img * (1 - vig[..., None])

    mask = Mask(w, h)
    draw_grid(mask, st.line_w, st.frame_gap, st.frame_w)
    line = hex_rgb(st.line)
    a = mask.a[..., None]
    if st.extra.get('engraved'):
        # a carved groove: a light lip below-right of every line
        lip = np.roll(np.roll(mask.a, 2, axis=0), 2, axis=1)[..., None]
        img = img * (1 - lip * 0.35) + np.array([255, 236, 200], np.float32) * lip * 0.35
    img = img * (1 - a) + line[None, None, :] * a

    out = Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), 'RGB')
    if st.river_text:
        draw_river_text(out, st)
    return out


def draw_river_text(img: Image.Image, st: BoardStyle):
    colour = st.text_colour or st.line
    size = int(ROW_STEP * 0.56)
    f = font(st.river_font, size)
    layer = Image.new('L', img.size, 0)
    d = ImageDraw.Draw(layer)
    cy = (gy(4) + gy(5)) / 2
    # 楚 河 on the left half, 漢 界 on the right, as on a printed board
    for text, cx in (('楚', gx(1.5)), ('河', gx(2.5)), ('漢', gx(5.5)), ('界', gx(6.5))):
        d.text((cx, cy), text, font=f, fill=255, anchor='mm')
    alpha = np.asarray(layer, np.float32)[..., None] / 255 * 0.82
    base = np.asarray(img, np.float32)
    col = hex_rgb(colour)
    res = base * (1 - alpha) + col[None, None, :] * alpha
    img.paste(Image.fromarray(np.clip(res, 0, 255).astype(np.uint8), 'RGB'))


# ---------------------------------------------------------------------------------------------
# Piece skins

PIECE_CHARS = {
    'red': {'king': '帥', 'shi': '仕', 'elephant': '相', 'knight': '傌', 'rook': '俥', 'cannon': '炮', 'pawn': '兵'},
    'black': {'king': '將', 'shi': '士', 'elephant': '象', 'knight': '馬', 'rook': '車', 'cannon': '砲', 'pawn': '卒'},
}


@dataclass
class PieceStyle:
    kind: str  # wood, stone, paper, flat, lacquer
    face: str
    edge: str
    red: str
    black: str
    font: str = 'serif-bold'
    ring: bool = True  # a thin ring inside the rim
    engraved: bool = False  # characters cut into the face
    text_scale: float = 0.6
    black_face: str | None = None  # a different face for Black's pieces
    vertical: bool = False


def piece_styles() -> dict[str, PieceStyle]:
    s: dict[str, PieceStyle] = {}
    s['pc-piece-1'] = PieceStyle('wood', '#f1d39a', '#b78447', '#b3261e', '#1a1a1a')
    s['pc-piece-2'] = PieceStyle('wood', '#e6bd80', '#9b6232', '#a3201a', '#1c140c', font='sans-bold')
    s['pc-piece-3'] = PieceStyle('stone', '#f3f1ea', '#b8b2a6', '#c0281f', '#202020')
    s['pc-piece-4'] = PieceStyle('stone', '#cfe3d3', '#7fa08a', '#b0221a', '#10261a', font='serif')
    s['pc-piece-5'] = PieceStyle('paper', '#f7eedb', '#cdb68a', '#b52a20', '#23201c', ring=False)
    s['pc-piece-6'] = PieceStyle('flat', '#fbf3df', '#d2b27a', '#cc3326', '#222222', font='sans-bold')
    s['pc-piece-7'] = PieceStyle('lacquer', '#b8322a', '#6e1410', '#fbe7c0', '#fbe7c0', black_face='#24201d')
    s['pc-piece-8'] = PieceStyle('wood', '#d39a5c', '#8a5125', '#9e1a12', '#140b05', engraved=True)
    s['pc-piece-9'] = PieceStyle('stone', '#e9e4da', '#a89f90', '#9f1f17', '#1e2a36', font='sans')
    s['pc-piece-10'] = PieceStyle('wood', '#f4dcaa', '#c0894a', '#c0281f', '#1b1b1b', text_scale=0.62)
    s['pc-piece-11'] = PieceStyle('paper', '#fff7e6', '#e0c9a0', '#d0302a', '#2b2b2b', font='serif', ring=True)
    s['pc-piece-12'] = PieceStyle('flat', '#f2e3c2', '#8c5b2e', '#b8271e', '#1d1d1d', font='serif-bold')
    s['pc-piece-13'] = PieceStyle('stone', '#2f3331', '#121413', '#ff6b57', '#e8e1cf', font='sans-bold')
    s['pc-piece-14'] = PieceStyle('wood', '#c28450', '#7d4520', '#f6d7a8', '#1a0e06', engraved=True, font='sans-bold')
    s['pc-piece-15'] = PieceStyle('lacquer', '#e6d2a2', '#9c7a3e', '#a11d17', '#16263a')
    s['pc-piece-16'] = PieceStyle('paper', '#efe0bd', '#b89a64', '#962015', '#2a1b0e', font='sans')
    s['pc-piece-17'] = PieceStyle('stone', '#d7e8ef', '#8fb0bf', '#b3261e', '#0f2e40')
    s['pc-piece-18'] = PieceStyle('wood', '#ffe1b0', '#dca56a', '#d23b2b', '#2a2a2a', font='sans-bold', ring=False)
    s['pc-piece-19'] = PieceStyle('flat', '#ffffff', '#c9c9c9', '#d22f27', '#111111', font='sans-bold', text_scale=0.58)
    s['pc-piece-21'] = PieceStyle('stone', '#e5d5bd', '#9d8161', '#a32217', '#24170c', engraved=True)
    s['pc-piece-22'] = PieceStyle('wood', '#e3b47c', '#a86d37', '#b3241b', '#1a120a', vertical=True)
    s['engraved-wood'] = PieceStyle('wood', '#cf955d', '#8a5126', '#a81e14', '#120804', engraved=True, text_scale=0.64)
    s['shark-light-wood'] = PieceStyle('wood', '#f7e3bb', '#d2a468', '#c22d22', '#1f1f1f', font='sans-bold')
    s['shark-dark-wood'] = PieceStyle('wood', '#7a4a28', '#3d220f', '#ff8a6e', '#f2deb4', font='sans-bold')
    return s


PIECE_FOLDERS = {
    **{f'pc-piece-{n}': f'pc-skins-v1/pc-piece-{n}/pieces' for n in list(range(1, 20)) + [21, 22]},
    'engraved-wood': 'engraved-wood/pieces',
    'shark-light-wood': 'shark-v1/shark-light-wood/pieces',
    'shark-dark-wood': 'shark-v1/shark-dark-wood/pieces',
}

SS = 4  # supersampling of the piece drawing


def disc_face(skin_id: str, st: PieceStyle, face_hex: str, edge_hex: str, size: int) -> np.ndarray:
    rng = rng_for(skin_id + face_hex)
    face, edge = hex_rgb(face_hex), hex_rgb(edge_hex)
    if st.kind == 'wood':
        tex = wood_texture(rng, size, size, face, edge, rings=7, warp=1.5, vertical=st.vertical, knots=0, contrast=0.55)
    elif st.kind == 'stone':
        tex = stone_texture(rng, size, size, face, edge * 0.3 + face * 0.7, vein_colour=edge)
    elif st.kind == 'paper':
        tex = paper_texture(rng, size, size, face, edge * 0.4 + face * 0.6, fibres=0.2)
    else:
        tex = np.broadcast_to(face, (size, size, 3)).astype(np.float32).copy()
    ys, xs = np.mgrid[0:size, 0:size].astype(np.float32)
    c = size / 2
    r = np.hypot(xs + 0.5 - c, ys + 0.5 - c) / (DISC_R * SS)
    # a rounded rim: darker towards the edge, a highlight on the upper left
    rim = np.clip((r - 0.80) / 0.2, 0, 1) ** 1.5
    tex = tex * (1 - rim[..., None] * 0.45) + edge[None, None, :] * rim[..., None] * 0.45
    light = np.clip(1 - np.hypot(xs / size - 0.35, ys / size - 0.3) * 2.2, 0, 1) * 0.18
    if st.kind == 'lacquer':
        light *= 1.8
    tex = tex + light[..., None] * 255 * 0.5
    return tex


def make_piece(skin_id: str, st: PieceStyle, side: str, name: str) -> Image.Image:
    size = PIECE_PX * SS
    face_hex = st.black_face if (side == 'black' and st.black_face) else st.face
    tex = disc_face(skin_id, st, face_hex, st.edge, size)
    ink = hex_rgb(st.red if side == 'red' else st.black)

    ys, xs = np.mgrid[0:size, 0:size].astype(np.float32)
    c = size / 2
    dist = np.hypot(xs + 0.5 - c, ys + 0.5 - c)
    R = DISC_R * SS
    alpha = np.clip(R + 0.5 * SS - dist, 0, SS) / SS

    # ring inside the rim in the side's colour
    if st.ring:
        rr, rw = R * 0.80, 2.2 * SS
        ring = np.clip(rw / 2 + 0.5 * SS - np.abs(dist - rr), 0, SS) / SS
        tex = tex * (1 - ring[..., None] * 0.9) + ink[None, None, :] * ring[..., None] * 0.9

    # the character
    fsize = int(DISC_D * SS * st.text_scale)
    f = font(st.font, fsize)
    layer = Image.new('L', (size, size), 0)
    ImageDraw.Draw(layer).text((c, c), PIECE_CHARS[side][name], font=f, fill=255, anchor='mm')
    glyph = np.asarray(layer, np.float32) / 255
    if st.engraved:
        # cut into the face: dark groove with a pale lip on the lower right
        lip = np.roll(np.roll(glyph, 2 * SS, axis=0), 2 * SS, axis=1)
        tex = tex * (1 - lip[..., None] * 0.45) + np.array([255, 240, 210], np.float32) * lip[..., None] * 0.45
    tex = tex * (1 - glyph[..., None]) + ink[None, None, :] * glyph[..., None]

    # a faint contact shadow below the disc, kept well under half opacity
    shadow = np.clip(R + 3 * SS - np.hypot(xs + 0.5 - c, ys + 0.5 - c - 3 * SS), 0, 3 * SS) / (3 * SS) * 0.22
    a = np.maximum(alpha, shadow * (1 - alpha))
    rgb = np.where(alpha[..., None] > 0, tex, 0)
    # premultiply against the shadow's black
    rgb = rgb * (alpha / np.maximum(a, 1e-6))[..., None]
    rgba = np.dstack([np.clip(rgb, 0, 255), np.clip(a * 255, 0, 255)]).astype(np.uint8)
    return Image.fromarray(rgba, 'RGBA').resize((PIECE_PX, PIECE_PX), Image.LANCZOS)


def main(argv=None) -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument('--only', default='', help='comma-separated skin ids')
    ap.add_argument('--out', default=None, help='write under this folder instead of assets/images')
    args = ap.parse_args(argv)
    only = set(filter(None, args.only.split(',')))
    board_dir = os.path.join(args.out, 'board-skins') if args.out else BOARD_DIR
    piece_dir = os.path.join(args.out, 'piece-skins') if args.out else PIECE_DIR

    for skin_id, st in board_styles().items():
        if only and skin_id not in only:
            continue
        path = os.path.join(board_dir, BOARD_PATHS[skin_id])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        make_board(skin_id, st).save(path, 'WEBP', quality=BOARD_QUALITY, method=6)
        print('board', skin_id, os.path.getsize(path))
    for skin_id, st in piece_styles().items():
        if only and skin_id not in only:
            continue
        folder = os.path.join(piece_dir, PIECE_FOLDERS[skin_id])
        os.makedirs(folder, exist_ok=True)
        total = 0
        for side in ('red', 'black'):
            for name in PIECE_CHARS[side]:
                path = os.path.join(folder, f'{side}_{name}.webp')
                make_piece(skin_id, st, side, name).save(path, 'WEBP', quality=PIECE_QUALITY, method=6)
                total += os.path.getsize(path)
        print('pieces', skin_id, total)
    return 0


if __name__ == '__main__':
    sys.exit(main())
