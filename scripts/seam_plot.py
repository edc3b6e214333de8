#!/usr/bin/env python3
"""Plots the waveform of each looping music file around its loop point.

The picture shows the last samples of the file, a red line where the loop
starts again, then its first samples: a seamless loop runs on across the line
without a jump. The largest step between neighbouring samples inside the file
and the step across the seam are printed for comparison. Standard library only.

    seam_plot.py WAV_DIR OUT_DIR
"""
import os
import struct
import sys
import wave
import zlib

LOOPS = ["music_menu", "music_stage_1", "music_stage_2", "music_stage_3", "music_boss"]
SIDE = 600  # samples shown on each side of the seam
WIDTH, HEIGHT = 2 * SIDE, 300


def read_samples(path):
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
    return list(struct.unpack("<%dh" % (len(frames) // 2), frames))


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def plot(samples, path):
    window = samples[-SIDE:] + samples[:SIDE]
    peak = max(1, max(abs(s) for s in window))
    rows = [[(16, 16, 24)] * WIDTH for _ in range(HEIGHT)]
    mid = HEIGHT // 2
    for x in range(WIDTH):
        rows[mid][x] = (60, 60, 80)
    for y in range(HEIGHT):
        rows[y][SIDE] = (220, 40, 40)
    prev_y = None
    for x, s in enumerate(window):
        y = int(mid - s / peak * (HEIGHT // 2 - 4))
        lo, hi = (y, y) if prev_y is None else (min(y, prev_y), max(y, prev_y))
        for yy in range(lo, hi + 1):
            rows[yy][x] = (120, 230, 160)
        prev_y = y
    write_png(path, rows)


def main():
    wav_dir, out_dir = sys.argv[1], sys.argv[2]
    for name in LOOPS:
        samples = read_samples(os.path.join(wav_dir, name + ".wav"))
        inner = max(abs(b - a) for a, b in zip(samples, samples[1:]))
        seam = abs(samples[0] - samples[-1])
        print("%-14s %7d samples  peak %5d  largest step %5d  seam step %5d"
              % (name, len(samples), max(abs(s) for s in samples), inner, seam))
        plot(samples, os.path.join(out_dir, "seam_%s.png" % name))


if __name__ == "__main__":
    main()
