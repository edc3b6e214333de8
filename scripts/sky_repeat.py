#!/usr/bin/env python3
"""How strongly the sky repeats itself: the autocorrelation of a picture's
sky specks at a horizontal shift of 32 pixels (one sky tile at scale 2)
against the shifts around it.

The sky is read from the open playfield between the side columns, under the
HUD: a pixel counts as a speck when it is a sky role (1 or 2 of the sector's
palette) and as empty when it is the backdrop; anything else (stars, clouds,
sprites, bullets) is left out of the sums. The figure is Pearson's r between
the speck picture and the same picture moved right by dx, over the pixel
pairs where both are sky. A sky tiled from one pattern gives a peak at every
whole tile; a sky that does not repeat stays level. Standard library only.

    sky_repeat.py PICTURE.png [MORE.png ...]
"""
import struct
import sys
import zlib

BACKDROP = (0x04, 0x08, 0x07)
# Roles 1 and 2 of the four sector palettes: the sky's specks and glints.
SKY_ROLES = {
    (0x07, 0x14, 0x0E), (0x0A, 0x21, 0x16),  # JADE
    (0x06, 0x14, 0x16), (0x0A, 0x23, 0x26),  # TEAL
    (0x14, 0x07, 0x0D), (0x22, 0x0A, 0x16),  # MAGENTA
    (0x14, 0x10, 0x07), (0x21, 0x1A, 0x0A),  # AMBER
}
LEFT, RIGHT, TOP = 44, 916, 80  # inside the side columns, under the HUD
SHIFTS = [8, 16, 24, 28, 32, 36, 40, 48, 56, 64]


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA, not interlaced")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def sky_values(rows):
    """Per pixel 1 for a speck, 0 for the backdrop, None for anything else."""
    out = []
    for row in rows[TOP:]:
        out.append([1 if p in SKY_ROLES else 0 if p == BACKDROP else None for p in row[LEFT:RIGHT]])
    return out


def correlation(sky, dx):
    n = sx = sy = sxx = syy = sxy = 0
    for row in sky:
        for x in range(len(row) - dx):
            a, b = row[x], row[x + dx]
            if a is None or b is None:
                continue
            n += 1
            sx += a
            sy += b
            sxx += a * a
            syy += b * b
            sxy += a * b
    if n == 0:
        return float("nan")
    cov = sxy / n - (sx / n) * (sy / n)
    va, vb = sxx / n - (sx / n) ** 2, syy / n - (sy / n) ** 2
    return cov / (va * vb) ** 0.5 if va > 0 and vb > 0 else float("nan")


def main(paths):
    if not paths:
        print(__doc__)
        return 2
    print("picture".ljust(28) + "".join(f"{dx:>7}" for dx in SHIFTS))
    for path in paths:
        _, _, rows = read_png(path)
        sky = sky_values(rows)
        name = path.rsplit("/", 1)[-1]
        print(name.ljust(28) + "".join(f"{correlation(sky, dx):7.2f}" for dx in SHIFTS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
