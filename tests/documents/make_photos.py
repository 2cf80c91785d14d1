#!/usr/bin/env python3
"""Draws the photos of the examples and of the document fixtures: a cat's face on a plain
ground, as a baseline JPEG (written here, with the standard tables of JPEG's Annex K) or a PNG,
a few KiB each, so that the repository holds no picture taken from elsewhere. Run it from
anywhere; it writes, relative to the repository:

  examples/honey-bee.jpg            landscape JPEG, 192 by 128
  examples/copper-king.png          portrait PNG, 120 by 160
  examples/photos/blue-belle.jpg    square JPEG, 144 by 144
  tests/documents/photos/...        the same three shapes for the fixtures, a damaged JPEG
  tests/documents/photo-frame.png   the picture a template shows until a photo fills it, 32 by 32
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def draw(width, height, ground, fur, eyes):
    """The pixels (rows of (r, g, b)) of a cat's face, as large as the picture allows."""
    cx, cy = width / 2, height * 0.56
    r = min(width, height) * 0.34
    ears = [((cx - r * 0.95, cy - r * 0.35), (cx - r * 0.75, cy - r * 1.45), (cx - r * 0.15, cy - r * 0.9)),
            ((cx + r * 0.95, cy - r * 0.35), (cx + r * 0.75, cy - r * 1.45), (cx + r * 0.15, cy - r * 0.9))]

    def inside(p, tri):
        (x1, y1), (x2, y2), (x3, y3) = tri
        d = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3)
        a = ((y2 - y3) * (p[0] - x3) + (x3 - x2) * (p[1] - y3)) / d
        b = ((y3 - y1) * (p[0] - x3) + (x1 - x3) * (p[1] - y3)) / d
        return a >= 0 and b >= 0 and a + b <= 1

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            p = (x + 0.5, y + 0.5)
            colour = ground
            if math.hypot(p[0] - cx, (p[1] - cy) * 1.1) <= r or any(inside(p, t) for t in ears):
                colour = fur
                for side in (-1, 1):
                    if math.hypot(p[0] - (cx + side * r * 0.4), p[1] - (cy - r * 0.15)) <= r * 0.16:
                        colour = eyes
                    if math.hypot(p[0] - (cx + side * r * 0.4), p[1] - (cy - r * 0.15)) <= r * 0.06:
                        colour = (20, 20, 20)
                if abs(p[0] - cx) + (p[1] - (cy + r * 0.2)) * 1.6 <= r * 0.12 and p[1] >= cy + r * 0.12:
                    colour = (200, 110, 120)
            row.append(colour)
        rows.append(row)
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# JPEG, Annex K: the quantization tables at about quality 75 and the typical Huffman tables.
LUMA_Q = [8, 6, 5, 8, 12, 20, 26, 31, 6, 6, 7, 10, 13, 29, 30, 28, 7, 7, 8, 12, 20, 29, 35, 28,
          7, 9, 11, 15, 26, 44, 40, 31, 9, 11, 19, 28, 34, 55, 52, 39, 12, 18, 28, 32, 41, 52, 57, 46,
          25, 32, 39, 44, 52, 61, 60, 51, 36, 46, 48, 49, 56, 50, 52, 50]
CHROMA_Q = [9, 9, 12, 24, 50, 50, 50, 50, 9, 11, 13, 33, 50, 50, 50, 50, 12, 13, 28, 50, 50, 50, 50, 50,
            24, 33, 50, 50, 50, 50, 50, 50] + [50] * 32
ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27,
          20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58,
          59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a"
    "3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a929394"
    "95969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8"
    "e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728"
    "292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92"
    "939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7"
    "e8e9eaf2f3f4f5f6f7f8f9fa"))


def codes(table):
    """Huffman codes (code, length) by symbol, as Annex C makes them from a table."""
    counts, symbols = table
    result, code, at = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            result[symbols[at]] = (code, length)
            code += 1
            at += 1
        code <<= 1
    return result


class Bits:
    def __init__(self):
        self.out, self.value, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for shift in range(length - 1, -1, -1):
            self.value = (self.value << 1) | ((value >> shift) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.value)
                if self.value == 0xFF:
                    self.out.append(0)  # stuffed
                self.value, self.count = 0, 0

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)


COS = [[math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)] for u in range(8)]


def dct(block):
    """The 64 coefficients of an 8 by 8 block (rows of samples), in natural order."""
    rows = [[sum(block[y][x] * COS[u][x] for x in range(8)) for u in range(8)] for y in range(8)]
    result = []
    for v in range(8):
        for u in range(8):
            s = sum(rows[y][u] * COS[v][y] for y in range(8))
            cu = math.sqrt(0.5) if u == 0 else 1
            cv = math.sqrt(0.5) if v == 0 else 1
            result.append(s * cu * cv / 4)
    return result


def magnitude(value):
    size = abs(value).bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def jpeg(rows, density=(72, 72)):
    height, width = len(rows), len(rows[0])
    planes = []
    for convert in (lambda r, g, b: 0.299 * r + 0.587 * g + 0.114 * b,
                    lambda r, g, b: -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                    lambda r, g, b: 0.5 * r - 0.418688 * g - 0.081312 * b + 128):
        planes.append([[convert(*rows[min(y, height - 1)][min(x, width - 1)]) - 128
                        for x in range((width + 7) // 8 * 8)] for y in range((height + 7) // 8 * 8)])
    tables = [(LUMA_Q, codes(DC_LUMA), codes(AC_LUMA)), (CHROMA_Q, codes(DC_CHROMA), codes(AC_CHROMA))]
    bits = Bits()
    previous = [0, 0, 0]
    for by in range(0, len(planes[0]), 8):
        for bx in range(0, len(planes[0][0]), 8):
            for component, plane in enumerate(planes):
                quant, dc, ac = tables[min(component, 1)]
                coefficients = dct([row[bx:bx + 8] for row in plane[by:by + 8]])
                q = [int(round(coefficients[ZIGZAG[i]] / quant[ZIGZAG[i]])) for i in range(64)]
                size, bits_ = magnitude(q[0] - previous[component])
                previous[component] = q[0]
                bits.put(*dc[size])
                bits.put(bits_, size)
                run = 0
                for i in range(1, 64):
                    if q[i] == 0:
                        run += 1
                        continue
                    while run > 15:
                        bits.put(*ac[0xF0])
                        run -= 16
                    size, bits_ = magnitude(q[i])
                    bits.put(*ac[(run << 4) | size])
                    bits.put(bits_, size)
                    run = 0
                if run:
                    bits.put(*ac[0x00])
    bits.flush()

    def segment(marker, data):
        return bytes([0xFF, marker]) + struct.pack(">H", len(data) + 2) + data

    def huffman(cls, ident, table):
        return bytes([cls << 4 | ident]) + bytes(table[0]) + bytes(table[1])

    return (b"\xFF\xD8"
            + segment(0xE0, b"JFIF\0\x01\x01\x01" + struct.pack(">HH", *density) + b"\0\0")
            + segment(0xDB, b"\x00" + bytes(LUMA_Q[i] for i in ZIGZAG) + b"\x01" + bytes(CHROMA_Q[i] for i in ZIGZAG))
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x01\x03\x11\x01")
            + segment(0xC4, huffman(0, 0, DC_LUMA) + huffman(1, 0, AC_LUMA)
                      + huffman(0, 1, DC_CHROMA) + huffman(1, 1, AC_CHROMA))
            + segment(0xDA, b"\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00") + bytes(bits.out) + b"\xFF\xD9")


def write(path, data):
    path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


HONEY = draw(192, 128, (238, 226, 196), (126, 78, 40), (214, 170, 40))
COPPER = draw(120, 160, (214, 228, 238), (196, 98, 42), (226, 180, 50))
BELLE = draw(144, 144, (240, 226, 234), (120, 128, 142), (200, 176, 60))
write("examples/honey-bee.jpg", jpeg(HONEY))
write("examples/copper-king.png", png(COPPER))
write("examples/photos/blue-belle.jpg", jpeg(BELLE))
write("tests/documents/photos/landscape.jpg", jpeg(HONEY))
write("tests/documents/photos/portrait.png", png(COPPER))
write("tests/documents/photos/square/square.jpg", jpeg(BELLE))
# A JPEG cut off before its frame header: its header does not read.
write("tests/documents/photos/broken.jpg", jpeg(BELLE)[:100])
write("tests/documents/photo-frame.png", png(draw(32, 32, (236, 236, 236), (190, 190, 190), (236, 236, 236))))
