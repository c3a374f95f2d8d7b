#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into load_picture/, load_art/ and clicks/ beside this script.

The picture seeds are tiny files of each kind the loader meets: BMP headers of several
versions, depths and row orders, RLE data, 10-bit bit fields, a file cut short, sizes of zero,
PNG (grey, RGB, palette), GIF, PGM and PPM, and a text. jpeg_gradient_8x8.jpg beside them was
written once by Qt's JPEG writer and is kept as it is. load_art/ holds copies of a few of those
and tiny TIFF files (grey 8 and 16 bits, RGB 8 and 16, palette, G4, tiled; uncompressed, LZW
and Deflate) written once by ImageMagick, kept as they are, and hostile art written here: TIFF
palettes without their colours or with too few, transparent RGBA in tiles, files that claim
4096 x 4096 pixels of 16 bits in a few bytes (the art fuzzer skips larger claims), 1000 samples
a pixel, and sides of 2^32 - 1 (whose area once overflowed the fuzzer's own arithmetic).
The click seeds are one click of each button at the window's start values, and a few
sequences. Run it again after changing the input layout of a target.
"""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def bmp(width, height, bits, pixels, palette=b"", compression=0, header=40, image_size=0):
    """A BMP file: BITMAPFILEHEADER, an info header of `header` bytes, palette, pixel data."""
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression,
                           image_size, 2835, 2835, len(palette) // 4, 0)
        info += bytes(header - 40)
    offset = 14 + len(info) + len(palette)
    size = offset + len(pixels)
    return struct.pack("<2sIHHI", b"BM", size, 0, 0, offset) + info + palette + pixels


def rows(data_rows):
    """Pixel rows padded to 4 bytes each."""
    return b"".join(r + bytes(-len(r) % 4) for r in data_rows)


def png(width, height, depth, colour_type, raw_rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))

    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + r for r in raw_rows))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))


def png_palette(width, height, depth, palette, raw_rows):
    """A colour-type 3 PNG; palette is RGB triples."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))

    header = struct.pack(">IIBBBBB", width, height, depth, 3, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + r for r in raw_rows))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))


def gif(width, height, pixels):
    """A two-colour GIF whose 3-bit LZW codes never grow: a clear code before each pixel."""
    bits, count, packed = 0, 0, bytearray()
    for code in [c for p in pixels for c in (4, p)] + [5]:
        bits |= code << count
        count += 3
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits & 0xFF)
    blocks = b"".join(bytes([len(packed[i:i + 255])]) + packed[i:i + 255]
                      for i in range(0, len(packed), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) +
            b"\xff\xff\xff\0\0\0" + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) +
            b"\x02" + blocks + b"\0;")


def tiff(entries, data):
    """A little-endian classic TIFF: the data at byte 8, then the first directory, whose
    entries are (tag, type, count, value): an int for one SHORT (3) or LONG (4), else bytes."""
    directory = 8 + len(data) + len(data) % 2
    head = b"II*\0" + struct.pack("<I", directory) + data + bytes(len(data) % 2)
    extra_at = directory + 2 + 12 * len(entries) + 4
    body, extra = struct.pack("<H", len(entries)), b""
    for tag, kind, count, value in sorted(entries):
        if isinstance(value, int):
            value = struct.pack("<H" if kind == 3 else "<I", value)
        if len(value) <= 4:
            body += struct.pack("<HHI", tag, kind, count) + value.ljust(4, b"\0")
        else:
            body += struct.pack("<HHII", tag, kind, count, extra_at + len(extra))
            extra += value + bytes(len(value) % 2)
    return head + body + b"\0\0\0\0" + extra


def tiff_fields(width, height, bits, samples, photometric, data_bytes):
    """One uncompressed strip of the given layout at byte 8."""
    per_sample = struct.pack("<%dH" % samples, *[bits] * samples)
    return [(256, 4, 1, width), (257, 4, 1, height),
            (258, 3, samples, bits if samples == 1 else per_sample), (259, 3, 1, 1),
            (262, 3, 1, photometric), (273, 4, 1, 8), (277, 3, 1, samples),
            (278, 4, 1, height), (279, 4, 1, data_bytes)]


def art_seeds():
    indices = bytes([0, 1, 2, 3, 3, 2, 1, 0])
    yield "tiff_palette_no_colormap_4x2.tif", tiff(tiff_fields(4, 2, 8, 1, 3, 8), indices)
    short_map = struct.pack("<48H", *([0] * 16 + [65535] * 16 + [30000] * 16))
    yield "tiff_palette_short_colormap_4x2.tif", tiff(
        tiff_fields(4, 2, 8, 1, 3, 8) + [(320, 3, 48, short_map)], indices)
    # White and black at alpha 0, 128 and 255 in one 16 x 16 tile, unassociated alpha.
    pixels = [(255, 255, 255, 0), (0, 0, 0, 0), (255, 255, 255, 128), (0, 0, 0, 128),
              (0, 0, 0, 255), (255, 255, 255, 255), (128, 128, 128, 255), (255, 0, 0, 0)]
    tile = bytearray(16 * 16 * 4)
    for i, p in enumerate(pixels):
        at = ((i // 4) * 16 + i % 4) * 4
        tile[at:at + 4] = bytes(p)
    yield "tiff_rgba_tiled_4x2.tif", tiff(
        [(256, 4, 1, 4), (257, 4, 1, 2), (258, 3, 4, struct.pack("<4H", 8, 8, 8, 8)),
         (259, 3, 1, 1), (262, 3, 1, 2), (277, 3, 1, 4), (284, 3, 1, 1), (322, 3, 1, 16),
         (323, 3, 1, 16), (324, 4, 1, 8), (325, 4, 1, len(tile)), (338, 3, 1, 2)], bytes(tile))
    yield "tiff_grey16_claims_4096x4096.tif", tiff(tiff_fields(4096, 4096, 16, 1, 1, 96),
                                                   bytes(96))
    yield "tiff_1000_samples_64x64.tif", tiff(tiff_fields(64, 64, 16, 1000, 1, 64), bytes(64))
    yield "tiff_sides_ffffffff.tif", tiff(tiff_fields(0xFFFFFFFF, 0xFFFFFFFF, 8, 1, 1, 16),
                                          bytes(16))
    yield "png_grey16_claims_4096x4096.png", png(4096, 4096, 16, 0, [bytes(10)])


def grey_palette(entries):
    return b"".join(bytes([v, v, v, 0]) for v in entries)


def picture_seeds():
    black_white = rows([b"\0\0\0\xff\xff\xff", b"\xff\xff\xff\0\0\0"])
    yield "bmp24_2x2.bmp", bmp(2, 2, 24, black_white)
    yield "bmp24_2x2_top_down.bmp", bmp(2, -2, 24, black_white)
    yield "bmp24_cut_short.bmp", bmp(2, 2, 24, black_white)[:-5]
    yield "bmp24_no_width.bmp", bmp(0, 2, 24, b"")
    yield "bmp24_huge.bmp", bmp(40000, 40000, 24, black_white)
    yield "bmp8_3x2.bmp", bmp(3, 2, 8, rows([b"\0\1\2", b"\2\1\0"]),
                              grey_palette([0, 128, 255]))
    yield "bmp1_8x2.bmp", bmp(8, 2, 1, rows([b"\xaa", b"\x55"]), grey_palette([0, 255]))
    rle = b"\x03\x01\x00\x00\x02\x00\x00\x01"
    yield "bmp8_rle_4x2.bmp", bmp(4, 2, 8, rle, grey_palette([0, 255]), compression=1,
                                  image_size=len(rle))
    yield "bmp32_2x1.bmp", bmp(2, 1, 32, b"\0\0\0\0\xff\xff\xff\0")
    yield "bmp24_core_2x1.bmp", bmp(2, 1, 24, rows([b"\0\0\0\xff\xff\xff"]), header=12)
    yield "bmp24_v5_1x1.bmp", bmp(1, 1, 24, rows([b"\x10\x20\x30"]), header=124)
    yield "png_rgb_2x2.png", png(2, 2, 8, 2, [b"\0\0\0\xff\xff\xff", b"\xff\0\0\0\0\xff"])
    yield "png_grey1_8x1.png", png(8, 1, 1, 0, [b"\xa5"])
    yield "png_palette2_4x1.png", png_palette(4, 1, 2, b"\xff\xff\xff\0\0\0\x80\x80\x80",
                                              [b"\x18"])
    yield "gif_4x2.gif", gif(4, 2, [0, 1, 1, 0, 1, 0, 0, 1])
    yield "pgm_2x2.pgm", b"P5\n2 2\n200\n\x00\x64\xc8\x10"
    yield "ppm_text_1x2.ppm", b"P3\n1 2\n15\n15 0 0\n0 15 7\n"
    rle4 = b"\x04\x12\x00\x00\x00\x04\x21\x12\x00\x01"
    yield "bmp4_rle_4x2.bmp", bmp(4, 2, 4, rle4, grey_palette([0, 128, 255]), compression=2,
                                  image_size=len(rle4))
    masks = struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x000003FF)
    yield "bmp32_10bit_2x1.bmp", bmp(2, 1, 32, struct.pack("<II", 1023 << 20, 512), masks,
                                     compression=3)
    yield "not_a_picture.txt", b"Halvo is not a picture.\n"


def click(button, size1, size2, spacing, random, tile_ratio, corner_ratio):
    """One click as fuzz_clicks reads it: values given as they appear on the scroll bars."""
    return bytes([button, size1, size2, spacing - 1, random, tile_ratio - 1, corner_ratio - 1])


def click_seeds():
    second = struct.pack("<I", 1234567)
    start = (5, 10, 40, 0, 4, 5)
    names = ["simple", "hex", "square", "slit", "circle", "f1_to_f2", "f2_to_f1"]
    for button, name in enumerate(names):
        yield name, second + click(button, *start)
    yield "jittered_dots", second + click(0, 3, 7, 9, 40, 4, 5) + click(2, 20, 1, 20, 17, 4, 5)
    yield "round_trip", second + click(1, 20, 0, 23, 0, 3, 7) + click(6, *start) + \
        click(5, 0, 0, 1, 0, 3, 1)
    yield "unread_frames", second + click(0x83, 1, 20, 3, 40, 2, 3) + click(0x86, *start) + \
        click(0x84, 0, 0, 33, 40, 1, 20) + click(5, *start)


def write(folder, seeds):
    folder.mkdir(exist_ok=True)
    for name, data in seeds:
        (folder / name).write_bytes(data)


write(HERE / "load_picture", picture_seeds())
write(HERE / "load_art", art_seeds())
write(HERE / "clicks", click_seeds())
