#!/usr/bin/env python3
"""Generates the game's sound effects as small WAV files (mono, 16-bit, 22050 Hz).

Standard library only, deterministic (fixed seeds), so running it again gives the same bytes.
Usage: scripts/gen_sounds.py [output folder]   (default: assets/Sounds next to this script)
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def envelope(n, attack, release):
    """Linear attack, exponential-ish release over n samples."""
    a = max(1, int(RATE * attack))
    out = []
    for i in range(n):
        if i < a:
            g = i / a
        else:
            t = (i - a) / max(1, n - a)
            g = (1.0 - t) ** release
        out.append(g)
    return out


def tone(freq_from, freq_to, seconds, shape="sine", attack=0.004, release=2.0, amp=0.6):
    n = int(RATE * seconds)
    env = envelope(n, attack, release)
    phase = 0.0
    out = []
    for i in range(n):
        f = freq_from + (freq_to - freq_from) * (i / max(1, n - 1))
        phase += 2.0 * math.pi * f / RATE
        if shape == "sine":
            s = math.sin(phase)
        elif shape == "triangle":
            s = 2.0 / math.pi * math.asin(math.sin(phase))
        else:  # soft square: a few odd harmonics
            s = math.sin(phase) + math.sin(3 * phase) / 3 + math.sin(5 * phase) / 5
            s *= 0.8
        out.append(s * env[i] * amp)
    return out


def noise(seconds, rng, attack=0.001, release=6.0, amp=0.5, smooth=0.0):
    n = int(RATE * seconds)
    env = envelope(n, attack, release)
    out = []
    prev = 0.0
    for i in range(n):
        v = rng.uniform(-1.0, 1.0)
        prev = prev * smooth + v * (1.0 - smooth)  # one-pole low-pass
        out.append(prev * env[i] * amp)
    return out


def mix(*tracks):
    """Each track is (offset seconds, samples)."""
    length = max(int(RATE * off) + len(s) for off, s in tracks)
    out = [0.0] * length
    for off, s in tracks:
        start = int(RATE * off)
        for i, v in enumerate(s):
            out[start + i] += v
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def write(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    gain = 0.9 / peak if peak > 0.9 else 1.0
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v * gain)) * 32767)) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def arpeggio(freqs, step, note, shape="triangle", amp=0.45):
    return mix(*[(i * step, tone(f, f, note, shape, release=2.5, amp=amp)) for i, f in enumerate(freqs)])


def claps(rng, count, spread):
    hits = []
    for _ in range(count):
        at = rng.uniform(0.0, spread)
        hits.append((at, noise(rng.uniform(0.03, 0.06), rng, release=8.0, amp=rng.uniform(0.25, 0.5), smooth=0.3)))
    return mix(*hits)


def sounds():
    rng = random.Random(20261227)
    c5, e5, g5, c6, e6, g6 = 523.25, 659.25, 783.99, 1046.5, 1318.5, 1568.0
    return {
        # lists: one of each list is picked at random when played
        "up_1": tone(520, 880, 0.12, "sine", release=1.5),
        "up_2": mix((0.0, tone(660, 660, 0.07, "triangle")), (0.06, tone(990, 990, 0.09, "triangle"))),
        "down_1": tone(880, 440, 0.12, "sine", release=1.5),
        "down_2": mix((0.0, tone(990, 990, 0.07, "triangle")), (0.06, tone(660, 660, 0.09, "triangle"))),
        "win_1": mix((0.0, arpeggio([c5, e5, g5, c6], 0.11, 0.35)), (0.44, tone(c6, c6, 0.7, "triangle", amp=0.4)),
                     (0.44, tone(e6, e6, 0.7, "sine", amp=0.25)), (0.44, tone(g6, g6, 0.7, "sine", amp=0.2))),
        "win_2": mix((0.0, arpeggio([g5, c6, e6, g6], 0.09, 0.3)), (0.36, tone(c6, c6, 0.8, "sine", amp=0.45))),
        "claps_1": claps(rng, 70, 1.6),
        "claps_2": claps(rng, 45, 1.1),
        # single clips
        "buttonClick": mix((0.0, noise(0.012, rng, release=10.0, amp=0.5)), (0.0, tone(1800, 1200, 0.03, "sine", 0.001, 4.0, 0.4))),
        "touchCard": noise(0.035, rng, release=9.0, amp=0.6, smooth=0.55),
        "destroyKCard": mix((0.0, tone(c6, c6, 0.25, "sine", amp=0.4)), (0.05, tone(e6, e6, 0.25, "sine", amp=0.35)),
                            (0.10, tone(g6, g6, 0.3, "sine", amp=0.3))),
        "missCard": tone(180, 120, 0.18, "square", release=1.2, amp=0.4),
        "startNew": mix(*[(i * 0.045, noise(0.04, rng, release=6.0, amp=0.45, smooth=0.4)) for i in range(10)]),
        "undoCard": concat(tone(700, 350, 0.1, "triangle", release=1.0, amp=0.45), silence(0.01)),
        "hintCard": mix((0.0, tone(880, 880, 0.12, "sine", amp=0.45)), (0.1, tone(1320, 1320, 0.16, "sine", amp=0.4))),
    }


def main():
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith("-")):
        # An option is not a folder name: say how to call it instead of writing into "--help".
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, samples in sounds().items():
        write(os.path.join(out_dir, name + ".wav"), samples)
    return 0


if __name__ == "__main__":
    sys.exit(main())
