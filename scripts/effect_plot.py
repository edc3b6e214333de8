#!/usr/bin/env python3
"""Draws the waveform of every sound effect on one time and level scale.

One strip per effect, stacked in name order in one picture (effects.png): the waveform in
green, its loudness over 10 ms windows (RMS) in gold, a grey line every
0.1 s. All strips share the same scale, so lengths and loudness compare at a
glance. The peak, RMS and length of each effect are printed. Standard library
only.

    effect_plot.py WAV_DIR OUT_DIR
"""
import math
import os
import sys

from seam_plot import read_samples, write_png

RATE = 22050
SECONDS = 2.0  # the longest effect fits
WIDTH, STRIP, LABEL = 1200, 120, 4
FULL = 12000  # the level at the top of a strip: about a third of full scale


def main():
    wav_dir, out_dir = sys.argv[1], sys.argv[2]
    names = sorted(f[:-4] for f in os.listdir(wav_dir) if f.startswith("sfx_") and f.endswith(".wav"))
    rows = []
    per_px = SECONDS * RATE / WIDTH
    for name in names:
        s = read_samples(os.path.join(wav_dir, name + ".wav"))
        peak = max(abs(v) for v in s)
        rms = math.sqrt(sum(v * v for v in s) / len(s))
        print("%-16s %5.2f s  peak %5d (%6.1f dBFS)  rms %6.1f dBFS"
              % (name, len(s) / RATE, peak, 20 * math.log10(peak / 32768), 20 * math.log10(rms / 32768)))
        strip = [[(16, 16, 24)] * WIDTH for _ in range(STRIP)]
        mid = STRIP // 2
        for x in range(0, WIDTH, int(0.1 * RATE / per_px)):
            for y in range(STRIP):
                strip[y][x] = (44, 44, 60)
        for x in range(WIDTH):
            a, b = int(x * per_px), int((x + 1) * per_px)
            part = s[a:b]
            if not part:
                strip[mid][x] = (60, 60, 80)
                continue
            lo = max(0, int(mid - max(part) / FULL * mid))
            hi = min(STRIP - 1, int(mid - min(part) / FULL * mid))
            for y in range(lo, hi + 1):
                strip[y][x] = (120, 230, 160)
            w = s[max(0, a - 110):a + 110]
            level = math.sqrt(sum(v * v for v in w) / len(w))
            for y in (int(mid - level / FULL * mid), int(mid + level / FULL * mid)):
                if 0 <= y < STRIP:
                    strip[y][x] = (255, 190, 40)
        rows += strip + [[(90, 90, 110)] * WIDTH for _ in range(LABEL)]
    write_png(os.path.join(out_dir, "effects.png"), rows)


if __name__ == "__main__":
    main()
