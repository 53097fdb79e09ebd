#!/usr/bin/env python3
"""Draws the product's icon, the About box's banner and the pointing hand."""
from canvas import Canvas, blend, disc, polygon, save_bitmap, save_icon, stroke

NAVY, BLUE = (40, 40, 96), (96, 96, 192)
WHITE, STEEL, BLACK, GOLD = (255, 255, 255), (170, 178, 196), (0, 0, 0), (255, 208, 80)

HAND = """\
     ##
    #..#
    #..#
    #..#
    #..#
    #..###
    #..#..###
    #..#..#..##
    #..#..#..#.#
 ## #..#..#..#..#
#..##........#..#
#...#...........#
 #..#...........#
  #.............#
  #.............#
   #...........#
   #...........#
    #.........#
    #.........#
    ###########""".splitlines()


def plug(canvas, left, top):
    """A nine-pin plug, 28 by 15 pixels."""
    corners = [(left + x, top + y) for x, y in [(4, 4), (24, 4), (22, 11), (6, 11)]]
    canvas.fill(polygon(corners, 4), lambda x, y: blend(WHITE, STEEL, (y - top) / 15))
    canvas.fill(polygon(corners, 2.2), NAVY)
    for x, y in [(6 + 4 * i, 5) for i in range(5)] + [(8 + 4 * i, 10) for i in range(4)]:
        canvas.fill(disc(left + x, top + y, 1.3), GOLD)


def signal(levels, left, high, low, step):
    """The corners of a line's trace, one level for each step."""
    points = []
    for i, level in enumerate(levels):
        y = high if level == "1" else low
        points += [p for p in [(left + i * step, y), (left + (i + 1) * step, y)] if p not in points]
    return points


def icon():
    canvas = Canvas(32, 32)
    canvas.fill(polygon([(5, 5), (27, 5), (27, 27), (5, 27)], 5), lambda x, y: blend(BLUE, NAVY, y / 32))
    plug(canvas, 2, 4)
    canvas.fill(stroke(signal("0101100", 5.5, 22.5, 27.5, 3), 0.6), WHITE)
    return canvas


def banner():
    canvas = Canvas(287, 37)
    canvas.fill(lambda x, y: True, lambda x, y: blend(BLUE, NAVY, x / canvas.width))
    # A "P" and a "w" as they go down the wire: a start bit, eight data bits from the lowest, a stop bit.
    frames = "".join("0" + f"{ord(letter):08b}"[::-1] + "1" for letter in "Pw")
    canvas.fill(stroke(signal("11" + frames + "111", 44, 12, 25, 10), 1), WHITE)
    plug(canvas, 16, 11)
    return canvas


def hand():
    canvas = Canvas(32, 32)
    canvas.stamp(0, 0, HAND, {"#": BLACK, ".": WHITE})
    return canvas


save_icon("portwright.ico", icon())
save_bitmap("banner.bmp", banner())
save_icon("hand.cur", hand(), hot_spot=(5, 0))
