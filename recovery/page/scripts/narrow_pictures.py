"""The pictures of recover_narrow_pictures.sh and its judge of the results list's thumbnails.

pattern <kind> <width> <height> <out.ppm>   a picture of stripes or checks (two, four, grey, bands)
png-icon <file.ico>                         exit 0 when the icon's one image is a 256 x 256 PNG
judge <rows> (<name> <width> <height>)...   each <name>.rgb (the independent decode, 8-bit RGB) is
                                            shown by exactly one row<N>.rgb (a dumped 80 x 80 cell)
"""
import struct
import sys

SIDE = 80  # the results list's square
# A thumbnail that is the same decode sampled the same way differs by nothing; the bound leaves room
# for a colour rounded by a unit or two. A wrong decode of these stripes differs by tens.
MOST_MEAN_DIFFERENCE = 3.0

COLOURS = {
    "two": [(192, 32, 32), (32, 64, 224)],
    "four": [(224, 48, 48), (48, 192, 64), (48, 80, 224), (240, 224, 32)],
    "grey": [(0, 0, 0), (85, 85, 85), (170, 170, 170), (255, 255, 255)],
    "bands": [(230, 40, 40), (40, 200, 60), (40, 60, 230), (250, 230, 40), (250, 250, 250)],
}


def colour_index(kind, x, y):
    if kind == "two":
        return (x // 3 + y // 3) % 2
    if kind == "four":
        return (x // 3 + y // 5) % 4
    if kind == "grey":
        return ((x + y) // 3) % 4
    return ((x + 2 * y) // 11) % 5


def pattern(kind, width, height, out):
    colours = COLOURS[kind]
    pixels = bytes(c for y in range(height) for x in range(width) for c in colours[colour_index(kind, x, y)])
    with open(out, "wb") as file:
        file.write(b"P6 %d %d 255\n" % (width, height) + pixels)


def png_icon(path):
    data = open(path, "rb").read()
    if len(data) < 22 or struct.unpack_from("<HHH", data, 0) != (0, 1, 1):
        return False
    width, height = data[6], data[7]
    offset = struct.unpack_from("<I", data, 18)[0]
    return width == 0 and height == 0 and data[offset:offset + 8] == b"\x89PNG\r\n\x1a\n"


def expected_cell(rgb, width, height):
    """The picture placed and sampled as the list's cell: its sides clamped to 32..80, centred, each
    cell pixel the picture's pixel at x * width / placed width (likewise down), black around."""
    placed_width, placed_height = min(max(width, 32), SIDE), min(max(height, 32), SIDE)
    left, top = (SIDE - placed_width) // 2, (SIDE - placed_height) // 2
    cell = bytearray(SIDE * SIDE * 3)
    for y in range(placed_height):
        source_row = y * height // placed_height
        for x in range(placed_width):
            source = (source_row * width + x * width // placed_width) * 3
            at = ((top + y) * SIDE + left + x) * 3
            cell[at:at + 3] = rgb[source:source + 3]
    return bytes(cell)


def mean_difference(one, other):
    return sum(abs(a - b) for a, b in zip(one, other)) / len(one)


def colours_of(cell):
    return {cell[at:at + 3] for at in range(0, len(cell), 3)}


def judge(rows, pictures):
    shown = [open(f"row{row}.rgb", "rb").read() for row in range(rows)]
    held = True
    for row, cell in enumerate(shown):
        if len(cell) != SIDE * SIDE * 3:
            print(f"row {row}: the thumbnail is not {SIDE} x {SIDE}")
            return False
        # Every picture here has two colours at least, besides the black around a small one.
        if len(colours_of(cell)) < 3:
            print(f"row {row}: the thumbnail is one colour on black")
            held = False
    unmatched = set(range(rows))
    for name, width, height in pictures:
        rgb = open(f"{name}.rgb", "rb").read()
        if len(rgb) != width * height * 3:
            print(f"{name}: the independent decode is not {width} x {height}")
            return False
        expected = expected_cell(rgb, width, height)
        differences = {row: mean_difference(expected, shown[row]) for row in unmatched}
        best = min(differences, key=differences.get)
        print(f"{name}: row {best}, mean difference {differences[best]:.2f} per channel")
        if differences[best] > MOST_MEAN_DIFFERENCE:
            print(f"{name}: no row shows it (bound {MOST_MEAN_DIFFERENCE})")
            held = False
        unmatched.discard(best)
    return held


def main(arguments):
    command = arguments[0]
    if command == "pattern":
        pattern(arguments[1], int(arguments[2]), int(arguments[3]), arguments[4])
        return True
    if command == "png-icon":
        return png_icon(arguments[1])
    if command == "judge":
        rest = arguments[2:]
        pictures = [(rest[i], int(rest[i + 1]), int(rest[i + 2])) for i in range(0, len(rest), 3)]
        return judge(int(arguments[1]), pictures)
    sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv[1:]) else 1)
