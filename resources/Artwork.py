#!/usr/bin/env python3
"""Draws the program's pictures from simple shapes and writes them as PNG and ICO.

Shapes are laid on whole pixels wherever they have straight edges, so small sizes stay crisp;
only rounded corners are anti-aliased, by sampling each pixel on a fine grid.

    python3 resources/Artwork.py                          # rewrites every picture beside this file
    python3 resources/Artwork.py --contact-sheet OUT.png  # every strip and state, enlarged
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

    def disc(self, cx, cy, r, colour):
        """A filled circle, anti-aliased by sampling."""
        for y in range(max(0, int(cy - r - 1)), min(self.height, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(self.width, int(cx + r + 2))):
                inside = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        dx = x + (sx + 0.5) / SAMPLES - cx
                        dy = y + (sy + 0.5) / SAMPLES - cy
                        inside += dx * dx + dy * dy <= r * r
                self.blend(x, y, colour, inside / (SAMPLES * SAMPLES))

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


# The state pictures: strips of four square frames (monitor; wallpaper on its screen; red frame
# inside the screen; red dot in its middle), each transparent outside its drawing.
LOOKS = ("Old", "Win8", "Win10")
ICON_LIST_SIZES = (16, 20, 24, 32)
IMAGE_LIST_SIZES = (32, 44)
RED = (0xE0, 0x1B, 0x24, 0xFF)

# Monitor colours by look, use and the shade of what the picture stands on: (body, edge or
# None, screen). Tray icons are drawn for a dark taskbar and have counterparts for a light one;
# header pictures are drawn for a light flyout and have counterparts for a dark one. Each
# counterpart keeps the geometry and the states, only the monitor's colours turn around.
MONITOR_COLOURS = {
    ("Old", "Icon", "Dark"): ((0x8A, 0x8E, 0x94, 0xFF), None, (0xC4, 0xC8, 0xCC, 0xFF)),
    ("Old", "Icon", "Light"): ((0x5A, 0x5E, 0x64, 0xFF), None, (0xA8, 0xAC, 0xB2, 0xFF)),
    ("Old", "Image", "Light"): ((0x6E, 0x72, 0x78, 0xFF), None, (0xC4, 0xC8, 0xCC, 0xFF)),
    ("Old", "Image", "Dark"): ((0xA4, 0xA8, 0xAE, 0xFF), None, (0xDA, 0xDE, 0xE2, 0xFF)),
    ("Win8", "Icon", "Dark"): ((0x10, 0x10, 0x10, 0xFF), (0xFF, 0xFF, 0xFF, 0xFF), (0x8C, 0x8C, 0x8C, 0xFF)),
    ("Win8", "Icon", "Light"): ((0x10, 0x10, 0x10, 0xFF), (0x10, 0x10, 0x10, 0xFF), (0x8C, 0x8C, 0x8C, 0xFF)),
    ("Win8", "Image", "Light"): ((0x30, 0x34, 0x3A, 0xFF), None, (0x9A, 0x9E, 0xA4, 0xFF)),
    ("Win8", "Image", "Dark"): ((0xD8, 0xDC, 0xE0, 0xFF), None, (0x7A, 0x7E, 0x84, 0xFF)),
    ("Win10", "Icon", "Dark"): ((0xFF, 0xFF, 0xFF, 0xFF), None, (0x70, 0x74, 0x7A, 0xFF)),
    ("Win10", "Icon", "Light"): ((0x1A, 0x1A, 0x1A, 0xFF), None, (0xA0, 0xA4, 0xAA, 0xFF)),
    ("Win10", "Image", "Light"): ((0x2B, 0x30, 0x38, 0xFF), None, (0x9A, 0x9E, 0xA4, 0xFF)),
    ("Win10", "Image", "Dark"): ((0xE8, 0xEA, 0xED, 0xFF), None, (0x8A, 0x8E, 0x94, 0xFF)),
}
# The shade each use is drawn for first; the counterpart's name says what it stands on.
FIRST_SHADE = {"Icon": "Dark", "Image": "Light"}
OTHER_SHADE = {"Icon": "Light", "Image": "Dark"}


class MonitorGeometry:
    """Whole-pixel places of the monitor's parts in a frame of H pixels."""

    def __init__(self, h):
        u = h / 16.0
        px = lambda v: int(round(v * u))
        self.h = h
        self.top, self.bottom = px(1), px(12)
        self.bezel = max(1, px(1))
        self.screen = (self.bezel, self.top + self.bezel, h - self.bezel, self.bottom - self.bezel)
        neck = max(2, px(2)) + (h - max(2, px(2))) % 2
        self.neck = ((h - neck) // 2, self.bottom, (h + neck) // 2, px(14))
        base = px(8) + (h - px(8)) % 2
        self.base = ((h - base) // 2, px(14), (h + base) // 2, max(px(14) + 1, px(15)))


def frame_monitor(h, look, use, shade):
    c = Canvas(h, h)
    g = MonitorGeometry(h)
    body, edge, screen = MONITOR_COLOURS[(look, use, shade)]
    if edge:  # a white edge keeps a black monitor visible on a dark taskbar
        c.rect(0, g.top, h, g.bottom, edge)
        c.rect(*g.neck, edge)
        c.rect(*g.base, edge)
        c.rect(1, g.top + 1, h - 1, g.bottom - 1, body)
        c.rect(g.neck[0] + 1, g.neck[1], g.neck[2] - 1, g.neck[3], body)
        if g.base[3] - g.base[1] > 2:  # a base of one or two rows is all edge, else it vanishes
            c.rect(g.base[0] + 1, g.base[1] + 1, g.base[2] - 1, g.base[3] - 1, body)
    else:
        c.rect(0, g.top, h, g.bottom, body)
        c.rect(*g.neck, body)
        c.rect(*g.base, body)
    sx0, sy0, sx1, sy1 = g.screen
    if edge:
        sx0, sy0, sx1, sy1 = sx0 + 1, sy0 + 1, sx1 - 1, sy1 - 1
    c.rect(sx0, sy0, sx1, sy1, screen)
    return c


def screen_area(h, look, use, shade):
    g = MonitorGeometry(h)
    x0, y0, x1, y1 = g.screen
    if MONITOR_COLOURS[(look, use, shade)][1]:
        return x0 + 1, y0 + 1, x1 - 1, y1 - 1
    return x0, y0, x1, y1


def frame_wallpaper(h, look, use, shade):
    c = Canvas(h, h)
    x0, y0, x1, y1 = screen_area(h, look, use, shade)
    if look == "Old":
        # The classic blue background with a lighter arc sweeping across it.
        c.vertical_gradient(x0, y0, x1, y1, (0x1E, 0x5C, 0xB8, 0xFF), (0x0C, 0x2E, 0x6E, 0xFF))
        w, hh = x1 - x0, y1 - y0
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = (x + 0.5 - x0) / w - 0.15
                dy = (y + 0.5 - y0) / hh - 1.35
                d = (dx * dx + dy * dy) ** 0.5
                if 1.0 <= d <= 1.2:
                    c.blend(x, y, (0x7F, 0xC4, 0xFF, 0xD0))
        return c
    # A landscape: sky, a green hill and a sun.
    horizon = y0 + (y1 - y0) * 3 // 5
    c.vertical_gradient(x0, y0, x1, horizon, (0x4A, 0x9E, 0xF0, 0xFF), (0x9C, 0xD4, 0xFF, 0xFF))
    c.vertical_gradient(x0, horizon, x1, y1, (0x4C, 0xAF, 0x50, 0xFF), (0x2E, 0x7D, 0x32, 0xFF))
    hill_r = (x1 - x0) * 0.6
    for y in range(y0, horizon):
        for x in range(x0, x1):
            dx, dy = x + 0.5 - (x0 + (x1 - x0) * 0.7), y + 0.5 - (horizon + hill_r * 0.55)
            if dx * dx + dy * dy <= hill_r * hill_r:
                c.blend(x, y, (0x5C, 0xBF, 0x60, 0xFF))
    sun_r = max(1.0, (y1 - y0) * 0.16)
    c.disc(x0 + (x1 - x0) * 0.26, y0 + (y1 - y0) * 0.3, sun_r, (0xFF, 0xD5, 0x4F, 0xFF))
    return c


def frame_sharing_border(h, look, use, shade):
    c = Canvas(h, h)
    x0, y0, x1, y1 = screen_area(h, look, use, shade)
    width = max(1, int(round(h / 16.0)))
    c.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, width, RED)
    return c


def frame_sharing_dot(h, look, use, shade):
    c = Canvas(h, h)
    x0, y0, x1, y1 = screen_area(h, look, use, shade)
    size = max(2, int(round(h / 8.0)))
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    left, top = cx - size // 2, cy - size // 2
    if h < 24:
        c.rect(left, top, left + size, top + size, RED)  # a square is the crispest dot at small sizes
    else:
        c.disc(cx, cy, size / 2.0 + 0.5, RED)
    return c


FRAMES = (frame_monitor, frame_wallpaper, frame_sharing_border, frame_sharing_dot)


def strip(look, use, h, shade):
    s = Canvas(4 * h, h)
    for n, draw in enumerate(FRAMES):
        s.paste(draw(h, look, use, shade), n * h)
    return s


def strip_names():
    """Every strip: its resource name, look, use, size and the shade it stands on."""
    for look in LOOKS:
        for use, sizes in (("Icon", ICON_LIST_SIZES), ("Image", IMAGE_LIST_SIZES)):
            for h in sizes:
                yield f"{look}{use}List{h}", look, use, h, FIRST_SHADE[use]
                yield f"{look}{use}List{h}On{OTHER_SHADE[use]}", look, use, h, OTHER_SHADE[use]


def frame_lists(look):
    """The frames of each state, in drawing order (wallpaper shown, Skype sharing)."""
    if look == "Old":
        return {(False, False): [0], (True, False): [0, 1], (False, True): [0, 3, 2], (True, True): [0, 3, 1, 2]}
    return {(False, False): [0], (True, False): [0, 1], (False, True): [0, 2, 3], (True, True): [0, 1, 2, 3]}


def compose(s, h, frames):
    out = Canvas(h, h)
    for n in frames:
        for y in range(h):
            for x in range(h):
                px = s.pixels[y][n * h + x]
                out.blend(x, y, (px[0], px[1], px[2], px[3]))
    return out


def contact_sheet(path, scale=6):
    """Every strip and every composed state, enlarged, on a dark and on a light background."""
    rows = []
    for name, look, use, h, shade in strip_names():
        s = strip(look, use, h, shade)
        states = [compose(s, h, frames) for frames in frame_lists(look).values()]
        rows.append((s, states, h))
    pad = 8
    width = max(pad + (4 * h + pad) * scale + sum(h * scale + pad for _ in st) for s, st, h in rows) + pad
    height = sum(h * scale + pad for _, _, h in rows) + pad
    sheet = Canvas(2 * width, height)
    for half, bg in enumerate(((0x20, 0x20, 0x20, 0xFF), (0xF3, 0xF3, 0xF3, 0xFF))):
        sheet.rect(half * width, 0, (half + 1) * width, height, bg)
        y = pad
        for s, states, h in rows:
            x = half * width + pad
            for image in [s] + states:
                for yy in range(image.height * scale):
                    for xx in range(image.width * scale):
                        sheet.blend(x + xx, y + yy, image.pixels[yy // scale][xx // scale])
                x += image.width * scale + pad * (3 if image is s else 1)
            y += h * scale + pad
    with open(path, "wb") as f:
        f.write(png_bytes(sheet))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--contact-sheet":
        contact_sheet(sys.argv[2])
        print(sys.argv[2])
        return 0
    with open(os.path.join(HERE, "Solvane.ico"), "wb") as f:
        f.write(ico_bytes([monitor_icon(s) for s in ICON_SIZES]))
    for name, look, use, h, shade in strip_names():
        with open(os.path.join(HERE, "strips", name + ".png"), "wb") as f:
            f.write(png_bytes(strip(look, use, h, shade)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
