#!/usr/bin/python3
"""Runs the display check program on the SDL host inside Xvfb and checks screenshots of the
X display: the eight bar colours must show in the window, then fill the screen scaled and
letterboxed in the exclusive full-screen mode, then show in the window again. The X screen
is the size of the program's desktop, so that the host window covers it with or without a
window manager. Exits 77 (skipped) when Xvfb, a screenshot tool or PIL is missing."""

import os
import shutil
import subprocess
import sys
import time

SKIP = 77
BARS = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (200, 200, 30),
        (30, 200, 200), (200, 30, 200), (120, 60, 20), (20, 90, 160)]
# Wider than 4:3: the full-screen frame is scaled by 1.25 to 800 x 600 with 100 black
# columns on either side.
SCREEN = (1000, 600)
DESKTOP_TEAL = (0, 128, 128)


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.time() + 20
    while time.time() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
        if number.endswith(b"\n"):
            break
    os.close(read_end)
    if not number.strip():
        server.kill()
        skip("Xvfb did not start")
    return server, ":" + number.decode().strip()


def screenshot(display, path):
    env = dict(os.environ, DISPLAY=display)
    if shutil.which("import"):
        done = subprocess.run(["import", "-window", "root", path], env=env, capture_output=True, timeout=30)
        if done.returncode == 0 and os.path.exists(path):
            return path
    xwd = path + ".xwd"
    with open(xwd, "wb") as out:
        subprocess.run(["xwd", "-root", "-silent"], env=env, stdout=out, check=True, timeout=30)
    subprocess.run(["/usr/bin/convert", "xwd:" + xwd, path], check=True, timeout=30)
    return path


def colour_counts(path):
    from PIL import Image
    image = Image.open(path).convert("RGB")
    counts = {}
    for count, colour in image.getcolors(maxcolors=1 << 24):
        counts[colour] = count
    return image, counts


def expect(condition, message, failures):
    if not condition:
        failures.append(message)


def main():
    if len(sys.argv) < 3:
        print("usage: check_display.py <display check program> <work folder>")
        return 2
    program, work = sys.argv[1], sys.argv[2]
    if not shutil.which("Xvfb"):
        skip("no Xvfb")
    if not shutil.which("import") and not shutil.which("xwd"):
        skip("no screenshot tool")
    try:
        import PIL  # noqa: F401
    except ImportError:
        skip("no PIL")
    os.makedirs(work, exist_ok=True)

    server, display = start_xvfb()
    failures = []
    child = None
    try:
        env = dict(os.environ, DISPLAY=display, KESTRO_PLATFORM="sdl", SDL_VIDEODRIVER="x11",
                   KESTRO_DESKTOP="%dx%d" % SCREEN, XDG_DATA_HOME=os.path.join(work, "home"))
        # X11 and SDL keep allocations for the life of the process; the program's own are
        # checked by the unit tests.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        child = subprocess.Popen([program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        shots = {}
        for stage in ("WINDOWED", "FULLSCREEN", "RESTORED"):
            line = child.stdout.readline().strip()
            if line != stage:
                failures.append("expected stage %s, the program said %r" % (stage, line))
                break
            time.sleep(0.5)
            shots[stage] = colour_counts(screenshot(display, os.path.join(work, stage.lower() + ".png")))
            child.stdin.write("next\n")
            child.stdin.flush()
        child.stdin.close()
        code = child.wait(timeout=30)
        expect(code == 0, "the program ended with %d" % code, failures)

        bar_pixels = 80 * 480
        for stage in ("WINDOWED", "RESTORED"):
            if stage not in shots:
                continue
            image, counts = shots[stage]
            for colour in BARS:
                n = counts.get(colour, 0)
                expect(n == bar_pixels, "%s: %s on %d pixels, not %d" % (stage, colour, n, bar_pixels), failures)
            expect(counts.get(DESKTOP_TEAL, 0) > 0, "%s: the desktop is not shown" % stage, failures)
        if "FULLSCREEN" in shots:
            image, counts = shots["FULLSCREEN"]
            scaled = 100 * 600
            for colour in BARS:
                n = counts.get(colour, 0)
                expect(n == scaled, "full screen: %s on %d pixels, not %d" % (colour, n, scaled), failures)
            for i, colour in enumerate(BARS):
                at = (100 + i * 100 + 50, 300)
                expect(image.getpixel(at) == colour, "full screen: %s at %s, not %s" % (image.getpixel(at), at, colour),
                       failures)
            for at in ((2, 2), (99, 599), (900, 0), (999, 599)):
                expect(image.getpixel(at) == (0, 0, 0), "full screen: the letterbox at %s is %s" % (at, image.getpixel(at)),
                       failures)
            expect(counts.get(DESKTOP_TEAL, 0) == 0, "full screen: the desktop shows through", failures)
    finally:
        if child and child.poll() is None:
            child.kill()
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("display check passed: %s" % ", ".join(sorted(shots)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
