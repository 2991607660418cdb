"""Helpers of the airport runs, headless and under Xvfb: the start-up flight moved to where its
view holds the number painted at the threshold, and the check that the number shows as
figures.

usage: RunwayViews.py designator-flight <startup.flt >moved.flt
       RunwayViews.py moved-flight <ahead ft> <height ft> <nose down> <speed> <startup.flt
       RunwayViews.py designator <image> <first row> <last row>
       RunwayViews.py counter <image> <first row> <last row>
A row given as "N%" is N hundredths of the picture's height."""
from collections import deque
import math
import sys


def moved_flight(text, ahead_ft, height_ft, nose_down, speed):
    """The flight moved along its runway's heading (feet; negative moves back out on the
    approach), raised to a height (feet) with the nose down (degrees), at a speed (metres a
    second; 0 leaves it standing in the air)."""
    keys = dict(line.split("=", 1) for line in text.splitlines()
                if "=" in line and not line.startswith("["))
    heading = int(keys["fmHead"]) * 2 * math.pi / 65536
    ahead = ahead_ft * 0.3048 * 256  # in flight-model units
    moved = {"fmPosX": int(keys["fmPosX"]) + int(ahead * math.sin(heading)),
             "fmPosZ": int(keys["fmPosZ"]) + int(ahead * math.cos(heading)),
             "fmPosY": int(height_ft * 0.3048 * 256), "fmPitch": int(nose_down * 65536 / 360),
             "fmOTG": 0, "fmOGV": 0}
    if speed > 0:
        moved.update({"fmHVel": int(speed * 32768), "fmTAVel": int(speed * 32768), "fmFlaps": 1,
                      "fmParkBrake": 0})
    out = []
    for line in text.splitlines():
        key = line.split("=", 1)[0]
        out.append(f"{key}={moved[key]}" if key in moved else line)
    return "\r\n".join(out) + "\r\n"


def designator_flight(text):
    """The flight moved on 200 ft along its runway and up to 80 ft, nose 25 degrees down: the
    view holds the number painted at the threshold it started from."""
    return moved_flight(text, 200, 80, 25, 0)


def paint_rows(path, first, last):
    """The rows of the view as paint (True) or not, the first and last row given as numbers
    or as "N%" of the picture's height."""
    from PIL import Image
    image = Image.open(path).convert("RGB")
    width, height = image.size
    row = lambda text: height * int(text[:-1]) // 100 if text.endswith("%") else int(text)
    pixels = image.load()
    return [[min(pixels[x, y]) >= 215 and max(pixels[x, y]) - min(pixels[x, y]) < 12
             for x in range(width)] for y in range(row(first), row(last))]


def shows_figures(path, first, last):
    """A designator painted from its glyphs shows figures: some row of the view crosses two
    strokes of paint with asphalt between them, where blank blocks side by side show one."""
    best = 0
    for line in paint_rows(path, first, last):
        runs, length = 0, 0
        for paint in line:
            if paint:
                length += 1
            else:
                runs += length >= 3
                length = 0
        best = max(best, runs)
    return best >= 2


def shows_counter(path, first, last):
    """A figure with a closed loop (a 0, 6, 8 or 9) encloses asphalt that paint rings all
    round: a region clear of the view's edges of at least 1/200 of the view. The gaps between
    threshold bars and stripes open onto the runway beyond."""
    rows = paint_rows(path, first, last)
    height, width = len(rows), len(rows[0]) if rows else 0
    seen = [[False] * width for _ in range(height)]
    for y0 in range(height):
        for x0 in range(width):
            if rows[y0][x0] or seen[y0][x0]:
                continue
            seen[y0][x0] = True
            queue, size, open_edge = deque([(x0, y0)]), 0, False
            while queue:
                x, y = queue.popleft()
                size += 1
                open_edge |= x in (0, width - 1) or y in (0, height - 1)
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < width and 0 <= ny < height and not seen[ny][nx] \
                            and not rows[ny][nx]:
                        seen[ny][nx] = True
                        queue.append((nx, ny))
            if not open_edge and size * 200 >= width * height:
                return True
    return False


def main(argv):
    if argv[1:2] == ["designator-flight"]:
        sys.stdout.write(designator_flight(sys.stdin.read().replace("\r", "")))
        return 0
    if argv[1:2] == ["moved-flight"] and len(argv) == 6:
        sys.stdout.write(moved_flight(sys.stdin.read().replace("\r", ""),
                                      *(float(a) for a in argv[2:6])))
        return 0
    if argv[1:2] == ["designator"] and len(argv) == 5:
        return 0 if shows_figures(argv[2], argv[3], argv[4]) else 1
    if argv[1:2] == ["counter"] and len(argv) == 5:
        return 0 if shows_counter(argv[2], argv[3], argv[4]) else 1
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
