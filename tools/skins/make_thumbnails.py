#!/usr/bin/python3
"""Writes the small pictures that the skin picker shows, from the committed skin images.

Run by hand from the repository root after make_skins.py (the outputs are committed):

    /usr/bin/python3 tools/skins/make_thumbnails.py

Each board skin becomes a 128-pixel-wide WebP, each piece skin's two kings 64-pixel WebPs (twice the
size the picker shows them at), so the picker never decodes the full 1044 x 1181 boards. The same
inputs always give the same bytes.
"""
from __future__ import annotations

import os
import sys

from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
IMAGES = os.path.join(ROOT, 'assets', 'images')
OUT = os.path.join(IMAGES, 'skin-thumbnails')
BOARD_W = 128
KING_PX = 64
QUALITY = 80


def save(img: Image.Image, path: str) -> None:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, 'WEBP', quality=QUALITY, method=6)


def main() -> int:
    count = 0
    for folder, _dirs, files in sorted(os.walk(os.path.join(IMAGES, 'board-skins'))):
        for name in sorted(files):
            if not name.endswith('.webp'):
                continue
            src = os.path.join(folder, name)
            rel = os.path.relpath(src, os.path.join(IMAGES, 'board-skins'))
            with Image.open(src) as img:
                h = round(img.height * BOARD_W / img.width)
                save(img.convert('RGB').resize((BOARD_W, h), Image.LANCZOS), os.path.join(OUT, 'board-skins', rel))
            count += 1
    for folder, _dirs, files in sorted(os.walk(os.path.join(IMAGES, 'piece-skins'))):
        for name in sorted(files):
            if name not in ('red_king.webp', 'black_king.webp'):
                continue
            src = os.path.join(folder, name)
            rel = os.path.relpath(src, os.path.join(IMAGES, 'piece-skins'))
            with Image.open(src) as img:
                save(img.convert('RGBA').resize((KING_PX, KING_PX), Image.LANCZOS), os.path.join(OUT, 'piece-skins', rel))
            count += 1
    print(f'{count} thumbnails in {os.path.relpath(OUT, ROOT)}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
