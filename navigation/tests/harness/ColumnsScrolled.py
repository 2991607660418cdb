# Checks two shots of the flight log dialog (in the main window's coordinates), before and
# after its columns were scrolled to their end: the rows and the header moved left by the 279
# pixels of the 703 pixels of columns that the 424-pixel list does not show (what was at
# x + 279 is now at x), and the second row's last cells (fuel left, actual fuel) have their
# texts at the list's right edge.
#
# usage: /usr/bin/python3 ColumnsScrolled.py <before> <after>
import sys

from PIL import Image

before = Image.open(sys.argv[1]).convert("RGB")
after = Image.open(sys.argv[2]).convert("RGB")
x0, x1 = 118, 535  # inside the list's client area
lines = list(range(265, 278, 2)) + list(range(298, 346, 2))  # the header, rows 1 to 3


def mismatch(shift):
    points = [(x, y) for y in lines for x in range(x0, x1 - shift)]
    return sum(before.getpixel((x + shift, y)) != after.getpixel((x, y))
               for x, y in points) / len(points)


best = min(range(0, 400), key=mismatch)
if best != 279 or mismatch(best) > 0.01:
    print("the columns moved by", best, "with", mismatch(best), "of the points differing")
    sys.exit(1)
ink = sum(1 for x in range(400, x1) for y in range(298, 313) if max(after.getpixel((x, y))) < 100)
if ink < 20:
    print("no text in the last cells of the second row:", ink, "dark points")
    sys.exit(1)
