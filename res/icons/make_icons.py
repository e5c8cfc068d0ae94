#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Calvora's toolbar, program and document images.

Only the Python standard library is used: the pictures are pixel maps
written by hand (one character per pixel) or shapes rasterised here, and
the PNG files are encoded with zlib and struct.

Run it from any directory; it writes the PNG files next to itself:

    python3 res/icons/make_icons.py

The PNG files are kept in the repository, so the build never runs this.
The desktop's icon at 16, 22 and 24 pixels is calvora-16.png, -22.png and
-24.png; at the larger sizes it comes from calvora.svg, the same drawing
made by hand as vectors, which the build renders with rsvg-convert.
"""

import math
import os
import struct
import zlib

OUT = os.path.dirname(os.path.abspath(__file__))

# The classic sixteen colours, plus transparency.
PAL = {
    ".": (0, 0, 0, 0),
    "K": (0, 0, 0, 255),        # black
    "r": (128, 0, 0, 255),      # maroon
    "g": (0, 128, 0, 255),      # green
    "o": (128, 128, 0, 255),    # olive
    "n": (0, 0, 128, 255),      # navy
    "p": (128, 0, 128, 255),    # purple
    "t": (0, 128, 128, 255),    # teal
    "s": (192, 192, 192, 255),  # silver
    "d": (128, 128, 128, 255),  # grey
    "R": (255, 0, 0, 255),      # red
    "G": (0, 255, 0, 255),      # lime
    "Y": (255, 255, 0, 255),    # yellow
    "B": (0, 0, 255, 255),      # blue
    "M": (255, 0, 255, 255),    # fuchsia
    "C": (0, 255, 255, 255),    # cyan
    "W": (255, 255, 255, 255),  # white
    "c": (176, 224, 255, 255),  # pale glass, the one colour beyond the sixteen
}


# ---------------------------------------------------------------- PNG output

def write_png(name, img):
    w, h = img.w, img.h
    raw = bytearray()
    for y in range(h):
        raw.append(0)  # no filter
        for x in range(w):
            raw.extend(img.px[y * w + x])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- canvas

class Image:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0, 0, 0, 0)] * (w * h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if isinstance(c, str):
                c = PAL[c]
            self.px[y * self.w + x] = c

    def blend(self, x, y, c, a):
        """Paints colour c over pixel (x, y) with coverage a (0..1)."""
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        if isinstance(c, str):
            c = PAL[c]
        sa = a * c[3] / 255.0
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        out = tuple(
            int(round((c[i] * sa + d[i] * da * (1 - sa)) / oa)) for i in range(3)
        )
        self.px[y * self.w + x] = out + (int(round(oa * 255)),)

    def rect(self, x0, y0, x1, y1, c):
        """Fills the inclusive rectangle x0..x1, y0..y1."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def paste_map(self, rows, x0=0, y0=0):
        """Draws a character map; '.' leaves the pixel as it is."""
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch != ".":
                    self.put(x0 + x, y0 + y, ch)

    def mirrored(self):
        m = Image(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                m.px[y * self.w + x] = self.get(self.w - 1 - x, y)
        return m


def from_map(rows, w, h):
    assert len(rows) == h, "map has %d rows, wants %d" % (len(rows), h)
    for i, r in enumerate(rows):
        assert len(r) == w, "row %d is %d wide, wants %d: %r" % (i, len(r), w, r)
        for ch in r:
            assert ch in PAL, "unknown colour %r in row %d" % (ch, i)
    img = Image(w, h)
    img.paste_map(rows)
    return img


# ---------------------------------------------------------------- shapes
#
# A shape is a function (x, y) -> True when the point is inside. fill()
# samples it n x n times per pixel: n = 1 gives hard pixel edges for the
# small icons, larger n smooths the edges of the large one.

def fill(img, shape, c, n=1, box=None):
    x0, y0, x1, y1 = box if box else (0, 0, img.w - 1, img.h - 1)
    x0, y0 = max(0, int(x0)), max(0, int(y0))
    x1, y1 = min(img.w - 1, int(math.ceil(x1))), min(img.h - 1, int(math.ceil(y1)))
    offs = [(i + 0.5) / n for i in range(n)]
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            hits = 0
            for sy in offs:
                for sx in offs:
                    if shape(x + sx, y + sy):
                        hits += 1
            if hits:
                img.blend(x, y, c, hits / (n * n))


def convex(points, inset=0.0):
    """Convex polygon, optionally shrunk by `inset` on every side."""
    area = 0.0
    for i in range(len(points)):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
        area += ax * by - bx * ay
    sign = 1.0 if area > 0 else -1.0
    edges = []
    for i in range(len(points)):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
        ln = math.hypot(bx - ax, by - ay)
        edges.append((ax, ay, (bx - ax) / ln, (by - ay) / ln))

    def inside(x, y):
        for ax, ay, dx, dy in edges:
            if sign * (dx * (y - ay) - dy * (x - ax)) < inset:
                return False
        return True

    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= r * r

    return inside


def box(x0, y0, x1, y1):
    """Rectangle in continuous coordinates, x0 <= x < x1."""
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


# ---------------------------------------------------------------- hex digits

FONT = {
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "001", "010", "010"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
    "A": ["111", "101", "111", "101", "101"],
    "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"],
    "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"],
    "F": ["111", "100", "110", "100", "100"],
}


def text(img, s, x, y, c, unit=1.0, clip=None, space=2):
    """Writes hex digits in the 3x5 font; each font dot is unit x unit.

    Digits advance 4 dots; a blank advances `space` dots more, so the
    bytes of a row stand apart."""
    n = 1 if unit == 1 else 4
    for ch in s:
        if ch == " ":
            x += space * unit
            continue
        for row, bits in enumerate(FONT[ch]):
            for col, b in enumerate(bits):
                if b != "1":
                    continue
                x0, y0 = x + col * unit, y + row * unit
                dot = box(x0, y0, x0 + unit, y0 + unit)
                if clip:
                    dot = (lambda a, b: lambda px, py: a(px, py) and b(px, py))(dot, clip)
                fill(img, dot, c, n, (x0 - 1, y0 - 1, x0 + unit + 1, y0 + unit + 1))
        x += 4 * unit


# ---------------------------------------------------------------- toolbar

W, H = 16, 15  # toolbar image size

NEW = [
    "................",
    "..KKKKKKKK......",
    "..KWWWWWWKK.....",
    "..KWWWWWWKWK....",
    "..KWWWWWWKWWK...",
    "..KWWWWWWKKKKK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KKKKKKKKKKKK..",
]

OPEN = [
    "................",
    "................",
    "................",
    ".KKKK...........",
    "KWYWYK..........",
    "KYWYWYKKKKKK....",
    "KWYYYYYYYYYK....",
    "KYYYYYYYYYYK....",
    "KYYKKKKKKKKKKKKK",
    "KYYKYYYYYYYYYYK.",
    "KYKYYYYYYYYYYK..",
    "KYKYYYYYYYYYYK..",
    "KKYYYYYYYYYYK...",
    "KKKKKKKKKKKKK...",
    "................",
]

SAVE = [
    "................",
    ".KKKKKKKKKKKKKK.",
    ".KnWWWWWWWWWWnK.",
    ".KnWddddddddWnK.",
    ".KnWWWWWWWWWWnK.",
    ".KnWddddddddWnK.",
    ".KnWWWWWWWWWWnK.",
    ".KnnnnnnnnnnnnK.",
    ".KnnnnnnnnnnnnK.",
    ".KnnssssssssnnK.",
    ".KnnsKKsssssnnK.",
    ".KnnsKKsssssnnK.",
    ".KnnsKKsssssnnK.",
    ".KnnssssssssnnK.",
    ".KKKKKKKKKKKKKK.",
]

CUT = [
    "...K........K...",
    "...KK......KK...",
    "....KK....KK....",
    "....KWK..KWK....",
    ".....KWKKWK.....",
    "......KWWK......",
    "......KKKK......",
    "......K..K......",
    ".....K....K.....",
    "..rrrr....rrrr..",
    ".rr..rr..rr..rr.",
    ".r....r..r....r.",
    ".r....r..r....r.",
    ".rr..rr..rr..rr.",
    "..rrrr....rrrr..",
]

COPY = [
    ".KKKKKKKKK......",
    ".KWWWWWWWK......",
    ".KWnnnnnWK......",
    ".KWWWWWWWK......",
    ".KWnnnKKKKKKKKKK",
    ".KWWWWKWWWWWWWWK",
    ".KWnnnKWnnnnnnWK",
    ".KWWWWKWWWWWWWWK",
    ".KWnnnKWnnnnnnWK",
    ".KWWWWKWWWWWWWWK",
    ".KKKKKKWnnnnnnWK",
    "......KWWWWWWWWK",
    "......KWnnnnWWWK",
    "......KWWWWWWWWK",
    "......KKKKKKKKKK",
]

PASTE = [
    "....KKKK........",
    ".KKKsWWsKKK.....",
    ".KoKssssKoK.....",
    ".KooKKKKooK.....",
    ".KooooooooK.....",
    ".KoooKKKKKKKKKK.",
    ".KoooKWWWWWWWWK.",
    ".KoooKWnnnnnnWK.",
    ".KoooKWWWWWWWWK.",
    ".KoooKWnnnnnnWK.",
    ".KoooKWWWWWWWWK.",
    ".KoooKWnnnnnnWK.",
    ".KoooKWWWWWWWWK.",
    ".KKKKKWnnnWWWWK.",
    ".....KKKKKKKKKK.",
]

UNDO = [
    "....KK..........",
    "...KBK..........",
    "..KBBK..........",
    ".KBBBKKKKKK.....",
    "KBBBBBBBBBBKK...",
    "KBBBBBBBBBBBBK..",
    ".KBBBKKKKKKBBBK.",
    "..KBBK....KKBBK.",
    "...KBK.....KBBK.",
    "....KK.....KBBK.",
    "...........KBBK.",
    "...........KBBK.",
    "...........KBBK.",
    "...........KBBK.",
    "...........KKKK.",
]

FIND = [
    "................",
    "..KKK......KKK..",
    "..KsK......KsK..",
    ".KKKKK....KKKKK.",
    ".KsddKKKKKKsddK.",
    ".KsddKddddKsddK.",
    ".KsddKKKKKKsddK.",
    ".KsddK....KsddK.",
    "KKKKKKK..KKKKKKK",
    "KnCCnnK..KnCCnnK",
    "KnCnnnK..KnCnnnK",
    "KnnnnnK..KnnnnnK",
    "KnnnnnK..KnnnnnK",
    ".KnnnK....KnnnK.",
    "..KKK......KKK..",
]

PRINT = [
    "....KKKKKKKK....",
    "....KWWWWWWK....",
    "....KWnnnnWK....",
    "....KWWWWWWK....",
    "..KKKKKKKKKKKK..",
    ".KWWWWWWWWWWWWK.",
    "KsssssssssssssdK",
    "KssssssssssGsGdK",
    "KsssssssssssssdK",
    "KdKKKKKKKKKKKddK",
    "KdKWWWWWWWWWKddK",
    "KKKWnnnnnnnWKKKK",
    "..KWWWWWWWWWK...",
    "..KWnnnnnWWWK...",
    "..KKKKKKKKKKK...",
]

ABOUT = [
    ".....KKKKKK.....",
    "....KBBBBBBK....",
    "...KBBKKKKBBK...",
    "...KBBK..KBBK...",
    "....KK...KBBK...",
    "........KBBK....",
    ".......KBBK.....",
    "......KBBK......",
    "......KBBK......",
    "......KKKK......",
    "................",
    "......KKKK......",
    "......KBBK......",
    "......KBBK......",
    "......KKKK......",
]

CONTEXT_HELP = [
    "K..........nnnn.",
    "KK........nn..nn",
    "KWK...........nn",
    "KWWK.........nn.",
    "KWWWK.......nn..",
    "KWWWWK......nn..",
    "KWWWWWK.........",
    "KWWWWWWK....nn..",
    "KWWWWKKKK...nn..",
    "KWWKWWK.........",
    "KWK.KWWK........",
    "KK..KWWK........",
    "K....KWWK.......",
    ".....KWWK.......",
    "......KK........",
]


def window(img, x, y, w, h, title="n"):
    """A small window: black frame, title bar two pixels high, white client."""
    img.rect(x, y, x + w - 1, y + h - 1, "K")
    img.rect(x + 1, y + 1, x + w - 2, y + h - 2, "W")
    img.rect(x + 1, y + 1, x + w - 2, y + 2, title)


def cascade():
    img = Image(W, H)
    window(img, 0, 0, 10, 9, "d")
    window(img, 3, 3, 10, 9, "d")
    window(img, 6, 6, 10, 9, "n")
    return img


def tile_vert():
    img = Image(W, H)
    window(img, 0, 0, 7, 15, "n")
    window(img, 9, 0, 7, 15, "d")
    return img


def tile_horz():
    img = Image(W, H)
    window(img, 0, 0, 16, 7, "n")
    window(img, 0, 8, 16, 7, "d")
    return img


def toolbar():
    maps = {
        "new": NEW, "open": OPEN, "save": SAVE, "cut": CUT, "copy": COPY,
        "paste": PASTE, "undo": UNDO, "find": FIND, "print": PRINT,
        "about": ABOUT, "context_help": CONTEXT_HELP,
    }
    out = {k: from_map(v, W, H) for k, v in maps.items()}
    out["redo"] = out["undo"].mirrored()
    out["cascade"] = cascade()
    out["tile_vert"] = tile_vert()
    out["tile_horz"] = tile_horz()
    return out


# ---------------------------------------------------------------- 16x16 icons

DOC16 = [
    "..KKKKKKKKK.....",
    "..KWWWWWWWKK....",
    "..KWnnWnnWKWK...",
    "..KWWWWWWWKWWK..",
    "..KWnnWnnWKKKKK.",
    "..KWWWWWWWWWWWK.",
    "..KWnnWnnWnnWWK.",
    "..KWWWWWWWWWWWK.",
    "..KWnnWnnWnnWWK.",
    "..KWWWWWWWWWWWK.",
    "..KWnnWnnWnnWWK.",
    "..KWWWWWWWWWWWK.",
    "..KWnnWnnWnnWWK.",
    "..KWWWWWWWWWWWK.",
    "..KWWWWWWWWWWWK.",
    "..KKKKKKKKKKKKK.",
]

APP16_PAGE = [
    "KKKKKKKK........",
    "KWWWWWWKK.......",
    "KWnnWnnKWK......",
    "KWWWWWWKKKK.....",
    "KWnnWnnWWWK.....",
    "KWWWWWWWWWK.....",
    "KWnnWnnWWWK.....",
    "KWWWWWWWWWK.....",
    "KWnnWnnWWWK.....",
    "KWWWWWWWWWK.....",
    "KWnnWnnWWWK.....",
    "KWWWWWWWWWK.....",
    "KWnnWnnWWWK.....",
    "KWWWWWWWWWK.....",
    "KKKKKKKKKKK.....",
    "................",
]

# The magnifier laid over the page from column 6, row 5.
APP16_LENS = [
    "..KKKK....",
    ".KWnnnK...",
    "KWcncncK..",
    "KccnnncK..",
    "KccncncK..",
    "KccncncK..",
    ".KccccKK..",
    "..KKKKrrK.",
    "......KrrK",
    ".......Krr",
    "........KK",
]


def app16():
    img = from_map(APP16_PAGE, 16, 16)
    img.paste_map(APP16_LENS, 6, 5)
    return img


# ---------------------------------------------------------------- big icons
#
# Both are laid out on a 32 x 32 grid and drawn at scale s, so the 32 and
# 256 pixel versions are the same picture.

def page(img, n, x0, y0, x1, y1, fold, line):
    """White page with a folded top-right corner and a dark outline."""
    outline = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    fill(img, convex(outline), "K", n)
    fill(img, convex(outline, line), "W", n)
    corner = [(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]
    fill(img, convex(corner), "K", n)
    fill(img, convex(corner, line), "s", n)


def scale_of(size):
    """Grid scale, samples per pixel side, and outline width for a size."""
    s = size / 32.0
    if size <= 32:
        return s, 1, 1.0
    return s, 4, s * 0.75


def document(size):
    s, n, line = scale_of(size)
    img = Image(size, size)
    page(img, n, 4 * s, 1 * s, 28 * s, 31 * s, 7 * s, line)
    # the first row stops short of the folded corner
    for t, y in [("4D", 5), ("90 00", 11), ("03 00", 17), ("FF FF", 23)]:
        fill(img, box(6 * s, (y + 2) * s, 7 * s, (y + 3) * s), "t", n)  # offset mark
        text(img, t, 9 * s, y * s, "n", s)
    return img


def program(size):
    s, n, line = scale_of(size)
    img = Image(size, size)
    page(img, n, 2 * s, 1 * s, 24 * s, 31 * s, 7 * s, line)
    rows = [("4D", 4), ("5A 90", 10), ("00 03", 16), ("FF 00", 22)]
    if 16 < size < 32:
        # Digits below a pixel per dot only blur: each byte becomes a dash
        # of whole pixels, as in the 16-pixel picture.
        for t, y in rows:
            for j in range(len(t.split())):
                x0, y0 = round((5 + 10 * j) * s), round((y + 1) * s)
                fill(img, box(x0, y0, x0 + round(7 * s), y0 + 2), "n")
    else:
        for t, y in rows:
            text(img, t, 5 * s, y * s, "n", s)

    # magnifier: the handle, then the rim and the glass over the page
    cx, cy, r = 19.0 * s, 19.0 * s, 8.5 * s
    h0, h1, hr = 25.0 * s, 29.5 * s, 2.4 * s
    fill(img, capsule(h0, h0, h1, h1, hr), "K", n)
    fill(img, capsule(h0, h0, h1, h1, hr - line), "r", n)
    fill(img, disc(cx, cy, r), "K", n)
    fill(img, disc(cx, cy, r - line), "s", n)
    gr = r - 2 * line
    fill(img, disc(cx, cy, gr), "K", n)
    gr -= line * 0.6 if size > 32 else 0
    fill(img, disc(cx, cy, gr), "c", n)
    # the byte under the glass, enlarged
    if 16 < size < 32:
        text(img, "A", round(cx - 1.5), round(cy - 2.5), "n", 1, clip=disc(cx, cy, gr))
    else:
        text(img, "A", cx - 3 * s, cy - 5 * s, "n", 2 * s, clip=disc(cx, cy, gr))
    # a glint on the glass, top left
    inner, outer = disc(cx, cy, gr - 1.6 * s), disc(cx, cy, gr - 0.6 * s)
    fill(img, lambda x, y: outer(x, y) and not inner(x, y)
         and x < cx - 0.35 * gr and y < cy - 0.35 * gr, "W", n)
    return img


def main():
    for name, img in toolbar().items():
        assert (img.w, img.h) == (W, H)
        write_png(name + ".png", img)
    write_png("document-16.png", from_map(DOC16, 16, 16))
    write_png("calvora-16.png", app16())
    write_png("document-32.png", document(32))
    write_png("calvora-32.png", program(32))
    # The desktop's icons at the small sizes, where a rendering of
    # calvora.svg blurs; the build renders the larger ones from it.
    write_png("calvora-22.png", program(22))
    write_png("calvora-24.png", program(24))


if __name__ == "__main__":
    main()
