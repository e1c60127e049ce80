#!/usr/bin/env python3
"""Writes the small seed files of fuzz/corpus/<target>/. Run from this folder."""
import os, shutil, struct


def put(target, name, data):
    os.makedirs(os.path.join('corpus', target), exist_ok=True)
    open(os.path.join('corpus', target, name), 'wb').write(data)


def bmp(w, h, bits, comp, palette, pixels, extra=b'', hsize=40):
    info = struct.pack('<IiiHHIIiiII', hsize, w, h, 1, bits, comp, len(pixels), 0, 0, len(palette), 0)
    info += b'\0' * (hsize - 40) + extra + b''.join(struct.pack('<I', c) for c in palette)
    off = 14 + len(info)
    return b'BM' + struct.pack('<IHHI', off + len(pixels), 0, 0, off) + info + pixels


put('bmp', 'rgb24', bmp(3, 2, 24, 0, [], bytes(range(24))))
put('bmp', 'pal1_topdown', bmp(9, -2, 1, 0, [0, 0xFFFFFF], b'\xaa\x80\0\0\x55\x00\0\0'))
put('bmp', 'rle8', bmp(5, 2, 8, 1, [0, 0xFF, 0xFF00], bytes.fromhex('0201000302010200000002010001030001')))
put('bmp', 'rle4', bmp(5, 1, 4, 2, [0, 0xFF, 0xFF00], bytes.fromhex('051200030120000001')))
put('bmp', 'bf16', bmp(2, 1, 16, 3, [], b'\x00\xf8\xe0\x07', struct.pack('<III', 0xF800, 0x7E0, 0x1F)))
put('bmp', 'v5_32', bmp(1, 1, 32, 0, [], b'\x10\x20\x30\x40', b'', 124))
os2 = b'BM' + struct.pack('<IHHI', 0, 0, 0, 32) + struct.pack('<IHHHH', 12, 2, 1, 1, 1) + b'\0\0\0\x30\x20\x10' + b'\x40\0\0\0'
put('bmp', 'os2', os2)

for f in ('bmp_entry.ico', 'png_entry.ico'):
    put('ico', f, open(os.path.join('..', 'tests', 'files', 'data', f), 'rb').read())


def emf(records):
    body = b''.join(struct.pack('<II', t, 8 + len(p)) + p for (t, p) in records)
    eof = struct.pack('<IIIII', 14, 20, 0, 16, 20)
    h = struct.pack('<iiii', 0, 0, 99, 99) + struct.pack('<iiii', 0, 0, 2646, 2646)
    h += struct.pack('<IIIIHHIII', 0x464D4520, 0x10000, 88 + len(body) + 20, len(records) + 2, 8, 0, 0, 0, 0)
    h += struct.pack('<iiii', 960, 960, 254, 254)
    return struct.pack('<II', 1, 88) + h + body + eof


def i32s(*v):
    return struct.pack('<%di' % len(v), *v)


bmi = struct.pack('<IiiHHIIiiII', 40, 2, 1, 1, 24, 0, 0, 0, 0, 0, 0)
bits = b'\0\0\xff\xff\0\0\0\0'
sdib = i32s(0, 0, 0, 0, 10, 88, 0, 0, 2, 1) + struct.pack('<IIII', 80, len(bmi), 80 + len(bmi), len(bits)) + \
    struct.pack('<IIii', 0, 0xCC0020, 20, 10) + bmi + bits
text = i32s(0, 0, 0, 0, 1) + struct.pack('<ff', 1, 1) + i32s(20, 30) + struct.pack('<III', 2, 76, 0) + \
    i32s(0, 0, -1, -1) + struct.pack('<I', 0) + '間取'.encode('utf-16-le')
font = struct.pack('<Iiiiii', 3, -24, 0, 0, 0, 400) + bytes([0, 0, 0, 1]) + b'\0' * 4 + \
    'IPAPGothic'.encode('utf-16-le').ljust(64, b'\0')
poly16 = i32s(0, 0, 0, 0) + struct.pack('<I', 3) + struct.pack('<6h', 0, 0, 40, 0, 0, 40)
xform = struct.pack('<6f', 1, 0, 0, 1, 5, 65)
put('emf', 'shapes', emf([(39, i32s(1, 0, 0xFF, 0)), (37, i32s(1)), (38, i32s(2, 0, 3, 0, 0xFF00)), (37, i32s(2)),
                          (17, i32s(8)), (9, i32s(200, 200)), (11, i32s(100, 100)), (43, i32s(10, 10, 40, 40)),
                          (17, i32s(1)), (42, i32s(50, 10, 90, 50)), (86, poly16), (33, b''), (30, i32s(50, 60, 100, 100)),
                          (47, i32s(10, 10, 90, 90, 100, 50, 50, 0)), (34, i32s(-1)), (35, xform),
                          (44, i32s(0, 0, 20, 20, 5, 5)), (59, b''), (27, i32s(1, 1)), (54, i32s(9, 1)), (61, b''),
                          (60, b''), (63, i32s(0, 0, 0, 0)), (81, sdib), (82, font), (37, i32s(3)), (84, text)]))
put('metafile_player', 'shapes.emf', open('corpus/emf/shapes', 'rb').read())


def blt(head, dib, tail, mask=None):
    """A BitBlt-like EMF record: bounds, `head`, source transform, colour and usage, the
    source DIB's offsets, `tail`, then the DIB (and a mask's offsets and DIB)."""
    fixed = 8 + 16 + 4 * len(head) + 32 + 16 + 4 * len(tail) + (28 if mask is not None else 0)
    b, px = dib
    out = i32s(0, 0, 0, 0, *head) + struct.pack('<6fII', 1, 0, 0, 1, 0, 0, 0, 0)
    out += struct.pack('<IIII', fixed, len(b), fixed + len(b), len(px)) + i32s(*tail)
    if mask is not None:
        mb, mpx = mask
        at = fixed + len(b) + len(px)
        out += i32s(0, 0) + struct.pack('<IIIII', 0, at, len(mb), at + len(mb), len(mpx))
        return out + b + px + mb + mpx
    return out + b + px


def dib24(rows):
    b = struct.pack('<IiiHHIIiiII', 40, len(rows[0]), len(rows), 1, 24, 0, 0, 0, 0, 0, 0)
    px = b''
    for row in reversed(rows):
        r = b''.join(struct.pack('<BBB', c & 0xFF, (c >> 8) & 0xFF, c >> 16) for c in row)
        px += r + b'\0' * (-len(r) % 4)
    return b, px


def rgn(l, t, r, b):
    return struct.pack('<IIII', 32, 1, 1, 16) + i32s(l, t, r, b) + i32s(l, t, r, b)


icon = dib24([[0, 0xFF0000], [0xFF0000, 0]])
mask = dib24([[0xFFFFFF, 0], [0, 0xFFFFFF]])
dib32 = (struct.pack('<IiiHHIIiiII', 40, 2, 1, 1, 32, 0, 0, 0, 0, 0, 0), bytes([0, 0, 0, 0, 255, 0, 0, 255]))
gradient = i32s(0, 0, 0, 0) + struct.pack('<III', 3, 2, 0)
for (x, y, c) in ((10, 10, 0xFF00), (90, 50, 0), (50, 90, 0)):
    gradient += i32s(x, y) + struct.pack('<HHHH', c, 0, 0xFF00 - c, 0)
gradient += struct.pack('<IIII', 0, 1, 1, 2)
triangle = i32s(0, 0, 0, 0) + struct.pack('<III', 3, 1, 2) + gradient[28:28 + 48] + struct.pack('<III', 0, 1, 2)
user_pen = struct.pack('<14I', 5, 0, 0, 0, 0, 0x10207, 3, 0, 0xFF, 0, 3, 6, 2, 4)
sjis_a = i32s(0, 0, 0, 0, 1) + struct.pack('<ff', 1, 1) + i32s(20, 60) + struct.pack('<III', 4, 76, 0) + \
    i32s(0, 0, -1, -1) + struct.pack('<I', 80) + bytes.fromhex('8AD48EE6') + i32s(10, 10, 10, 10)
glyphs = i32s(0, 0, 0, 0, 1) + struct.pack('<ff', 1, 1) + i32s(20, 80) + struct.pack('<III', 2, 76, 0x10) + \
    i32s(0, 0, -1, -1) + struct.pack('<I', 0) + struct.pack('<HH', 36, 37)
small_text = i32s(5, 30) + struct.pack('<III', 4, 0x300, 1) + struct.pack('<ff', 1, 1) + b'Plan'
sjis_font = struct.pack('<Iiiiii', 4, -20, 0, 2700, 2700, 400) + bytes([0, 0, 0, 128]) + b'\0' * 4 + \
    'IPAPGothic'.encode('utf-16-le').ljust(64, b'\0')
put('emf', 'raster', emf([
    (17, i32s(8)), (9, i32s(200, 200)), (11, i32s(100, -100)), (12, i32s(0, 100)),
    (39, i32s(1, 0, 0xFF00, 0)), (37, i32s(1)), (20, i32s(7)), (43, i32s(10, 10, 90, 90)), (20, i32s(13)),
    (81, i32s(0, 0, 0, 0, 20, 20, 0, 0, 2, 2) + struct.pack('<IIIIII', 80, 40, 120, len(mask[1]), 0, 0x8800C6) +
     i32s(40, 40) + mask[0] + mask[1]),
    (76, blt([20, 20, 40, 40, 0xEE0086, 0, 0], icon, [])),
    (77, blt([60, 60, -20, 20, 0xE20746, 0, 0], icon, [2, 2])),
    (78, blt([0, 0, 2, 2, 0xAACC0020 - (1 << 32), 0, 0], icon, [], mask)),
    (79, blt([60, 10, 60, 50, 20, 10, 0, 0, 2, 2], icon, [], mask)),
    (114, blt([10, 10, 40, 20, 0x01FF0000, 0, 0], dib32, [2, 1])),
    (116, blt([10, 10, 40, 20, 0xFF, 0, 0], icon, [2, 2])),
    (118, gradient), (118, triangle), (95, user_pen), (37, i32s(5)), (27, i32s(0, 50)), (54, i32s(100, 50)),
    (72, i32s(0, 0, 0, 0) + struct.pack('<II', 48, 1) + i32s(3, 3) + rgn(20, 20, 80, 80)),
    (73, i32s(0, 0, 0, 0) + struct.pack('<I', 48) + rgn(30, 30, 70, 70)),
    (82, sjis_font), (37, i32s(4)), (83, sjis_a), (84, glyphs), (108, small_text)]))
put('metafile_player', 'raster.emf', open('corpus/emf/raster', 'rb').read())


def wmf(records, placeable=True):
    body = b''.join(struct.pack('<IH', 3 + len(p) // 2, fn) + p for (fn, p) in records)
    out = b''
    if placeable:
        out = struct.pack('<IHhhhhHIH', 0x9AC6CDD7, 0, 0, 0, 200, 200, 192, 0, 0)
    words = 9 + len(body) // 2 + 3
    out += struct.pack('<HHHIHIH', 1, 9, 0x300, words, 8, 0, 0) + body + struct.pack('<IH', 3, 0)
    return out


def h16(*v):
    return struct.pack('<%dh' % len(v), *v)


sjis = bytes.fromhex('8AD48EE6')
wfont = h16(-24, 0, 0, 0, 400) + bytes([0, 0, 0, 128]) + b'\0' * 4 + b'IPAPGothic\0\0'
stretch = struct.pack('<IH', 0xCC0020, 0) + h16(1, 2, 0, 0, 20, 40, 176, 20) + bmi + bits
put('wmf', 'shapes', wmf([(0x02FC, struct.pack('<HIH', 0, 0xFF, 0)), (0x012D, h16(0)), (0x02FA, h16(0, 2, 0) + struct.pack('<I', 0)),
                          (0x012D, h16(1)), (0x041B, h16(80, 80, 20, 20)), (0x0324, h16(3, 0, 0, 80, 0, 0, 80)),
                          (0x0538, h16(1, 3, 100, 100, 150, 100, 100, 150)), (0x0418, h16(100, 100, 0, 0)),
                          (0x0830, h16(150, 200, 150, 100, 200, 200, 100, 100)), (0x001E, b''),
                          (0x0416, h16(200, 200, 120, 100)), (0x0127, h16(-1)), (0x0F43, stretch), (0x02FB, wfont),
                          (0x012D, h16(2)), (0x0521, h16(4) + sjis + h16(30, 20)),
                          (0x0A32, h16(50, 10, 2, 0) + b'AB' + h16(8, 8))]))
region = h16(0, 6, 0, 0, 34, 1, 2, 20, 20, 100, 100) + h16(2, 20, 100, 20, 100, 2)
packed = icon[0] + icon[1]
put('wmf', 'raster', wmf([(0x02FC, struct.pack('<HIH', 0, 0xFF, 0)), (0x06FF, region), (0x0104, h16(7)),
                          (0x0228, h16(1, 0)), (0x0104, h16(13)), (0x0429, h16(1, 0, 4, 4)), (0x012A, h16(1)),
                          (0x012B, h16(1)), (0x012D, h16(1)), (0x012C, h16(1)),
                          (0x0940, struct.pack('<I', 0x550009) + h16(0, 0, 0, 40, 40, 10, 10)),
                          (0x0B41, struct.pack('<I', 0x660046) + h16(2, 2, 0, 0, 40, -40, 100, 100) + packed),
                          (0x0F43, struct.pack('<IH', 0x8800C6, 0) + h16(2, -2, 0, 2, 40, 40, 50, 50) + packed),
                          (0x02FB, wfont), (0x012D, h16(2)),
                          (0x0A32, h16(50, 10, 4, 0) + sjis + h16(8, 8, 8, 8))]))
put('metafile_player', 'raster.wmf', open('corpus/wmf/raster', 'rb').read())
put('wmf', 'bare', wmf([(0x020C, h16(120, 160)), (0x0213, h16(50, 50))], placeable=False))
put('metafile_player', 'shapes.wmf', open('corpus/wmf/shapes', 'rb').read())
put('metafile_player', 'bare.wmf', open('corpus/wmf/bare', 'rb').read())


# Pictures through Qt's image plugins: a PNG written here, the GIF of the tests, an
# uncompressed TIFF, and a small JPEG and WebP made once with Qt.
def png(w, h, rows):
    import zlib

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(r) for r in rows)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + \
        chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


put('image_file', 'rgb.png', png(2, 2, [[255, 0, 0, 0, 255, 0], [0, 0, 255, 255, 255, 255]]))
put('image_file', 'two_frames.gif', open(os.path.join('..', 'tests', 'files', 'data', 'two_frames.gif'), 'rb').read())
tiff_entries = [(256, 3, 1, 2), (257, 3, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                (273, 4, 1, 8 + 2 + 12 * 8 + 4), (277, 3, 1, 1), (279, 4, 1, 2)]
tiff = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', len(tiff_entries))
for (tag, kind, count, value) in tiff_entries:
    tiff += struct.pack('<HHII', tag, kind, count, value)
put('image_file', 'gray.tif', tiff + struct.pack('<I', 0) + b'\x10\xf0')
put('image_file', 'small.jpg', bytes.fromhex(
    'ffd8ffe000104a46494600010101006000600000ffdb0043001b12141714111b1716171e1c1b2028422b28252528513a'
    '3d3042605565645f555d5b6a7899816a7190735b5d85b586909ea3abadab6780bcc9baa6c799a8aba4ffdb0043011c1e'
    '1e2823284e2b2b4ea46e5d6ea4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4a4'
    'a4a4a4a4a4a4a4a4a4a4a4a4a4a4ffc00011080004000403012200021101031101ffc4001f0000010501010101010100'
    '000000000000000102030405060708090a0bffc400b5100002010303020403050504040000017d010203000411051221'
    '31410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a'
    '434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899'
    '9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1'
    'f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b51100'
    '020102040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f015'
    '6272d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a63646566676869'
    '6a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4'
    'c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f0074'
    '16507943e5a28a2a5c9df72e9ca5c8b53fffd9'))
put('image_file', 'small.webp', bytes.fromhex('5249464642000000574542505650382036000000b001009d012a0400040004006825880274010efe02ec00fe87e5d0b9dfdfa66ce13c472e4955f3861df7072a061c5072eedf30000000'))
