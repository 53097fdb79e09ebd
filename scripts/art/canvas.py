"""What the scripts that draw the library's pictures share: a canvas, shapes and the file formats."""
import math
import pathlib
import struct

PICTURES = pathlib.Path(__file__).resolve().parents[2] / "src/resources/pictures"
CLEAR = (0, 0, 0, 0)


class Canvas:
    """Rows of (red, green, blue, alpha), the top one first. A colour is given as (red, green, blue)."""

    def __init__(self, width, height, background=None):
        self.width, self.height = width, height
        self.rows = [[(*background, 255) if background else CLEAR] * width for _ in range(height)]

    def fill(self, inside, colour):
        """Paints where inside(x, y) holds, with smooth edges. The colour may be a function of x and y too."""
        samples = [(i / 4 + 0.125, j / 4 + 0.125) for i in range(4) for j in range(4)]
        for y, row in enumerate(self.rows):
            for x, (*below, alpha) in enumerate(row):
                cover = sum(inside(x + dx, y + dy) for dx, dy in samples) / len(samples)
                if cover:
                    total = cover + alpha / 255 * (1 - cover)
                    above = colour(x, y) if callable(colour) else colour
                    row[x] = (*blend(below, above, cover / total), round(total * 255))

    def stamp(self, left, top, lines, colours):
        """Paints a pixel for each character of the lines that has a colour."""
        for y, line in enumerate(lines):
            for x, character in enumerate(line):
                if character in colours:
                    self.rows[top + y][left + x] = (*colours[character], 255)


def blend(start, end, share):
    return tuple(round(a + (b - a) * share) for a, b in zip(start, end))


def disc(centre_x, centre_y, radius):
    return lambda x, y: math.hypot(x - centre_x, y - centre_y) <= radius


def stroke(points, radius):
    """All within the radius of the line through the points."""

    def near(x, y, x0, y0, x1, y1):
        dx, dy = x1 - x0, y1 - y0
        along = min(1, max(0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - along * dx, y - y0 - along * dy) <= radius

    return lambda x, y: any(near(x, y, *a, *b) for a, b in zip(points, points[1:]))


def polygon(points, rounding=0):
    """Convex and clockwise, grown by the radius of its rounded corners."""
    closed = points + points[:1]
    edge = stroke(closed, rounding)
    return lambda x, y: edge(x, y) or all(
        (x1 - x0) * (y - y0) >= (y1 - y0) * (x - x0) for (x0, y0), (x1, y1) in zip(closed, closed[1:])
    )


def _padded(row):
    return bytes(row) + bytes(-len(row) % 4)


def _header(width, height, depth):
    return struct.pack("<IiiHH24x", 40, width, height, 1, depth)


def _pixels(canvas, channels):
    return b"".join(_padded([v for r, g, b, a in row for v in (b, g, r, a)[:channels]]) for row in canvas.rows[::-1])


def _mask(canvas):
    """A set bit lets the screen show through."""
    return b"".join(
        _padded([sum(0x80 >> i for i, p in enumerate(row[x : x + 8]) if p[3] < 128) for x in range(0, len(row), 8)])
        for row in canvas.rows[::-1]
    )


def _save_bitmap_file(name, head, pixels):
    start = 14 + len(head)
    (PICTURES / name).write_bytes(struct.pack("<2sI4xI", b"BM", start + len(pixels), start) + head + pixels)


def save_bitmap(name, canvas):
    _save_bitmap_file(name, _header(canvas.width, canvas.height, 24), _pixels(canvas, 3))


def save_bitmap_16(name, canvas, palette):
    """With four bits for each pixel. The palette has all the canvas's colours, and its width is even."""
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette).ljust(64, b"\0")
    rows = [[palette.index(pixel[:3]) for pixel in row] for row in canvas.rows[::-1]]
    pixels = b"".join(_padded([left << 4 | right for left, right in zip(row[::2], row[1::2])]) for row in rows)
    _save_bitmap_file(name, _header(canvas.width, canvas.height, 4) + table, pixels)


def save_icon(name, canvas, hot_spot=None):
    """With a hot spot it is a cursor."""
    body = _header(canvas.width, 2 * canvas.height, 32) + _pixels(canvas, 4) + _mask(canvas)
    kind, fields = (2, hot_spot) if hot_spot else (1, (1, 32))
    directory = struct.pack("<2xHHBB2xHHII", kind, 1, canvas.width, canvas.height, *fields, len(body), 22)
    (PICTURES / name).write_bytes(directory + body)
