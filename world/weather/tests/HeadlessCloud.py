#!/usr/bin/python3
"""The start-up flight under a cloud layer, and the check of the frames saved below and above it.

flight <start-up flight> <utc second> <altitude metres>: the flight, paused at that height over
  its runway, with an overcast layer 1000 to 2000 ft in its weather (on stdout).
below <frame>: the top of the view is the layer's underside, grey, not the blue of open sky.
above <frame>: the view's lower part, where the ground would be, is the layer's white top.
"""
import sys

from PIL import Image

LAYER = {"cla1CloudBase": 1000, "cla1CloudHeight": 1000, "cla1CloudCoverage": 8}


def flight(src, utc, metres, layer=True):
    section = None
    out = []
    for line in open(src, errors="replace").read().splitlines():
        if line.startswith("["):
            section = line.strip()
        elif section == "[Time]" and line.startswith("cur="):
            line = f"cur={int(utc)}"
        elif section == "[Aircraft]" and line.startswith("fmPaused="):
            line = "fmPaused=1"
        elif section == "[Aircraft]" and line.startswith("fmPosY="):
            line = f"fmPosY={int(float(metres) * 256)}"
        elif section == "[Aircraft]" and line.startswith("fmOTG="):
            line = f"fmOTG={0 if float(metres) > 10 else 1}"
        out.append(line)
        if layer and line == "[Weather]":
            out.extend(f"{k}={v}" for k, v in LAYER.items())
    print("\r\n".join(out), end="\r\n")


# The 3D view of the 640 x 480 client area lies below the caption and the menu and above the
# panel: frame rows 45 to 200.
VIEW_TOP, VIEW_BOTTOM = 45, 200


def band(path, top, bottom):
    """The mean colour of a band of the 3D view, top and bottom as fractions of its height."""
    image = Image.open(path).convert("RGB")
    w = image.size[0]
    rows = VIEW_BOTTOM - VIEW_TOP
    pixels = [image.getpixel((x, y)) for y in range(VIEW_TOP + int(rows * top),
                                                    VIEW_TOP + int(rows * bottom))
              for x in range(0, w, 4)]
    n = len(pixels)
    return [sum(p[i] for p in pixels) / n for i in range(3)]


def grey(rgb, spread):
    return max(rgb) - min(rgb) <= spread


def check_below(path):
    r, g, b = band(path, 0.0, 0.3)
    print(f"below: the view's top {r:.0f} {g:.0f} {b:.0f}")
    return grey((r, g, b), 16) and 100 <= r <= 200


def check_above(path):
    r, g, b = band(path, 0.7, 0.9)
    print(f"above: the view's lower part {r:.0f} {g:.0f} {b:.0f}")
    return grey((r, g, b), 20) and r >= 180


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "flight":
        flight(*sys.argv[2:5])
    elif command == "climb":
        flight(*sys.argv[2:5], layer=False)
    elif command in ("below", "above"):
        sys.exit(0 if (check_below if command == "below" else check_above)(sys.argv[2]) else 1)
    else:
        sys.exit(f"unknown command {command}")
