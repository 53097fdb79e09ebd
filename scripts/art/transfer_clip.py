#!/usr/bin/env python3
"""Draws the progress dialog's animation: a sheet that flies from one computer to another."""
import itertools
import math
import struct

from canvas import PICTURES, Canvas, polygon, stroke

WIDTH, HEIGHT, FRAMES, FRAMES_PER_SECOND = 256, 56, 20, 12
# The control lets the dialog show through the first colour, which is that of the first pixel.
PALETTE = CLEAR, NAVY, BLUE, STEEL, WHITE, GOLD = (
    (255, 0, 255), (40, 40, 96), (96, 96, 192), (170, 178, 196), (255, 255, 255), (255, 176, 32))


def paint(canvas, inside, colour):
    """With hard edges, since a blend with the clear colour would show as a fringe."""
    for y, x in itertools.product(range(HEIGHT), range(WIDTH)):
        if inside(x + 0.5, y + 0.5):
            canvas.rows[y][x] = (*colour, 255)


def box(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def draw_computer(canvas, left):
    for inset, case in (0, NAVY), (1, STEEL):
        paint(canvas, box(left + 4 + inset, 14 + inset, left + 40 - inset, 42 - inset), case)
        paint(canvas, box(left + inset, 44 + inset, left + 44 - inset, 54 - inset), case)
    paint(canvas, box(left + 17, 42, left + 27, 44), NAVY)
    paint(canvas, box(left + 8, 18, left + 36, 38), BLUE)
    paint(canvas, box(left + 26, 48, left + 39, 50), NAVY)


def draw_sheet(canvas, share):
    centre_x, centre_y = 30 + 196 * share, 28 - 16 * math.sin(math.pi * share)
    angle = -0.35 * math.sin(2 * math.pi * share)
    cos, sin = math.cos(angle), math.sin(angle)

    def placed(points):
        return [(centre_x + x * cos - y * sin, centre_y + x * sin + y * cos) for x, y in points]

    outline = placed([(-6, -8), (2, -8), (6, -4), (6, 8), (-6, 8)])
    paint(canvas, polygon(outline, 1), NAVY)
    paint(canvas, polygon(outline), WHITE)
    for y in -2.5, 0.5, 3.5:
        paint(canvas, stroke(placed([(-3.5, y), (3.5, y)]), 0.5), BLUE)


def draw_frame(number):
    canvas = Canvas(WIDTH, HEIGHT, CLEAR)
    paint(canvas, box(52, 47, 204, 51), NAVY)
    paint(canvas, lambda x, y: box(52, 48, 204, 50)(x, y) and (x - 4 * number) % 16 < 6, GOLD)
    draw_computer(canvas, 8)
    draw_computer(canvas, 204)
    draw_sheet(canvas, number / (FRAMES - 1))
    return canvas


def run_length_coded(canvas):
    """A whole bitmap in RLE8, the one compression that the control knows."""
    coded = bytearray()
    for row in canvas.rows[::-1]:
        for pixel, run in itertools.groupby(row):
            count = len(list(run))
            for start in range(0, count, 255):
                coded += bytes((min(count - start, 255), PALETTE.index(pixel[:3])))
        coded += b"\0\0"
    return bytes(coded[:-2]) + b"\0\1"


def chunk(name, body):
    return name + struct.pack("<I", len(body)) + body


def save_clip(name, frames):
    largest = max(map(len, frames))
    has_index, key_frame, rle8 = 0x10, 0x10, 1
    main = struct.pack("<10I16x", 10**6 // FRAMES_PER_SECOND, 0, 0, has_index, FRAMES, 0, 1, largest, WIDTH, HEIGHT)
    stream = struct.pack("<4s4s12x5Ii4x4H", b"vids", b"RLE ", 1, FRAMES_PER_SECOND, 0, FRAMES, largest, -1, 0, 0, WIDTH, HEIGHT)
    bitmap = struct.pack("<IiiHHII8xII", 40, WIDTH, HEIGHT, 1, 8, rle8, WIDTH * HEIGHT, 256, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE).ljust(256 * 4, b"\0")
    streams = chunk(b"LIST", b"strl" + chunk(b"strh", stream) + chunk(b"strf", bitmap + colours))
    movie, index = b"movi", b""
    for frame in frames:
        index += struct.pack("<4s3I", b"00dc", key_frame, len(movie), len(frame))
        movie += chunk(b"00dc", frame)
    head = chunk(b"LIST", b"hdrl" + chunk(b"avih", main) + streams)
    (PICTURES / name).write_bytes(chunk(b"RIFF", b"AVI " + head + chunk(b"LIST", movie) + chunk(b"idx1", index)))


save_clip("transfer.avi", [run_length_coded(draw_frame(number)) for number in range(FRAMES)])
