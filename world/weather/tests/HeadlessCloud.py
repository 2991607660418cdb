#!/usr/bin/python3
"""Flights under cloud for the headless runs, and the checks of the frames they save.

flight <start-up flight> <utc second> <altitude metres>: the flight, paused at that height over
  its runway, with an overcast layer 1000 to 2000 ft in its weather (on stdout).
climb <flight> <utc second> <altitude metres>: a flight that has its own clouds, paused at that
  height over its runway at that time.
below <frame>: the top of the view is the layer's underside, grey, not the blue of open sky.
above <frame>: the view's lower part, where the ground would be, is the layer's white top.
climb-below <frame> <clear frame>: under the three layers: the scattered layer's grey underside
  overhead, and the horizon band greyer than under the clear sky.
climb-inside <frame>: inside the scattered layer's body the view is one light fill colour.
climb-above <frame>: over the scattered layer: its top, white and grey by the columns' faces,
  where the ground would be, and the broken layer's underside overhead.
darker <dusk frame> <day frame>: the dusk view is darker than the day's.
imc-below <frame>: under the overcast the top of the view is its one flat colour, the ground
  below it is not.
imc-above <frame>: over the overcast the whole view is its one colour.
Both frame layouts are read: the software surface in its window (646 x 524), the Glide
surface's full screen (640 x 480).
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


# The 3D view above the panel: in the window, below its caption and menu; on the Glide
# surface's full screen, below the menu bar. The right edge keeps clear of the panel's
# compass, which stands up into the view.
def view_rows(image):
    return (45, 200) if image.size[1] > 480 else (22, 165)


VIEW_RIGHT = 520


def pixels(path, top, bottom):
    """The view's pixels in a band, top and bottom as fractions of its height."""
    image = Image.open(path).convert("RGB")
    first, last = view_rows(image)
    rows = last - first
    return [image.getpixel((x, y)) for y in range(first + int(rows * top),
                                                  first + int(rows * bottom), 2)
            for x in range(0, VIEW_RIGHT, 4)]


def mean(ps):
    n = len(ps)
    return [sum(p[i] for p in ps) / n for i in range(3)]


def band(path, top, bottom):
    return mean(pixels(path, top, bottom))


def grey(rgb, spread):
    return max(rgb) - min(rgb) <= spread


def luminance(rgb):
    return sum(rgb) / 3


def check_below(path):
    r, g, b = band(path, 0.0, 0.3)
    print(f"below: the view's top {r:.0f} {g:.0f} {b:.0f}")
    return grey((r, g, b), 16) and 100 <= r <= 200


def check_above(path):
    r, g, b = band(path, 0.7, 0.9)
    print(f"above: the view's lower part {r:.0f} {g:.0f} {b:.0f}")
    return grey((r, g, b), 20) and r >= 180


def blueness(rgb):
    return rgb[2] - (rgb[0] + rgb[1]) / 2


def check_climb_below(path, clear_path):
    top = band(path, 0.0, 0.25)
    horizon, clear_horizon = band(path, 0.3, 0.5), band(clear_path, 0.3, 0.5)
    print(f"under the layers: the view's top {top}, above the horizon {horizon}, "
          f"under a clear sky {clear_horizon}")
    return (grey(top, 20) and 120 <= luminance(top) <= 235
            and blueness(horizon) < blueness(clear_horizon) - 10)


def is_glide(path):
    return Image.open(path).size[1] <= 480


def check_climb_inside(path):
    ps = pixels(path, 0.0, 0.95)
    colour, count = max(histogram(ps).items(), key=lambda item: item[1])
    light = sum(1 for p in ps if min(p) >= 150 and grey(p, 24))
    print(f"inside the layer: {count} of {len(ps)} pixels are {colour}, {light} light grey")
    # The software surface fills the view with the cloud's colour; on Glide the fog's texture
    # drifts over it.
    return light >= 0.95 * len(ps) and (is_glide(path) or count >= 0.97 * len(ps))


def check_climb_above(path):
    top, low = band(path, 0.0, 0.2), pixels(path, 0.75, 0.95)
    white = sum(1 for p in low if min(p) >= 140 and grey(p, 30))
    shades = len({p for p in low if grey(p, 30) and min(p) >= 90})
    print(f"over the layer: the view's top {top}; below, {white} of {len(low)} pixels cloud "
          f"white, {shades} greys")
    return grey(top, 24) and white >= 0.2 * len(low) and shades >= 3


def check_darker(dusk_path, day_path):
    dusk, day = luminance(band(dusk_path, 0.0, 0.95)), luminance(band(day_path, 0.0, 0.95))
    print(f"the view at dusk {dusk:.1f}, by day {day:.1f}")
    return dusk < day - 3


def histogram(ps):
    colours = {}
    for p in ps:
        colours[p] = colours.get(p, 0) + 1
    return colours


def dominant(ps):
    """The commonest colour and whether nearly every pixel has it."""
    colour, count = max(histogram(ps).items(), key=lambda item: item[1])
    return colour, count >= 0.98 * len(ps)


def check_imc_below(path):
    colour, overcast = dominant(pixels(path, 0.0, 0.3))
    ground, _ = dominant(pixels(path, 0.75, 0.95))
    print(f"under the overcast: its colour {colour}, flat {overcast}; below the horizon {ground}")
    return overcast and ground != colour


def check_imc_above(path):
    colour, overcast = dominant(pixels(path, 0.0, 0.95))
    print(f"over the overcast: {colour}, flat {overcast}")
    return overcast


CHECKS = {
    "below": check_below,
    "above": check_above,
    "climb-below": check_climb_below,
    "climb-inside": check_climb_inside,
    "climb-above": check_climb_above,
    "darker": check_darker,
    "imc-below": check_imc_below,
    "imc-above": check_imc_above,
}

if __name__ == "__main__":
    command = sys.argv[1]
    if command == "flight":
        flight(*sys.argv[2:5])
    elif command == "climb":
        flight(*sys.argv[2:5], layer=False)
    elif command in CHECKS:
        sys.exit(0 if CHECKS[command](*sys.argv[2:]) else 1)
    else:
        sys.exit(f"unknown command {command}")
