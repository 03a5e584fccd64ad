"""Board and piece art drawn from scratch, far beyond the application's own skins: boards with and without
frames, coordinates and river text, lettered pieces in many fonts and bodies, symbol and icon sets, the
marks of other programs, and the scenes they are seen in (application windows, printed pages).

Whole fonts and piece bodies are kept out of training (HELD_OUT_*), to measure how the models do on art
they never saw.
"""
import glob
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

# The characters a set may carry for each piece, (traditional forms, simplified forms).
LETTERS = {'K': ('帥', '帅'), 'A': ('仕', '仕士'), 'B': ('相', '相'), 'N': ('傌馬', '马'), 'R': ('俥車', '车'),
           'C': ('炮', '炮'), 'P': ('兵', '兵'),
           'k': ('將', '将'), 'a': ('士', '士'), 'b': ('象', '象'), 'n': ('馬', '马'), 'r': ('車', '车'),
           'c': ('砲包', '炮'), 'p': ('卒', '卒')}
# The xiangqi symbols of Unicode, red general ... soldier, then black.
SYMBOLS = {lab: chr(0x1FA60 + i) for i, lab in enumerate('KABNRCP')}
SYMBOLS.update({lab: chr(0x1FA67 + i) for i, lab in enumerate('kabnrcp')})
# Icon sets: chess figures (the cannon a letter or a drawn cannon), or Latin letters.
CHESS = {'K': '♚', 'A': '♛', 'B': '♝', 'N': '♞', 'R': '♜', 'P': '♟'}
LATIN = [{'K': 'K', 'A': 'A', 'B': 'E', 'N': 'H', 'R': 'R', 'C': 'C', 'P': 'P'},
         {'K': 'G', 'A': 'A', 'B': 'E', 'N': 'H', 'R': 'R', 'C': 'C', 'P': 'S'},
         {'K': 'K', 'A': 'A', 'B': 'B', 'N': 'N', 'R': 'R', 'C': 'C', 'P': 'P'}]
BODIES = ['wood', 'flat', 'solid', 'mono', 'ring', 'shaded', 'symbol', 'icon', 'latin', 'bare', 'frame', 'glass']
# bodies without an opaque disc, the board's lines showing through: the character alone, an outline of a
# square, rounded square or polygon, a translucent disc
OPEN_BODIES = ('bare', 'frame', 'glass')
LETTERED = ['wood', 'flat', 'solid', 'mono', 'shaded']
HELD_OUT_BODIES = {'ring'}
INK_SIDED = 0.3  # the share of training sets told apart by the ink alone (ink_sided; draw.py --ink-sided)
HELD_OUT_FONTS = ('LXGW WenKai', 'WenQuanYi Micro Hei', 'AR PL UMing', 'TW-Sung')  # families
FONT_DIRS = ['/usr/share/fonts/opentype', '/usr/share/fonts/truetype']
NUMERALS = '一二三四五六七八九'
RIVER = [('楚河', '漢界'), ('楚河', '汉界'), ('楚 河', '漢 界'), ('楚河', '漢界')]


def _faces(path):
    out = []
    for i in range(16 if path.endswith('.ttc') else 1):
        try:
            out.append(ImageFont.truetype(path, 48, index=i))
        except OSError:
            break
    return [(path, i, f) for i, f in enumerate(out)]


def _covers(font, text):
    """True when the font draws every character of text with a glyph of its own (not its missing-glyph
    box, which every missing character shares)."""
    def shape(ch):
        m = font.getmask(ch)
        return (m.size, bytes(m))
    missing = shape('\U000F0000')
    # some fonts map a character to an empty glyph (no height, no ink): that draws nothing either
    return all(shape(ch) != missing and min(shape(ch)[0]) > 0 and any(shape(ch)[1]) for ch in text)


_FONTS = None


def cjk_fonts():
    """[(path, index, family, forms)] of the fonts that carry the pieces' characters in one form at least:
    forms is the subset of (0 traditional, 1 simplified) a font carries whole."""
    global _FONTS
    if _FONTS is None:
        _FONTS = []
        paths = sorted(p for d in FONT_DIRS for p in glob.glob(os.path.join(d, '**', '*.tt[fc]'), recursive=True)
                       + glob.glob(os.path.join(d, '**', '*.otf'), recursive=True))
        for path in paths:
            if 'Mono' in path or 'Symbols' in path:
                continue
            for p, i, font in _faces(path):
                forms = [k for k in (0, 1) if _covers(font, ''.join(v[k] for v in LETTERS.values()))]
                if forms:
                    _FONTS.append((p, i, font.getname()[0], forms))
    return _FONTS


def fonts(held_out):
    return [f for f in cjk_fonts() if f[2].startswith(HELD_OUT_FONTS) == held_out]


def pick_font(rng, pool):
    """A font of the pool, each font file as likely as another whatever number of faces it holds."""
    path = rng.choice(sorted({f[0] for f in pool}))
    return rng.choice([f for f in pool if f[0] == path])


def font_file(name):
    hits = [p for d in FONT_DIRS for p in glob.glob(os.path.join(d, '**', name), recursive=True)]
    return hits[0] if hits else None


LATIN_FONTS = [f for f in (font_file('DejaVuSans.ttf'), font_file('DejaVuSans-Bold.ttf'), font_file('DejaVuSerif.ttf'),
                           font_file('NotoSans-Regular.ttf'), font_file('NotoSerif-Bold.ttf')) if f]
SYMBOL_FONT = font_file('NotoSansSymbols2-Regular.ttf')


def smooth_noise(rng, w, h, scale):
    g = np.random.default_rng(rng.randrange(1 << 30)).random((max(2, h // scale), max(2, w // scale))).astype(np.float32)
    return np.asarray(Image.fromarray(g).resize((w, h), Image.BICUBIC))


def wood(rng, w, h, base):
    """A wood-like texture around an RGB base colour."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    warp = smooth_noise(rng, w, h, 40) * rng.uniform(10, 40)
    freq = rng.uniform(0.05, 0.25)
    if rng.random() < 0.5:
        grain = np.sin((xx + warp) * freq + smooth_noise(rng, w, h, 8) * 2)
    else:
        grain = np.sin((yy + warp) * freq + smooth_noise(rng, w, h, 8) * 2)
    amp = rng.uniform(4, 22)
    arr = np.array(base, np.float32)[None, None] + (grain * amp + (smooth_noise(rng, w, h, 60) - 0.5) * amp * 2)[..., None]
    return Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8))


def rand_colour(rng, lo=0, hi=255):
    return tuple(rng.randrange(lo, hi + 1) for _ in range(3))


def text_font(rng, size, cjk=None):
    size = max(6, int(size))
    if cjk:
        path, index = cjk[0], cjk[1]
        return ImageFont.truetype(path, size, index=index)
    return ImageFont.truetype(rng.choice(LATIN_FONTS), size)


# ---------------------------------------------------------------------------------------------- boards

def board_style(rng, held_out=False):
    kind = rng.choice(['wood', 'wood', 'flat', 'paper', 'dark', 'gradient'])
    if kind == 'wood':
        base = (rng.uniform(170, 240), rng.uniform(120, 200), rng.uniform(50, 140))
        line = rand_colour(rng, 10, 90)
    elif kind == 'flat':
        base = rand_colour(rng, 120, 255)
        line = rand_colour(rng, 0, 90)
    elif kind == 'paper':
        v = rng.uniform(225, 255)
        base = (v, v - rng.uniform(0, 15), v - rng.uniform(0, 30))
        line = (rng.randrange(0, 60),) * 3
    elif kind == 'dark':
        base = rand_colour(rng, 20, 90)
        line = rand_colour(rng, 150, 240)
    else:
        base = rand_colour(rng, 100, 240)
        line = rand_colour(rng, 0, 80)
    fc = cjk_fonts()
    pool = fonts(held_out) or fc
    return {
        'kind': kind, 'base': base, 'line': line,
        'width': rng.choice([1, 1, 2, 2, 3, 4]) * rng.uniform(0.8, 1.3),
        'frame': rng.choice(['none', 'line', 'line', 'double', 'thick', 'band']),
        'frame_gap': rng.uniform(0.08, 0.45),
        'margin': rng.uniform(0.45, 1.4) if rng.random() < 0.85 else rng.uniform(0.05, 0.3),
        'coords': rng.choice(['none', 'none', 'numbers', 'numbers', 'letters', 'numbers-both']),
        'coords_out': rng.random() < 0.5,
        'river': rng.choice(['none', 'text', 'text', 'text-upright', 'latin']),
        'river_lines': rng.random() < 0.15,
        'palace': rng.choice(['solid', 'solid', 'solid', 'dashed', 'double', 'none']),
        'points': rng.choice(['none', 'corners', 'corners', 'crosses', 'dots']),
        'font': pick_font(rng, pool) if pool else None,
        'band': rand_colour(rng, 20, 200),
    }


def draw_grid_board(rng, style, cell):
    """A board drawn from a style: (RGB image, the four grid corners TL, TR, BL, BR)."""
    m = style['margin'] * cell
    gw, gh = 8 * cell, 9 * cell
    w, h = int(gw + 2 * m), int(gh + 2 * m)
    if style['kind'] == 'wood':
        img = wood(rng, w, h, style['base'])
    elif style['kind'] == 'gradient':
        t = np.linspace(0, 1, h, dtype=np.float32)[:, None, None]
        other = np.array(rand_colour(rng, 100, 240), np.float32)
        arr = np.array(style['base'], np.float32) * (1 - t) + other * t
        img = Image.fromarray(np.repeat(arr, w, 1).astype(np.uint8))
    else:
        arr = np.array(style['base'], np.float32)[None, None] + (smooth_noise(rng, w, h, 30)[..., None] - 0.5) * rng.uniform(0, 14)
        img = Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8))
    d = ImageDraw.Draw(img)
    x0, y0 = m, m
    lw = max(1, int(round(style['width'] * cell / 50)))
    col = tuple(int(v) for v in style['line'])
    X = lambda c: x0 + c * cell
    Y = lambda r: y0 + r * cell
    # frame
    g = style['frame_gap'] * cell
    fr = [x0 - g, y0 - g, x0 + gw + g, y0 + gh + g]
    if style['frame'] == 'line':
        d.rectangle(fr, outline=col, width=lw * rng.choice([1, 2, 3]))
    elif style['frame'] == 'double':
        d.rectangle(fr, outline=col, width=lw * 2)
        e = g * 0.5
        d.rectangle([fr[0] - e, fr[1] - e, fr[2] + e, fr[3] + e], outline=col, width=lw)
    elif style['frame'] == 'thick':
        d.rectangle(fr, outline=col, width=max(2, int(cell * rng.uniform(0.06, 0.15))))
    elif style['frame'] == 'band':
        bw = max(3, int(min(m - 2, cell * rng.uniform(0.2, 0.6))))
        d.rectangle([0, 0, w - 1, h - 1], outline=style['band'], width=bw)
    # grid: all rows; the inner files broken at the river unless drawn through
    for r in range(10):
        d.line([X(0), Y(r), X(8), Y(r)], fill=col, width=lw)
    for c in range(9):
        if c in (0, 8) or style['river_lines']:
            d.line([X(c), Y(0), X(c), Y(9)], fill=col, width=lw)
        else:
            d.line([X(c), Y(0), X(c), Y(4)], fill=col, width=lw)
            d.line([X(c), Y(5), X(c), Y(9)], fill=col, width=lw)
    if style['frame'] == 'none' and rng.random() < 0.5:  # a heavier outer grid line
        d.rectangle([X(0), Y(0), X(8), Y(9)], outline=col, width=lw * 2)
    # palaces
    for top in (0, 7):
        a, b = (X(3), Y(top)), (X(5), Y(top + 2))
        c_, e = (X(5), Y(top)), (X(3), Y(top + 2))
        for p, q in ((a, b), (c_, e)):
            if style['palace'] == 'solid':
                d.line([p, q], fill=col, width=lw)
            elif style['palace'] == 'dashed':
                for k in range(0, 10, 2):
                    t0, t1 = k / 10, (k + 1) / 10
                    d.line([(p[0] + (q[0] - p[0]) * t0, p[1] + (q[1] - p[1]) * t0),
                            (p[0] + (q[0] - p[0]) * t1, p[1] + (q[1] - p[1]) * t1)], fill=col, width=lw)
            elif style['palace'] == 'double':
                off = cell * 0.04
                d.line([(p[0] - off, p[1]), (q[0] - off, q[1])], fill=col, width=max(1, lw // 2))
                d.line([(p[0] + off, p[1]), (q[0] + off, q[1])], fill=col, width=max(1, lw // 2))
    # cannon and pawn points
    pts = [(2, 1), (2, 7), (7, 1), (7, 7)] + [(r, c) for r in (3, 6) for c in range(0, 9, 2)]
    s, gap = cell * 0.16, cell * 0.07
    for r, c in pts:
        x, y = X(c), Y(r)
        if style['points'] == 'corners':
            for sx in (-1, 1):
                if (c == 0 and sx < 0) or (c == 8 and sx > 0):
                    continue
                for sy in (-1, 1):
                    cx, cy = x + sx * gap, y + sy * gap
                    d.line([(cx, cy), (cx + sx * s, cy)], fill=col, width=lw)
                    d.line([(cx, cy), (cx, cy + sy * s)], fill=col, width=lw)
        elif style['points'] == 'crosses':
            d.line([(x - s, y - s), (x + s, y + s)], fill=col, width=lw)
            d.line([(x - s, y + s), (x + s, y - s)], fill=col, width=lw)
        elif style['points'] == 'dots':
            d.ellipse([x - gap, y - gap, x + gap, y + gap], fill=col)
    # river text
    if style['river'] != 'none':
        left, right = rng.choice(RIVER) if style['river'] != 'latin' else ('RIVER', 'BORDER')
        font = text_font(rng, cell * rng.uniform(0.45, 0.7), style['font'] if style['river'] != 'latin' else None)
        tcol = col if rng.random() < 0.7 else rand_colour(rng)
        ym = Y(4.5)
        for txt, xc, flip in ((left, X(2), False), (right, X(6), style['river'] == 'text-upright')):
            layer = Image.new('L', (int(cell * 4), int(cell)), 0)
            ImageDraw.Draw(layer).text((layer.width / 2, layer.height / 2), txt, font=font, fill=255, anchor='mm')
            if flip:
                layer = layer.rotate(180)
            img.paste(Image.new('RGB', layer.size, tcol), (int(xc - layer.width / 2), int(ym - layer.height / 2)), layer)
    # coordinates
    if style['coords'] != 'none':
        fs = cell * rng.uniform(0.22, 0.4)
        cfont = text_font(rng, fs, None)
        kfont = text_font(rng, fs, style['font']) if style['font'] else cfont
        off = (style['frame_gap'] * cell + fs * 0.9) if style['coords_out'] else min(style['frame_gap'] * cell * 0.5 + fs * 0.2, m * 0.5)
        off = min(off, m - fs * 0.6) if m > fs else m * 0.5
        for c in range(9):
            if style['coords'] == 'letters':
                top, bottom = None, 'abcdefghi'[c]
            elif style['coords'] == 'numbers':
                top, bottom = str(c + 1), NUMERALS[8 - c]
            else:
                top, bottom = str(c + 1), str(9 - c)
            if top:
                d.text((X(c), Y(0) - off), top, font=cfont, fill=col, anchor='mm')
            d.text((X(c), Y(9) + off), bottom, font=kfont if style['coords'] == 'numbers' else cfont, fill=col, anchor='mm')
        if style['coords'] == 'letters':
            for r in range(10):
                d.text((X(0) - off, Y(r)), str(9 - r), font=cfont, fill=col, anchor='mm')
    corners = np.array([[X(0), Y(0)], [X(8), Y(0)], [X(0), Y(9)], [X(8), Y(9)]], dtype=np.float64)
    return img, corners


# ---------------------------------------------------------------------------------------------- pieces

def ink_sided(rng):
    """Both sides on discs of one colour, told apart by the ink alone: (disc, {red side: ink, black side: ink}).
    Mostly dark discs (brown, dark wood, near black) with the red side inked red or orange and the black
    side inked light (cream, white, grey, gold); else a lighter disc with the black side's ink dark or
    green, or the reverse convention of a red or red-brown disc on both sides with the red side inked
    light and the black side inked dark."""
    kind = rng.random()
    red = (rng.uniform(200, 255), rng.uniform(50, 140), rng.uniform(20, 100))
    if kind < 0.6:
        disc = rng.choice([(rng.uniform(60, 120), rng.uniform(30, 75), rng.uniform(15, 50)),
                           (rng.uniform(15, 55),) * 3,
                           (rng.uniform(80, 140), rng.uniform(55, 100), rng.uniform(30, 70))])
        black = rng.choice([(rng.uniform(225, 255), rng.uniform(210, 245), rng.uniform(160, 225)),
                            (rng.uniform(230, 255),) * 3, (rng.uniform(150, 215),) * 3,
                            (rng.uniform(200, 240), rng.uniform(170, 210), rng.uniform(80, 140))])
    elif kind < 0.85:
        disc = (rng.uniform(170, 235), rng.uniform(120, 200), rng.uniform(60, 160))
        red = (rng.uniform(150, 220), rng.uniform(0, 50), rng.uniform(0, 50))
        black = rng.choice([(rng.uniform(0, 50),) * 3, (20, rng.uniform(70, 120), 40), (20, 40, rng.uniform(90, 150))])
    else:
        disc = (rng.uniform(120, 190), rng.uniform(20, 70), rng.uniform(10, 50))
        red = (rng.uniform(225, 255), rng.uniform(210, 245), rng.uniform(170, 225))
        black = (rng.uniform(0, 45),) * 3
    return disc, {True: red, False: black}


def piece_set(rng, held_out=False):
    """The look of one set of pieces, both sides."""
    if held_out:  # the held-out bodies, or lettered bodies in the held-out fonts
        body = rng.choice(sorted(HELD_OUT_BODIES) if rng.random() < 0.3 else LETTERED)
    else:
        body = rng.choice([b for b in BODIES if b not in HELD_OUT_BODIES])
    if body == 'symbol' and not SYMBOL_FONT:
        body = 'flat'
    font = pick_font(rng, fonts(held_out) or cjk_fonts())
    form = rng.choice(font[3])
    red_ink = (rng.uniform(150, 235), rng.uniform(0, 60), rng.uniform(0, 60))
    black_ink = (rng.uniform(0, 60),) * 3
    if rng.random() < 0.2:  # dark green or blue for the black side
        black_ink = rng.choice([(20, rng.uniform(70, 120), 40), (20, 40, rng.uniform(90, 150))])
    light = (rng.uniform(215, 255), rng.uniform(195, 245), rng.uniform(150, 230))
    look = {'body': body, 'font': font, 'form': form, 'stroke': rng.choice([0, 0, 0, 1, 2]),
            'ring': rng.random() < 0.6, 'ring2': rng.random() < 0.2, 'size': rng.uniform(0.5, 0.72),
            'stretch': rng.uniform(0.85, 1.15), 'edge': rng.random() < 0.6, 'shadow': rng.random() < 0.4,
            'latin': rng.choice(LATIN), 'latin_font': rng.choice(LATIN_FONTS) if LATIN_FONTS else None,
            'light': light, 'wood': (rng.uniform(190, 240), rng.uniform(150, 205), rng.uniform(90, 150)),
            'picks': {}}
    if body in OPEN_BODIES:
        look.update(frame=rng.choice([4, 6, 8, 'square', 'rounded']), alpha=rng.uniform(0.25, 0.6), width=rng.choice([3, 5, 7]))
    if body == 'solid':
        look['disc'] = {True: (rng.uniform(150, 230), rng.uniform(10, 60), rng.uniform(10, 60)),
                        False: (rng.uniform(10, 60),) * 3}
        cream = (rng.uniform(225, 255), rng.uniform(215, 250), rng.uniform(190, 240))
        look['ink'] = {True: cream, False: cream}
    elif body == 'mono':  # colourless: Red light with dark ink, Black dark with light ink (or dark ink outlined)
        g1, g0 = rng.uniform(215, 255), rng.uniform(0, 70)
        look['disc'] = {True: (g1,) * 3, False: (g0,) * 3}
        look['ink'] = {True: (g0,) * 3, False: (g1,) * 3}
    elif body == 'wood':
        look['disc'] = {True: look['wood'], False: look['wood']}
        look['ink'] = {True: red_ink, False: black_ink}
    else:
        look['disc'] = {True: light, False: light}
        look['ink'] = {True: red_ink, False: black_ink}
    if not held_out and body in ('wood', 'flat', 'shaded') and rng.random() < INK_SIDED:
        disc, look['ink'] = ink_sided(rng)
        look['disc'] = {True: disc, False: disc}
    return look


def _glyph(text, font, big, size_frac, stretch, stroke):
    layer = Image.new('L', (big * 2, big * 2), 0)
    ImageDraw.Draw(layer).text((big, big), text, font=font, fill=255, anchor='mm', stroke_width=stroke, stroke_fill=255)
    box = layer.getbbox()
    if not box:
        return None
    glyph = layer.crop(box)
    side = int(big * size_frac)
    k = side / max(glyph.width, glyph.height)
    return glyph.resize((max(1, int(glyph.width * k * stretch)), max(1, int(glyph.height * k))), Image.BILINEAR)


def _draw_cannon(big, frac):
    """A small cannon icon: barrel and wheel."""
    layer = Image.new('L', (big, big), 0)
    d = ImageDraw.Draw(layer)
    s = big * frac
    cx, cy = big / 2, big / 2
    d.polygon([(cx - s * 0.45, cy + s * 0.05), (cx + s * 0.4, cy - s * 0.35), (cx + s * 0.48, cy - s * 0.2),
               (cx - s * 0.35, cy + s * 0.22)], fill=255)
    d.ellipse([cx - s * 0.25, cy, cx + s * 0.15, cy + s * 0.4], outline=255, width=max(2, int(s * 0.08)))
    return layer.crop(layer.getbbox())


def draw_piece(rng, look, label, size=128):
    """One piece as an RGBA image of size × size."""
    big = 128
    red = label.isupper()
    body = look['body']
    img = Image.new('RGBA', (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    ink = tuple(int(v) for v in look['ink'][red]) + (255,)
    disc = tuple(int(v) for v in look['disc'][red]) + (255,)
    r0 = 4
    if body == 'ring':
        d.ellipse([r0, r0, big - r0 - 1, big - r0 - 1], outline=ink, width=rng.choice([4, 6, 8]))
        if look['ring2']:
            d.ellipse([r0 + 12, r0 + 12, big - r0 - 13, big - r0 - 13], outline=ink, width=2)
    elif body == 'frame':
        shape, w = look['frame'], look['width']
        if shape == 'square':
            d.rectangle([r0 + 6, r0 + 6, big - r0 - 7, big - r0 - 7], outline=ink, width=w)
        elif shape == 'rounded':
            d.rounded_rectangle([r0 + 4, r0 + 4, big - r0 - 5, big - r0 - 5], 26, outline=ink, width=w)
        else:
            rad, turn = big / 2 - r0 - w / 2, math.pi / shape
            pts = [(big / 2 + rad * math.cos(turn + 2 * math.pi * k / shape), big / 2 + rad * math.sin(turn + 2 * math.pi * k / shape))
                   for k in range(shape)]
            d.line(pts + pts[:2], fill=ink, width=w, joint='curve')
    elif body == 'glass':
        d.ellipse([r0, r0, big - r0 - 1, big - r0 - 1], fill=disc[:3] + (int(255 * look['alpha']),))
    elif body != 'bare':
        if look['edge']:
            d.ellipse([r0, r0, big - r0 - 1, big - r0 - 1], fill=tuple(int(v * 0.7) for v in disc[:3]) + (255,))
            d.ellipse([r0 + 3, r0 + 2, big - r0 - 4, big - r0 - 6], fill=disc)
        else:
            d.ellipse([r0, r0, big - r0 - 1, big - r0 - 1], fill=disc)
        if body in ('shaded', 'wood', 'solid') or (body == 'flat' and rng.random() < 0.3):
            a = np.asarray(img).astype(np.float32)
            yy, xx = np.mgrid[0:big, 0:big].astype(np.float32)
            light = 1 + 0.35 * np.clip(1 - np.hypot(xx - big * 0.35, yy - big * 0.3) / (big * 0.75), 0, 1) - 0.25 * np.clip(
                np.hypot(xx - big / 2, yy - big / 2) / (big / 2) - 0.6, 0, 1) * 2.5
            if body == 'wood':
                grain = np.sin((xx + smooth_noise(rng, big, big, 20) * 15) * 0.35) * 10
                a[..., :3] += grain[..., None]
            a[..., :3] *= light[..., None] if body != 'flat' else 1
            img = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), 'RGBA')
            d = ImageDraw.Draw(img)
        if look['ring']:
            d.ellipse([r0 + 12, r0 + 12, big - r0 - 13, big - r0 - 13], outline=ink, width=rng.choice([2, 3, 4]))
            if look['ring2']:
                d.ellipse([r0 + 17, r0 + 17, big - r0 - 18, big - r0 - 18], outline=ink, width=1)
    # the mark: a character, a symbol, an icon or a letter
    glyph = None
    if body == 'symbol':
        glyph = _glyph(SYMBOLS[label], ImageFont.truetype(SYMBOL_FONT, 100), big, 0.9, 1.0, 0)
    elif body == 'icon':
        if label.upper() == 'C':
            glyph = _draw_cannon(big, 0.7) if rng.random() < 0.7 else None
            if glyph is None:
                glyph = _glyph('C', ImageFont.truetype(look['latin_font'], 90), big, 0.5, 1, 0)
        else:
            glyph = _glyph(CHESS[label.upper()], ImageFont.truetype(font_file('DejaVuSans.ttf'), 90), big,
                           look['size'] + 0.05, 1.0, 0)
    elif body == 'latin':
        glyph = _glyph(look['latin'][label.upper()], ImageFont.truetype(look['latin_font'], 90), big, look['size'], 1.0, 0)
    else:
        key = label
        if key not in look['picks']:
            look['picks'][key] = rng.choice(LETTERS[label][look['form']])
        path, index = look['font'][0], look['font'][1]
        glyph = _glyph(look['picks'][key], ImageFont.truetype(path, 90, index=index), big, look['size'],
                       look['stretch'], look['stroke'])
    if glyph is not None:
        mask = Image.new('L', (big, big), 0)
        mask.paste(glyph, ((big - glyph.width) // 2, (big - glyph.height) // 2 - (2 if body != 'symbol' else 0)))
        if body == 'wood' and rng.random() < 0.7:  # engraved: a light edge below the ink
            hl = tuple(min(255, int(v * 1.25)) for v in disc[:3]) + (255,)
            img.paste(Image.new('RGBA', (big, big), hl), (1, 2), mask)
        if body == 'symbol':  # the symbol font draws the whole piece: on a disc or alone
            img = Image.new('RGBA', (big, big), (0, 0, 0, 0)) if rng.random() < 0.5 else img
        img.paste(Image.new('RGBA', (big, big), ink), (0, 0), mask)
    if size != big:
        img = img.resize((size, size), Image.LANCZOS)
    return img


class SetCache:
    """The drawn pieces of one set, each label drawn once."""

    def __init__(self, rng, look):
        self.rng, self.look, self.cache = rng, look, {}

    def get(self, label, size):
        if label not in self.cache:
            self.cache[label] = draw_piece(self.rng, self.look, label)
        return self.cache[label].resize((size, size), Image.BILINEAR)


def paste_pieces(rng, board, corners, grid, get_piece, shadow=False):
    """Pieces on the board's points: get_piece(label, size) gives an RGBA piece."""
    (x0, y0), (x1, _), (_, y1) = corners[0], corners[1], corners[2]
    cw, ch = (x1 - x0) / 8, (y1 - y0) / 9
    cell = min(cw, ch)
    size = int(round(cell * rng.uniform(0.8, 1.0)))
    wobble = cell * rng.uniform(0, 0.05)
    for r in range(10):
        for c in range(9):
            label = grid[r][c]
            if label == '.':
                continue
            img = get_piece(label, size)
            x = x0 + c * cw + rng.uniform(-wobble, wobble)
            y = y0 + r * ch + rng.uniform(-wobble, wobble)
            px, py = int(round(x - size / 2)), int(round(y - size / 2))
            if shadow:
                sh = Image.new('RGBA', img.size, (0, 0, 0, 90))
                board.paste(sh, (px + max(1, size // 18), py + max(1, size // 14)), img.split()[3])
            board.paste(img, (px, py), img)


# ---------------------------------------------------------------------------------------------- marks

def arrow(d, a, b, colour, width):
    """An arrow from a to b with a head of 2.5 times its width."""
    ang = math.atan2(b[1] - a[1], b[0] - a[0])
    hl = width * 2.5
    base = (b[0] - hl * math.cos(ang), b[1] - hl * math.sin(ang))
    d.line([a, base], fill=colour, width=width)
    d.polygon([b, (base[0] + hl * 0.6 * math.sin(ang), base[1] - hl * 0.6 * math.cos(ang)),
               (base[0] - hl * 0.6 * math.sin(ang), base[1] + hl * 0.6 * math.cos(ang))], fill=colour)


def draw_marks(rng, board, corners, over=False):
    """Last-move marks, dots, highlights and arrows of other programs, under the pieces (or over them)."""
    d = ImageDraw.Draw(board, 'RGBA')
    (x0, y0), (x1, _), (_, y1) = corners[0], corners[1], corners[2]
    cw, ch = (x1 - x0) / 8, (y1 - y0) / 9
    P = lambda r, c: (x0 + c * cw, y0 + r * ch)
    colour = rand_colour(rng) + (rng.randrange(90, 230),)
    kind = rng.choice(['square', 'corners', 'ring', 'dot', 'cross', 'arrow', 'dots'])
    pts = [(rng.randrange(10), rng.randrange(9)) for _ in range(2)]
    h = min(cw, ch) * rng.uniform(0.42, 0.55)
    if kind == 'arrow' or (over and rng.random() < 0.5):
        a, b = P(*pts[0]), P(*pts[1])
        if a != b:
            arrow(d, a, b, colour, max(2, int(min(cw, ch) * rng.uniform(0.06, 0.18))))
        return
    for r, c in pts:
        x, y = P(r, c)
        if kind == 'square':
            d.rectangle([x - h, y - h, x + h, y + h], fill=colour[:3] + (rng.randrange(50, 130),))
        elif kind == 'corners':
            s = h * 0.4
            for sx in (-1, 1):
                for sy in (-1, 1):
                    cx, cy = x + sx * h, y + sy * h
                    d.line([(cx, cy), (cx - sx * s, cy)], fill=colour, width=max(2, int(h * 0.1)))
                    d.line([(cx, cy), (cx, cy - sy * s)], fill=colour, width=max(2, int(h * 0.1)))
        elif kind == 'ring':
            d.ellipse([x - h, y - h, x + h, y + h], outline=colour, width=max(2, int(h * 0.12)))
        elif kind == 'dot':
            s = h * 0.3
            d.ellipse([x - s, y - s, x + s, y + s], fill=colour)
        elif kind == 'cross':
            s = h * 0.3
            d.line([(x - s, y - s), (x + s, y + s)], fill=colour, width=max(2, int(h * 0.12)))
            d.line([(x - s, y + s), (x + s, y - s)], fill=colour, width=max(2, int(h * 0.12)))
    if kind == 'dots':  # move targets
        for _ in range(rng.randrange(2, 8)):
            x, y = P(rng.randrange(10), rng.randrange(9))
            s = h * rng.uniform(0.15, 0.3)
            d.ellipse([x - s, y - s, x + s, y + s], fill=colour)


# ---------------------------------------------------------------------------------------------- scenes

MOVES_CJK = ['炮二平五', '馬8進7', '馬二進三', '車9平8', '車一平二', '卒7進1', '兵七進一', '馬2進3', '相三進五', '砲8平9',
             '炮八平六', '士4進5', '仕六進五', '車1平2', '傌八進七', '炮2退1']
MOVES_LATIN = ['C2=5', 'H8+7', 'H2+3', 'R9=8', 'h2e2', 'h9g7', 'b0c2', 'C8.5', 'P7+1', 'e3e4', 'Ch2-e2', 'Nb0-c2']
WORDS = ['Game', 'Analysis', 'Engine', 'Moves', 'Settings', 'New', 'Open', 'Save', 'Undo', 'Hint', 'Flip', 'Depth 18',
         'Red to move', 'Black', 'Red', '00:05:12', 'score +0.35', 'nodes 1.2M', 'Opening', 'Review', 'Comments']


def _text(d, rng, xy, size, cjk_font=None, fill=(0, 0, 0)):
    if cjk_font is not None and rng.random() < 0.5:
        txt = ' '.join(rng.choice(MOVES_CJK) for _ in range(rng.randrange(1, 3)))
        font = text_font(rng, size, cjk_font)
    else:
        txt = rng.choice([rng.choice(WORDS), ' '.join(rng.choice(MOVES_LATIN) for _ in range(rng.randrange(1, 4)))])
        font = text_font(rng, size)
    d.text(xy, txt, font=font, fill=fill)


def window(rng, w, h, board_box, cjk_font=None):
    """An application window around a board's box (x, y, w, h): title bar, toolbar, side panels with move
    lists, buttons and text. Returns the window picture (the board is pasted in later)."""
    dark = rng.random() < 0.35
    bg = rand_colour(rng, 20, 70) if dark else rand_colour(rng, 200, 255)
    fg = rand_colour(rng, 190, 250) if dark else rand_colour(rng, 0, 70)
    img = Image.new('RGB', (w, h), bg)
    d = ImageDraw.Draw(img)
    fs = rng.uniform(11, 18)
    bx, by, bw, bh = board_box
    # title bar and toolbar
    tb = int(fs * 2)
    d.rectangle([0, 0, w, tb], fill=rand_colour(rng, 30, 90) if dark else rand_colour(rng, 170, 235))
    _text(d, rng, (10, tb * 0.2), fs, None, fg)
    if rng.random() < 0.7:
        x = 6
        while x < w * 0.8:
            bwid = rng.randrange(int(fs * 2), int(fs * 6))
            d.rounded_rectangle([x, tb + 4, x + bwid, tb + 4 + fs * 1.8], radius=4, fill=rand_colour(rng), outline=fg)
            x += bwid + rng.randrange(4, 14)
    # side panels with move lists, left or right of the board (whichever has room)
    for (px0, px1) in ((0, bx - 6), (bx + bw + 6, w)):
        if px1 - px0 < 40:
            continue
        pcol = tuple(max(0, min(255, v + rng.randrange(-25, 26))) for v in bg)
        d.rectangle([px0, tb + fs * 2.5, px1, h], fill=pcol)
        y = tb + fs * 3
        step = fs * rng.uniform(1.3, 1.9)
        n = 1
        while y < h - fs * 2:
            if rng.random() < 0.15:  # a highlighted row, a box or a button
                d.rectangle([px0 + 4, y, px1 - 4, y + step], fill=rand_colour(rng, 80, 250))
            d.text((px0 + 8, y), f'{n}.', font=text_font(rng, fs), fill=fg)
            _text(d, rng, (px0 + 8 + fs * 2.2, y), fs, cjk_font, fg)
            if px1 - px0 > fs * 14:
                _text(d, rng, (px0 + (px1 - px0) / 2, y), fs, cjk_font, fg)
            y += step
            n += 1
            if rng.random() < 0.05:
                gh = rng.uniform(fs * 3, fs * 10)
                d.rectangle([px0 + 6, y, px1 - 6, y + gh], outline=fg, fill=rand_colour(rng))
                y += gh + fs
    # below or above the board: buttons, a clock, a status line
    if by + bh + fs * 2.5 < h:
        x = bx
        while x < bx + bw - fs * 3:
            bwid = rng.randrange(int(fs * 2), int(fs * 5))
            d.rounded_rectangle([x, by + bh + 6, x + bwid, by + bh + 6 + fs * 1.8], radius=5, fill=rand_colour(rng))
            x += bwid + 8
    return img


def page(rng, w, h, board_box, cjk_font=None):
    """A printed page around a board's box: paper and lines of text."""
    v = rng.uniform(215, 250)
    img = Image.new('RGB', (w, h), (int(v), int(v - rng.uniform(0, 12)), int(v - rng.uniform(0, 25))))
    d = ImageDraw.Draw(img)
    fs = rng.uniform(12, 22)
    bx, by, bw, bh = board_box
    y = fs
    while y < h - fs:
        if not (by - fs * 1.5 < y < by + bh + fs * 0.5):
            _text(d, rng, (fs, y), fs, cjk_font, (20, 20, 20))
            _text(d, rng, (w / 2, y), fs, cjk_font, (20, 20, 20))
        elif bx > fs * 8:
            _text(d, rng, (fs, y), fs, cjk_font, (20, 20, 20))
        y += fs * 1.6
    return img


# ---------------------------------------------------------------------------------------------- overlays

def _box(d, rng, box, fill, radius, shadow_img=None):
    """A rounded box, maybe with a soft drop shadow (drawn into shadow_img first) and a thin border."""
    x0, y0, x1, y1 = box
    if shadow_img is not None and rng.random() < 0.6:
        off = rng.uniform(1, 6)
        shadow = Image.new('L', shadow_img.size, 0)
        ImageDraw.Draw(shadow).rounded_rectangle([x0 + off / 2, y0 + off, x1 + off / 2, y1 + off], radius,
                                                 fill=rng.randrange(50, 140))
        shadow = shadow.filter(ImageFilter.GaussianBlur(rng.uniform(2, 8)))
        shadow_img.paste((0, 0, 0), (0, 0), shadow)
    border = rand_colour(rng, 90, 200) if rng.random() < 0.6 else None
    d.rounded_rectangle([x0, y0, x1, y1], radius, fill=fill, outline=border)


def _icon(d, rng, box, colour):
    """A simple button icon: an arrow, a pair of triangles, a bar or a cross."""
    x0, y0, x1, y1 = box
    cx, cy, s = (x0 + x1) / 2, (y0 + y1) / 2, min(x1 - x0, y1 - y0) * rng.uniform(0.2, 0.35)
    kind = rng.randrange(4)
    if kind == 0:
        d.polygon([(cx - s, cy), (cx + s * 0.6, cy - s), (cx + s * 0.6, cy + s)], fill=colour)
    elif kind == 1:
        for dx in (-s * 0.9, 0):
            d.polygon([(cx + dx + s, cy - s), (cx + dx + s, cy + s), (cx + dx, cy)], fill=colour)
    elif kind == 2:
        d.rectangle([cx - s, cy - s * 0.25, cx + s, cy + s * 0.25], fill=colour)
    else:
        w = max(1, int(s * 0.3))
        d.line([(cx - s, cy - s), (cx + s, cy + s)], fill=colour, width=w)
        d.line([(cx - s, cy + s), (cx + s, cy - s)], fill=colour, width=w)


def overlay(rng, img, corners, outline, get_piece=None, cjk_font=None, kind=None):
    """Something drawn over or right beside a board in a screenshot, as other programs and our own screens
    draw them: a popup or a tooltip over a corner or an edge, a menu, a row of numbered buttons over a rank,
    arrows running off the board, a row of buttons right under the board (with piece icons now and then),
    a tray of pieces beside it. corners: the grid's four corners in img pixels (top-left, top-right,
    bottom-left, bottom-right, the board upright); outline: the board picture's box (x0, y0, x1, y1);
    get_piece(label, size): an RGBA piece like the board's. Draws into img in place."""
    kind = kind or rng.choice(['popup', 'popup', 'popup', 'tooltip', 'menu', 'numbers', 'arrow', 'arrow',
                               'buttons', 'buttons', 'tray', 'tray'])
    c = np.asarray(corners, dtype=np.float64)
    gx0, gy0 = c[:, 0].min(), c[:, 1].min()
    gx1, gy1 = c[:, 0].max(), c[:, 1].max()
    cw, ch = (gx1 - gx0) / 8, (gy1 - gy0) / 9
    cell = min(cw, ch)
    dark = rng.random() < 0.3
    fill = rand_colour(rng, 25, 70) if dark else rand_colour(rng, 225, 255)
    ink = rand_colour(rng, 200, 250) if dark else rand_colour(rng, 10, 80)
    d = ImageDraw.Draw(img, 'RGBA')
    fs = max(8, cell * rng.uniform(0.28, 0.45))
    if kind in ('popup', 'tooltip', 'menu'):
        if kind == 'popup':
            w, h = cell * rng.uniform(2.5, 8), cell * rng.uniform(1.0, 3.2)
        elif kind == 'tooltip':
            w, h = cell * rng.uniform(1.5, 4), cell * rng.uniform(0.45, 0.8)
        else:
            w, h = cell * rng.uniform(2, 4.5), fs * 1.7 * rng.randrange(3, 9)
        where = rng.random()
        if where < 0.55:  # over one of the grid's corners
            px, py = c[rng.randrange(4)]
        elif where < 0.85:  # over an edge
            t = rng.random()
            px, py = rng.choice([(gx0 + t * (gx1 - gx0), gy0), (gx0 + t * (gx1 - gx0), gy1),
                                 (gx0, gy0 + t * (gy1 - gy0)), (gx1, gy0 + t * (gy1 - gy0))])
        else:  # anywhere on the board
            px, py = rng.uniform(gx0, gx1), rng.uniform(gy0, gy1)
        x0 = px - w * rng.uniform(0.05, 0.95)
        y0 = py - h * rng.uniform(0.05, 0.95)
        box = (x0, y0, x0 + w, y0 + h)
        alpha = 255 if rng.random() < 0.7 else rng.randrange(200, 250)
        _box(d, rng, box, fill + (alpha,), cell * rng.uniform(0, 0.2), img)
        d = ImageDraw.Draw(img, 'RGBA')
        y = y0 + fs * 0.4
        if kind == 'popup' and rng.random() < 0.6:  # a header: a handle and a close cross
            _icon(d, rng, (x0 + fs * 0.3, y, x0 + fs * 1.6, y + fs * 1.3), ink)
            d.line([(x0 + fs * 2, y + fs * 0.65), (x0 + fs * 4, y + fs * 0.65)], fill=ink, width=max(1, int(fs / 5)))
            _icon(d, rng, (x0 + w - fs * 1.8, y, x0 + w - fs * 0.4, y + fs * 1.3), ink)
            y += fs * 1.6
        while y < y0 + h - fs * 1.2:
            if kind == 'menu' and rng.random() < 0.2:
                d.rectangle([x0 + 2, y - fs * 0.2, x0 + w - 2, y + fs * 1.3], fill=rand_colour(rng, 60, 230))
            _text(d, rng, (x0 + fs * 0.6, y), fs, cjk_font, ink)
            y += fs * rng.uniform(1.4, 1.8)
    elif kind == 'numbers':  # variation buttons over a rank
        n, side = rng.randrange(2, 7), cell * rng.uniform(0.45, 0.85)
        row = rng.choice([0, 9, 0, 9, rng.randrange(10)])
        col = rng.uniform(-0.5, 8 - n * side / cw)
        y = gy0 + row * ch - side / 2 + rng.uniform(-0.3, 0.3) * ch
        colour = rand_colour(rng)
        for i in range(n):
            x = gx0 + col * cw + i * side * rng.uniform(1.05, 1.3)
            d.rounded_rectangle([x, y, x + side, y + side], side * 0.2, fill=colour + (rng.randrange(200, 256),))
            d.text((x + side / 2, y + side / 2), str(i + 1), font=text_font(rng, side * 0.6), fill=ink, anchor='mm')
    elif kind == 'arrow':  # from a point of the board to somewhere off it, or the reverse
        a = (gx0 + rng.randrange(9) * cw, gy0 + rng.randrange(10) * ch)
        b = (rng.choice([gx0 - rng.uniform(0.3, 2.5) * cw, gx1 + rng.uniform(0.3, 2.5) * cw, rng.uniform(gx0, gx1)]),
             rng.choice([gy0 - rng.uniform(0.3, 2.5) * ch, gy1 + rng.uniform(0.3, 2.5) * ch, rng.uniform(gy0, gy1)]))
        if rng.random() < 0.5:
            a, b = b, a
        arrow(d, a, b, rand_colour(rng) + (rng.randrange(120, 240),), max(2, int(cell * rng.uniform(0.06, 0.25))))
    elif kind == 'buttons':  # a row of buttons right under (or over) the board, piece icons now and then
        bx0, by0, bx1, by1 = outline
        h = cell * rng.uniform(0.6, 1.2)
        below = rng.random() < 0.8
        y = by1 + cell * rng.uniform(0, 0.4) if below else by0 - h - cell * rng.uniform(0, 0.4)
        x = bx0 + rng.uniform(-0.5, 2.5) * cell
        colour = rand_colour(rng)
        icons = get_piece is not None and rng.random() < 0.5
        while x < bx1 - h * 0.5 and x < img.width:
            w = h * rng.uniform(1, 1.8)
            d.rounded_rectangle([x, y, x + w, y + h], h * 0.15, fill=colour)
            if icons and rng.random() < 0.5:
                size = int(h * 0.75)
                piece = get_piece(rng.choice('Kk' if rng.random() < 0.6 else 'KABNRCPkabnrcp'), size)
                img.paste(piece, (int(x + (w - size) / 2), int(y + (h - size) / 2)), piece)
                d = ImageDraw.Draw(img, 'RGBA')
            else:
                _icon(d, rng, (x, y, x + w, y + h), ink)
            x += w + cell * rng.uniform(0.05, 0.5)
    elif kind == 'tray' and get_piece is not None:  # pieces beside the board (captured ones, an editor's tray)
        bx0, by0, bx1, by1 = outline
        size = int(cell * rng.uniform(0.6, 1.0))
        n = rng.randrange(3, 10)
        labels = [rng.choice('KABNRCPkabnrcp') for _ in range(n)]
        step = size * rng.uniform(1.0, 1.3)
        gap = cell * rng.uniform(0.05, 0.8)
        side = rng.choice(['left', 'right', 'above', 'below'])
        if side in ('left', 'right'):
            x = bx0 - gap - size if side == 'left' else bx1 + gap
            y = rng.uniform(by0, max(by0, by1 - n * step))
            pts = [(x + (i % 2) * step * (rng.random() < 0.3), y + i * step) for i in range(n)]
        else:
            y = by0 - gap - size if side == 'above' else by1 + gap
            x = rng.uniform(bx0 - cell, max(bx0, bx1 - n * step))
            pts = [(x + i * step, y) for i in range(n)]
        if rng.random() < 0.5:  # on a panel of its own
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            d.rectangle([min(xs) - 4, min(ys) - 4, max(xs) + size + 4, max(ys) + size + 4], fill=rand_colour(rng))
        for (x, y), label in zip(pts, labels):
            piece = get_piece(label, size)
            img.paste(piece, (int(x), int(y)), piece)
        d = ImageDraw.Draw(img, 'RGBA')
