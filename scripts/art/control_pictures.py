#!/usr/bin/env python3
"""Draws the toolbar's buttons and the control's picture for a form designer's toolbox."""
from canvas import Canvas, save_bitmap_16

# The toolbar shows the button's face through light grey, as a toolbox does through the bottom left pixel's colour.
FACE = (192, 192, 192)
COLOURS = {
    "#": (0, 0, 0),
    ".": (255, 255, 255),
    "-": (128, 128, 128),
    "y": (255, 255, 0),
    "o": (128, 128, 0),
    "n": (0, 0, 128),
    "b": (0, 0, 255),
    "g": (0, 128, 0),
    "l": (0, 255, 0),
    "r": (255, 0, 0),
}
WIDTH, HEIGHT = 16, 15

# Each picture stands between two bars.
FILES = """\
|                |                |                |                |     ####       |
|   #######      |         ###    | ############## | ######         | ####yy####     |
|   #.....##     |        #   # # | #n#........#n# | #....##        |#oo#yyyy#oo#    |
|   #.....#.#    |             ## | #n#.------.### | #.##.#.#       |#o########o#    |
|   #.....####   |  ###       ### | #n#........#n# | #....nnnnnn    |#oooooooooo#    |
|   #........#   | #y.y#######    | #n#.------.#n# | #.###n....nn   |#ooooonnnnnnn   |
|   #........#   | #.y.y.y.y.#    | #n#........#n# | #....n.##.n.n  |#ooooon.....nn  |
|   #........#   | #y.y.y.y.y#    | #nn########nn# | #.###n....nnnn |#ooooon.###.n.n |
|   #........#   | #.y.###########| #nnnnnnnnnnnn# | #....n.#####.n |#ooooon.....nnnn|
|   #........#   | #y.#ooooooooo# | #nn#########n# | #####n.......n |#ooooon.######.n|
|   #........#   | #.#ooooooooo#  | #nn######..#n# |      n.#####.n |#ooooon........n|
|   #........#   | ##ooooooooo#   | #nn######..#n# |      n.......n |#ooooon.######.n|
|   #........#   | ###########    | #nn######..#n# |      nnnnnnnnn | #####n........n|
|   ##########   |                |  ############# |                |      nnnnnnnnnn|
|                |                |                |                |                |"""

CONNECTION = """\
|                |          rr  rr|       #        |                |
|   ##########   |           rrrr |      #l#       |      ###       |
| ##llllllllll## |            rr  |     #lll#      |      #b#       |
|#llllllllllllll#|           rrrr |    #lllll#     |      #b#       |
|#lll########lll#|  ########rr  rr|   ####l####    |   ####b####    |
|#lll#      #lll#|##--------###   |      #l#       |    #bbbbb#     |
|#####  ##  #####|#---######---#  | #####-l-##     | ####-bbb-#     |
|      #gg#      |#####-##-#####  | #....#l#.##    | #....-b-.##    |
|    ##gggg##    |   #------#     | #....###.#.#   | #.....-..#.#   |
|   #gg....gg#   |  #--....--#    | #........####  | #........####  |
|  #ggg.##.ggg#  | #---.##.---#   | #.#######...#  | #.#######...#  |
|  #ggg....ggg#  | #---....---#   | #...........#  | #...........#  |
|  #gggggggggg#  | #----------#   | #.#########.#  | #.#########.#  |
|  ############  | ############   | #...........#  | #...........#  |
|                |                | #############  | #############  |"""

TOOLS = """\
|                |     nnnnn      |
| ############## |   nnbbbbbnn    |
| #nnnnnnnnnn.n# |  nbbbb..bbbn   |
| ############## | nbbbbb..bbbbn  |
| #............# | nbbbbbbbbbbbn  |
| #....r.......# |nbbbbb...bbbbbn |
| #.r.r..#####.# |nbbbbbb..bbbbbn |
| #..r.........# |nbbbbbb..bbbbbn |
| #............# |nbbbbbb..bbbbbn |
| #....r.......# |nbbbbbb..bbbbbn |
| #.r.r..#####.# | nbbbbb..bbbbn  |
| #..r.........# | nbbbb....bbbn  |
| #............# |  nbbbbbbbbbn   |
| ############## |   nnbbbbbnn    |
|                |     nnnnn      |"""

PLUG = """\
|                |
| ############## |
|#..............#|
|#.nnnnnnnnnnnn.#|
|#.nynynynynynn.#|
|#.nnnnnnnnnnnn.#|
| #.nynynynynn.# |
| #.nnnnnnnnnn.# |
|  #..........#  |
|   ##########   |
|                |
|nnn  nnnn  nnnnn|
|  n  n  n  n    |
|  nnnn  nnnn    |
|                |"""


def strip(*sheets):
    """All the pictures of the sheets, side by side."""
    lines = ["".join(parts).replace("|", "") for parts in zip(*(sheet.splitlines() for sheet in sheets))]
    assert len(lines) == HEIGHT and {len(line) for line in lines} == {len(lines[0])} and len(lines[0]) % WIDTH == 0
    canvas = Canvas(len(lines[0]), HEIGHT, FACE)
    canvas.stamp(0, 0, lines, COLOURS)
    return canvas


PALETTE = [FACE, *COLOURS.values()]
save_bitmap_16("toolbar.bmp", strip(FILES, CONNECTION, TOOLS), PALETTE)
save_bitmap_16("toolbox.bmp", strip(PLUG), PALETTE)
