#!/usr/bin/env python3
"""Draws the program's pictures from simple shapes and writes them as PNG and ICO.

Shapes are laid on whole pixels wherever they have straight edges, so small sizes stay crisp;
only rounded corners are anti-aliased, by sampling each pixel on a fine grid.

    python3 resources/Artwork.py          # rewrites every picture beside this file
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 8  # per pixel side, for the coverage of curved edges


class Canvas:
    """Straight (not premultiplied) RGBA pixels with source-over drawing."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def blend(self, x, y, colour, coverage=1.0):
        if not (0 <= x < self.width and 0 <= y < self.height) or coverage <= 0:
            return
        r, g, b, a = colour
        sa = a / 255.0 * min(coverage, 1.0)
        dr, dg, db, da = self.pixels[y][x]
        da /= 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        mix = lambda s, d: round((s * sa + d * da * (1 - sa)) / oa)
        self.pixels[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), round(oa * 255))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        """Fills [x0, x1) x [y0, y1); a radius rounds the corners with anti-aliased edges."""
        for y in range(max(0, int(y0)), min(self.height, int(-(-y1 // 1)))):
            for x in range(max(0, int(x0)), min(self.width, int(-(-x1 // 1)))):
                self.blend(x, y, colour, _rounded_rect_coverage(x, y, x0, y0, x1, y1, radius))

    def frame(self, x0, y0, x1, y1, width, colour, radius=0.0):
        """An outline of the given width inside [x0, x1) x [y0, y1)."""
        for y in range(max(0, int(y0)), min(self.height, int(-(-y1 // 1)))):
            for x in range(max(0, int(x0)), min(self.width, int(-(-x1 // 1)))):
                outer = _rounded_rect_coverage(x, y, x0, y0, x1, y1, radius)
                inner = _rounded_rect_coverage(x, y, x0 + width, y0 + width, x1 - width, y1 - width,
                                               max(0.0, radius - width))
                self.blend(x, y, colour, outer - inner)

    def vertical_gradient(self, x0, y0, x1, y1, top, bottom):
        height = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            t = (y - y0) / height
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            for x in range(x0, x1):
                self.blend(x, y, colour)

    def paste(self, other, left):
        for y in range(other.height):
            for x in range(other.width):
                self.pixels[y][left + x] = other.pixels[y][x]


def _rounded_rect_coverage(px, py, x0, y0, x1, y1, radius):
    if radius <= 0:
        # Exact area of the pixel inside the rectangle.
        w = max(0.0, min(px + 1, x1) - max(px, x0))
        h = max(0.0, min(py + 1, y1) - max(py, y0))
        return w * h
    inside = 0
    for sy in range(SAMPLES):
        y = py + (sy + 0.5) / SAMPLES
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            if not (x0 <= x < x1 and y0 <= y < y1):
                continue
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                inside += 1
    return inside / (SAMPLES * SAMPLES)


def png_bytes(canvas):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in canvas.pixels)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_icon_bytes(canvas):
    """A 32-bit icon image: BGRA rows bottom-up, then the 1-bit AND mask."""
    w, h = canvas.width, canvas.height
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(canvas.pixels) for r, g, b, a in row)
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(canvas.pixels):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def ico_bytes(canvases):
    """Small sizes as DIBs for the widest reach, 256 as PNG as Windows itself stores it."""
    images = [png_bytes(c) if c.width >= 256 else dib_icon_bytes(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, data in zip(canvases, images):
        side = canvas.width % 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


# The application icon: a monitor with a blue screen on a stand, laid out on a 16-unit grid.
BEZEL = (0x2B, 0x30, 0x38, 0xFF)
SCREEN_TOP = (0x4F, 0xA8, 0xF0, 0xFF)
SCREEN_BOTTOM = (0x15, 0x65, 0xC0, 0xFF)
STAND = (0x6B, 0x73, 0x7E, 0xFF)
GLARE = (0xFF, 0xFF, 0xFF, 0x38)


def monitor_icon(size):
    c = Canvas(size, size)
    u = size / 16.0
    px = lambda v: int(round(v * u))
    bezel = max(1, px(1))
    top, bottom = px(1), px(12)
    radius = 0.0 if size < 24 else u * 0.9
    c.rect(0, top, size, bottom, BEZEL, radius)
    c.vertical_gradient(bezel, top + bezel, size - bezel, bottom - bezel, SCREEN_TOP, SCREEN_BOTTOM)
    if size >= 32:  # a soft reflection across the upper screen
        c.rect(bezel, top + bezel, size - bezel, top + bezel + (bottom - top - 2 * bezel) // 2, GLARE)
    neck_w = max(2, px(2)) + (size - max(2, px(2))) % 2  # centred on whole pixels
    neck_x = (size - neck_w) // 2
    c.rect(neck_x, bottom, neck_x + neck_w, px(14), STAND)
    base_w = px(8) + (size - px(8)) % 2
    base_x = (size - base_w) // 2
    c.rect(base_x, px(14), base_x + base_w, max(px(14) + 1, px(15)), STAND, 0.0 if size < 32 else u * 0.5)
    return c


ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def main():
    with open(os.path.join(HERE, "Solvane.ico"), "wb") as f:
        f.write(ico_bytes([monitor_icon(s) for s in ICON_SIZES]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
