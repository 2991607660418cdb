"""Helpers of the headless sky test: the start-up flight at a time and heading, the sun's place
from the almanac's low-precision formulas, the camera the program logs, and the checks of the
saved frames."""
import math
import re
import sys

from PIL import Image

DATE = (2024, 9, 16)  # the day and dusk evening
NIGHT = (2024, 9, 20)  # two days after the full moon: it rises in the dark


def julian(utc):
    return utc / 86400.0 + 2440587.5


def sun_place(utc, lat, lon):
    """Azimuth and elevation (degrees) of the sun: the almanac's formulas, good to 0.01 deg."""
    n = julian(utc) - 2451545.0
    L = (280.460 + 0.9856474 * n) % 360
    g = math.radians((357.528 + 0.9856003 * n) % 360)
    lam = math.radians(L + 1.915 * math.sin(g) + 0.020 * math.sin(2 * g))
    eps = math.radians(23.439 - 0.0000004 * n)
    ra = math.atan2(math.cos(eps) * math.sin(lam), math.cos(lam))
    dec = math.asin(math.sin(eps) * math.sin(lam))
    return horizontal(ra, dec, utc, lat, lon)


def horizontal(ra, dec, utc, lat, lon):
    """Azimuth and elevation (degrees) of a right ascension and declination (radians)."""
    n = julian(utc) - 2451545.0
    gmst = (18.697374558 + 24.06570982441908 * n) % 24 * 15
    h = math.radians(gmst + lon) - ra
    phi = math.radians(lat)
    el = math.asin(math.sin(phi) * math.sin(dec) + math.cos(phi) * math.cos(dec) * math.cos(h))
    az = math.atan2(-math.sin(h) * math.cos(dec),
                    math.sin(dec) * math.cos(phi) - math.cos(dec) * math.sin(phi) * math.cos(h))
    return math.degrees(az) % 360, math.degrees(el)


def moon_place(utc, lat, lon):
    """Azimuth and elevation of the moon from the almanac's low-precision series (a few tenths
    of a degree), with its parallax."""
    t = (julian(utc) - 2451545.0) / 36525.0
    s = lambda a, b: math.sin(math.radians(a + b * t))
    c = lambda a, b: math.cos(math.radians(a + b * t))
    lam = (218.32 + 481267.881 * t + 6.29 * s(135.0, 477198.87) - 1.27 * s(259.3, -413335.36)
           + 0.66 * s(235.7, 890534.22) + 0.21 * s(269.9, 954397.74) - 0.19 * s(357.5, 35999.05)
           - 0.11 * s(186.5, 966404.03))
    beta = (5.13 * s(93.3, 483202.02) + 0.28 * s(228.2, 960400.89) - 0.28 * s(318.3, 6003.15)
            - 0.17 * s(217.6, -407332.21))
    parallax = (0.9508 + 0.0518 * c(135.0, 477198.87) + 0.0095 * c(259.3, -413335.36)
                + 0.0078 * c(235.7, 890534.22) + 0.0028 * c(269.9, 954397.74))
    lam, beta = math.radians(lam), math.radians(beta)
    eps = math.radians(23.439)
    ra = math.atan2(math.sin(lam) * math.cos(eps) - math.tan(beta) * math.sin(eps), math.cos(lam))
    dec = math.asin(math.sin(beta) * math.cos(eps) + math.cos(beta) * math.sin(eps) * math.sin(lam))
    az, el = horizontal(ra, dec, utc, lat, lon)
    return az, el - parallax * math.cos(math.radians(el))


def moonrise(lat, lon):
    """The instant of the night of NIGHT when the moon stands 7 degrees up in a dark sky, clear
    of the hills and inside the view."""
    t = utc_of(*NIGHT) + 43200 - lon / 15.0 * 3600
    for _ in range(24 * 60):
        if sun_place(t, lat, lon)[1] < -15 and 6.5 < moon_place(t, lat, lon)[1] < 7.5:
            return int(t), moon_place(t, lat, lon)[0]
        t += 60
    sys.exit("the moon does not rise in the dark that night")


def utc_of(year, month, day, hour=0):
    import calendar
    return calendar.timegm((year, month, day, hour, 0, 0))


def last(log, prefix):
    line = None
    for l in open(log, errors="replace"):
        if l.startswith(prefix):
            line = l
    if line is None:
        sys.exit(f"no '{prefix}' line in the log")
    return line


def view(log):
    f = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", last(log, "Sky view:"))]
    axes = [f[0:3], f[3:6], f[6:9]]  # camera coordinates of world x, y, z
    return {"axes": axes, "centre": (f[9], f[10]), "scale": (f[11], f[12]),
            "lat": f[13], "lon": f[14], "at": f[15]}


def bodies(log):
    f = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", last(log, "Sky bodies:"))]
    return {"sun": (f[0], f[1]), "sun_at": (f[2], f[3]), "moon": (f[4], f[5]),
            "phase": f[6], "moon_at": (f[7], f[8])}


def project(v, az, el):
    """The pixel of a direction through the logged camera, or None behind it."""
    d = (math.cos(math.radians(el)) * math.sin(math.radians(az)),
         math.cos(math.radians(el)) * math.cos(math.radians(az)), math.sin(math.radians(el)))
    c = [sum(d[i] * v["axes"][i][k] for i in range(3)) for k in range(3)]
    if c[1] <= 0:
        return None
    return (v["centre"][0] + c[0] / c[1] * v["scale"][0], v["centre"][1] - c[2] / c[1] * v["scale"][1])


def client(path):
    image = Image.open(path).convert("RGB")
    w, h = image.size
    if (w, h) == (640, 480):  # the Glide board's screen in place of the desktop
        return image
    return image.crop(((w - 640) // 2, h - 3 - 480, (w - 640) // 2 + 640, h - 3))


def lum(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]


def row_mean(image, y, away=None):
    """The mean brightness of a row, of the columns more than 160 pixels from x = away when
    given (clear of the sun's glare and flare)."""
    xs = [x for x in range(0, 640, 4) if away is None or abs(x - away) > 160]
    return sum(lum(image.getpixel((x, y))) for x in xs) / len(xs)


def horizon_y(v, az):
    return project(v, az, 0.0)[1]


def flight(src, utc, heading):
    head = int(round(float(heading) / 360.0 * 65536)) & 0xFFFF
    section = None
    for line in open(src, errors="replace").read().splitlines():
        if line.startswith("["):
            section = line.strip()
        elif section == "[Time]" and line.startswith("cur="):
            line = f"cur={int(utc)}"
        elif section == "[Aircraft]" and line.startswith("fmHead="):
            line = f"fmHead={head}"
        elif section == "[Aircraft]" and line.startswith("fmPaused="):
            # Paused, the clock and the aircraft hold still: the saved frame shows the sky
            # of the instant the log gives, however slowly the frames come.
            line = "fmPaused=1"
        print(line, end="\r\n")


def when(lat, lon, elevation):
    """The evening instant of DATE when the sun sinks through the elevation; its azimuth."""
    noon = utc_of(*DATE) + 43200 - lon / 15.0 * 3600
    t = noon
    while t < noon + 20 * 3600:
        if sun_place(t, lat, lon)[1] <= elevation:
            return int(t), sun_place(t, lat, lon)[0]
        t += 10
    sys.exit("the sun never sank that far")


def check_day(log, path):
    v, b = view(log), bodies(log)
    az, el = sun_place(v["at"], v["lat"], v["lon"])
    ok = True
    if abs((b["sun"][0] - az + 180) % 360 - 180) > 0.03 or abs(b["sun"][1] - el) > 0.03:
        print(f"sun at {b['sun']}, the almanac says {az:.4f} {el:.4f}")
        ok = False
    image = client(path)
    expected = project(v, az, el)
    print(f"sun expected at {expected[0]:.1f} {expected[1]:.1f}, drawn at {b['sun_at']}")
    x, y = round(expected[0]), round(expected[1])
    bright = [image.getpixel((x + dx, y + dy)) for dx in range(-2, 3) for dy in range(-2, 3)]
    if not all(p[0] > 220 and p[1] > 200 for p in bright):
        print(f"no sun disc at {x} {y}: {bright[:5]}")
        ok = False
    top = image.getpixel((40, 20))
    hy = int(horizon_y(v, az))
    low, high = row_mean(image, hy - 6, x), row_mean(image, 20, x)
    print(f"upper sky {top}, mean at row 20 {high:.1f}, above the horizon {low:.1f}")
    if not (top[2] > top[0] + 30 and top[2] > 90 and low > high):
        ok = False
    return ok


def check_glide_day(log, path, software_path):
    """The day on the Glide surface: the sun's glare where it stands, and its flare washing
    over the view, which is brighter above the horizon than the software picture."""
    if not check_day(log, path):
        return False
    v, b = view(log), bodies(log)
    hy = min(int(horizon_y(v, b["sun"][0])) - 6, 160)
    glide, software = client(path), client(software_path)
    lit = [sum(row_mean(im, y) for y in range(16, hy, 4)) for im in (glide, software)]
    print(f"the view above the horizon: {lit[0]:.1f} on Glide, {lit[1]:.1f} in software")
    return lit[0] > lit[1] * 1.05


def check_dusk(log, path, day_path):
    v, b = view(log), bodies(log)
    dusk, day = client(path), client(day_path)
    zd, zn = row_mean(dusk, 20), row_mean(day, 20)
    print(f"sun at {b['sun'][1]:.3f}; zenith at dusk {zd:.1f}, by day {zn:.1f}")
    return abs(b["sun"][1] + 4) < 0.05 and zd < zn - 10


def moonlit(p):
    """The moon's lit colour, yellowish grey: not the terrain's neutral grey."""
    return p[0] > 200 and p[2] < p[0] - 4


def check_moon(v, b, image):
    """The moon where the almanac's series put it, its disc lit at its projected pixel."""
    ok = True
    az, el = moon_place(v["at"], v["lat"], v["lon"])
    if abs((b["moon"][0] - az + 180) % 360 - 180) > 0.5 or abs(b["moon"][1] - el) > 0.5:
        print(f"moon at {b['moon']}, the almanac's series say {az:.3f} {el:.3f}")
        ok = False
    moon = project(v, *b["moon"])
    print(f"moon {b['moon']} phase {b['phase']:.0f} expected at {moon}, drawn at {b['moon_at']}")
    if moon is None or abs(moon[0] - b["moon_at"][0]) > 1.5 or abs(moon[1] - b["moon_at"][1]) > 1.5:
        ok = False
    elif not any(moonlit(image.getpixel((round(moon[0]) + dx, round(moon[1]) + dy)))
                 for dx in range(-3, 4) for dy in range(-3, 4)):
        print("no moon disc there")
        ok = False
    return ok


def check_glide_night(log, path, software_path):
    """The night on the Glide surface: as dark as the software picture, and the moon's keyed
    quad where the moon stands."""
    glide, software = client(path), client(software_path)
    dark = [row_mean(im, 24) for im in (glide, software)]
    print(f"the night sky at row 24: {dark[0]:.1f} on Glide, {dark[1]:.1f} in software")
    ok = dark[0] <= 40 and dark[0] <= dark[1] + 8
    return check_moon(view(log), bodies(log), glide) and ok


def check_night(log, path):
    v, b = view(log), bodies(log)
    image = client(path)
    ok = True
    sky = row_mean(image, 24)
    # Dark, with a little moonlight in it.
    if sky > 40:
        print(f"the night sky is not near black: {sky:.1f}")
        ok = False
    hy = horizon_y(v, b["moon"][0])
    moon = project(v, *b["moon"])
    ok = check_moon(v, b, image) and ok
    stars = [tuple(int(n) for n in s.split(",")) for s in last(log, "Sky stars:").split()[2:]]
    # The ground: haze grey, or the green of its textures (dark at night).
    def terrain(p):
        return (60 < lum(p) < 200 and abs(p[0] - p[2]) < 8) or p[1] > p[2] + 6

    # Hills in front of the sky hide what lies behind them: the skyline of each column.
    skyline = [next((y for y in range(16, 170) if terrain(image.getpixel((x, y)))), 170)
               for x in range(640)]
    checked = 0
    for x, y, size in stars:
        if not (2 <= x < 638 and 16 <= y < hy - 8):
            continue
        if y >= min(skyline[max(0, x - 2):x + 3]) - 2:
            continue
        if moon and abs(x - moon[0]) < 12 and abs(y - moon[1]) < 12:
            continue
        p = image.getpixel((x, y))
        checked += 1
        if not (p[0] > 200 and p[1] > 200 and p[2] > 180):
            print(f"star at {x} {y} (size {size}) is {p}")
            ok = False
    print(f"{checked} stars of {len(stars)} checked above the horizon")
    return ok


def main():
    verb, args = sys.argv[1], sys.argv[2:]
    if verb == "flight":
        flight(*args)
    elif verb == "noon":
        print(utc_of(*DATE) + (20 if args[0] == "0" else 12) * 3600)
    elif verb == "place":
        v = view(args[0])
        print(v["lat"], v["lon"])
    elif verb == "when":
        t, az = when(float(args[0]), float(args[1]), float(args[2]))
        print(t, f"{az:.3f}")
    elif verb == "night-time":
        t, az = moonrise(float(args[0]), float(args[1]))
        print(t, f"{az:.3f}")
    elif verb == "day":
        sys.exit(0 if check_day(*args) else 1)
    elif verb == "glide-day":
        sys.exit(0 if check_glide_day(*args) else 1)
    elif verb == "glide-night":
        sys.exit(0 if check_glide_night(*args) else 1)
    elif verb == "dusk":
        sys.exit(0 if check_dusk(*args) else 1)
    elif verb == "night":
        sys.exit(0 if check_night(*args) else 1)


main()
