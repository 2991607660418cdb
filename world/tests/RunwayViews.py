"""Helpers of the airport runs, headless and under Xvfb: the start-up flight moved to where its
view holds the number painted at the threshold, and the check that the number shows as
figures.

usage: RunwayViews.py designator-flight <startup.flt >moved.flt
       RunwayViews.py designator <image> <first row> <last row>"""
import math
import sys


def designator_flight(text):
    """The flight moved on 200 ft along its runway and up to 80 ft, nose 25 degrees down."""
    keys = dict(line.split("=", 1) for line in text.splitlines()
                if "=" in line and not line.startswith("["))
    heading = int(keys["fmHead"]) * 2 * math.pi / 65536
    ahead = 200 * 0.3048 * 256  # feet past the threshold, in flight-model units
    moved = {"fmPosX": int(keys["fmPosX"]) + int(ahead * math.sin(heading)),
             "fmPosZ": int(keys["fmPosZ"]) + int(ahead * math.cos(heading)),
             "fmPosY": int(80 * 0.3048 * 256), "fmPitch": int(25 * 65536 / 360),
             "fmOTG": 0, "fmOGV": 0}
    out = []
    for line in text.splitlines():
        key = line.split("=", 1)[0]
        out.append(f"{key}={moved[key]}" if key in moved else line)
    return "\r\n".join(out) + "\r\n"


def shows_figures(path, first, last):
    """A designator painted from its glyphs shows figures: some row of the view crosses two
    strokes of paint with asphalt between them, where blank blocks side by side show one."""
    from PIL import Image
    image = Image.open(path).convert("RGB")
    width, _ = image.size
    best = 0
    for y in range(first, last):
        runs, length = 0, 0
        for x in range(width):
            p = image.getpixel((x, y))
            if min(p) >= 215 and max(p) - min(p) < 12:
                length += 1
            else:
                runs += length >= 3
                length = 0
        best = max(best, runs)
    return best >= 2


def main(argv):
    if argv[1:2] == ["designator-flight"]:
        sys.stdout.write(designator_flight(sys.stdin.read().replace("\r", "")))
        return 0
    if argv[1:2] == ["designator"] and len(argv) == 5:
        return 0 if shows_figures(argv[2], int(argv[3]), int(argv[4])) else 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
