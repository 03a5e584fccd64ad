#!/usr/bin/python3
"""Synthesises the four move sounds into assets/sounds (run by hand; the outputs are committed).

    /usr/bin/python3 tools/sounds/make_sounds.py [--out FOLDER]

Each sound is made from decaying partials and filtered noise with a fixed seed, so a run always
writes the same bytes. Formats (PCM WAV):

    move.wav       44,100 Hz, 16-bit, stereo, 0.133 s
    capture.wav    22,050 Hz,  8-bit, mono,   0.204 s
    check.wav      11,025 Hz,  8-bit, mono,   0.359 s
    checkmate.wav  11,025 Hz,  8-bit, mono,   0.390 s
"""
from __future__ import annotations

import argparse
import os
import sys
import wave

import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
OUT = os.path.join(ROOT, 'assets', 'sounds')

SPECS = {
    'move': (44100, 2, 2, 0.133),
    'capture': (22050, 1, 1, 0.204),
    'check': (11025, 1, 1, 0.359),
    'checkmate': (11025, 1, 1, 0.390),
}


def frames(rate: int, seconds: float) -> int:
    return int(round(rate * seconds))


def envelope(t: np.ndarray, attack: float, decay: float) -> np.ndarray:
    a = np.clip(t / attack, 0, 1)
    return a * np.exp(-t / decay)


def partials(t, spec):
    out = np.zeros_like(t)
    for freq, amp, decay in spec:
        out += amp * np.sin(2 * np.pi * freq * t) * envelope(t, 0.0015, decay)
    return out


def lowpass(x: np.ndarray, alpha: float) -> np.ndarray:
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc += alpha * (v - acc)
        y[i] = acc
    return y


def knock(t, rng, body, click_decay, brightness):
    """A wooden knock: a noise click through a soft low-pass plus the body's resonances."""
    noise = rng.standard_normal(t.size)
    click = lowpass(noise, brightness) * envelope(t, 0.0005, click_decay)
    return click * 1.6 + partials(t, body)


def fade_out(x: np.ndarray, n: int) -> np.ndarray:
    n = min(n, x.size)
    x = x.copy()
    x[-n:] *= np.linspace(1, 0, n)
    return x


def normalise(x: np.ndarray, peak: float) -> np.ndarray:
    m = np.max(np.abs(x))
    return x if m == 0 else x / m * peak


def make(kind: str) -> tuple[np.ndarray, int, int, int]:
    rate, channels, width, seconds = SPECS[kind]
    n = frames(rate, seconds)
    t = np.arange(n) / rate
    rng = np.random.default_rng({'move': 11, 'capture': 23, 'check': 37, 'checkmate': 41}[kind])
    if kind == 'move':
        # a piece set down on wood: short, warm
        x = knock(t, rng, [(610, 0.9, 0.018), (1240, 0.45, 0.012), (2310, 0.2, 0.008)], 0.006, 0.35)
        x = normalise(fade_out(x, 200), 0.8)
        # a touch of width: the right channel a fraction of a millisecond later
        right = np.concatenate([np.zeros(12), x[:-12]]) * 0.94
        data = np.stack([x, right], axis=1)
    elif kind == 'capture':
        # two knocks close together, the second one harder
        a = knock(t, rng, [(520, 0.8, 0.02), (1480, 0.4, 0.012)], 0.006, 0.45)
        d = int(0.055 * rate)
        b = np.zeros(n)
        b[d:] = knock(t[: n - d], rng, [(440, 1.0, 0.03), (1320, 0.5, 0.018), (2650, 0.25, 0.01)], 0.008, 0.6)[: n - d]
        data = normalise(fade_out(a * 0.7 + b, 300), 0.85)
    elif kind == 'check':
        # a bright two-note chime
        d = int(0.11 * rate)
        x = partials(t, [(1046.5, 0.7, 0.08), (2093, 0.25, 0.05)])
        y = np.zeros(n)
        y[d:] = partials(t[: n - d], [(1318.5, 0.8, 0.1), (2637, 0.25, 0.06)])
        data = normalise(fade_out(x + y, 400), 0.85)
    else:
        # checkmate: a falling triad over a low gong
        x = partials(t, [(196, 0.6, 0.16), (392, 0.3, 0.12)])
        for i, f in enumerate((784, 659.25, 523.25)):
            d = int(i * 0.085 * rate)
            y = np.zeros(n)
            y[d:] = partials(t[: n - d], [(f, 0.55, 0.09), (f * 2, 0.15, 0.05)])
            x += y
        data = normalise(fade_out(x, 500), 0.85)
    return data, rate, channels, width


def encode(data: np.ndarray, width: int) -> bytes:
    if width == 2:
        return np.round(np.clip(data, -1, 1) * 32767).astype('<i2').tobytes()
    # 8-bit WAV samples are unsigned with 128 as silence
    return np.round(np.clip(data, -1, 1) * 127 + 128).astype(np.uint8).tobytes()


def main(argv=None) -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', default=OUT)
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for kind in SPECS:
        data, rate, channels, width = make(kind)
        path = os.path.join(args.out, f'{kind}.wav')
        with wave.open(path, 'wb') as w:
            w.setnchannels(channels)
            w.setsampwidth(width)
            w.setframerate(rate)
            w.writeframes(encode(data, width))
        print(kind, path, os.path.getsize(path))
    return 0


if __name__ == '__main__':
    sys.exit(main())
