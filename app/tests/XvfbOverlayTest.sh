#!/usr/bin/env bash
# The Glide mode's overlay in the real window, under Xvfb with the SDL back-end and no window
# manager: Alt+Return fills the screen with the whole Glide picture (scaled, never a zoomed
# corner of it); the mouse resting at the top opens the overlay's menu bar and a click drops
# the Views menu down with its check marks, another the Navigation menu with its grey item; a
# right click on a gauge shows its help box; P pauses and "PAUSED" shows with its shadow, and
# Shift+R puts the frame rate on the top status line with its shadow; back in the window,
# Alt+D opens the debug window. Screenshots go to the output folder.
#
# usage: XvfbOverlayTest.sh <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool, xwininfo or ImageMagick's import is missing.
set -u

program_dir=$1
out_dir=$2
mkdir -p "$out_dir"

. "$(dirname "$0")/XvfbSession.sh"
xvfb_session xwininfo

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
mkdir -p "$home/kestro"
printf '[Debug]\r\nKBEnable=1\r\n' >"$home/kestro/kestro.ini"
cd "$program_dir" || exit 1
KESTRO_DEBUG=1 xvfb_start_program kestro
sleep 4

shot() { import -window root "$out_dir/$1.png" || fail "no screenshot $1"; }
# The pointer at a pixel of the Glide picture, which fills the screen.
at() {
  xdotool mousemove $(($1 * screen_w / 640)) $(($2 * screen_h / 480))
}

xdotool key alt+Return
sleep 3
# The renderer may remake the native window: the one by the title now.
full_screen() {
  window=$(xdotool search --name "Velantro 07 Demo" 2>/dev/null | tail -n 1)
  geometry=$(xwininfo -id "$window" 2>/dev/null |
             awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  [ "$geometry" = "${screen_w}x${screen_h}" ]
}
xvfb_wait_for 60 full_screen
xwininfo -root -tree >"$out_dir/windows.txt"
[ "$geometry" = "${screen_w}x${screen_h}" ] || fail "the full-screen window is $geometry, not the screen"
shot glide
at 320 240
sleep 0.5
at 400 0
sleep 2
shot glide-menu-bar
at 312 9
xdotool click 1
sleep 2
shot glide-views-menu
# A second click on the title closes the drop-down, one in the picture the bar. The
# Navigation menu's Flight Log item is grey while no flight plan is active.
at 312 9
xdotool click 1
sleep 1
at 187 9
xdotool click 1
sleep 2
shot glide-navigation-menu
at 187 9
xdotool click 1
sleep 1
at 320 130
xdotool click 1
sleep 1
at 320 300
sleep 2
sleep 1
at 112 250
xdotool click 3
sleep 2
shot glide-help
at 400 300
xdotool click 1
sleep 1
# The P key pauses: "PAUSED" blinks on the status line, so a few shots catch it shown.
xdotool key p
sleep 1
for n in 1 2 3 4 5 6; do
  shot "glide-paused-$n"
  sleep 0.3
done
xdotool key p
sleep 1
# Shift+R: the frame rate on the top status line, at its right end.
xdotool key shift+r
sleep 1.5
shot glide-frame-rate
xdotool key shift+r
sleep 0.5
xdotool key alt+Return
sleep 3
shot windowed
xdotool key alt+d
sleep 2
shot debug-window

/usr/bin/python3 - "$out_dir" "$screen_w" "$screen_h" <<'PY' || fail "the overlay is not as it should be"
import sys
from PIL import Image, ImageChops
out, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def picture(name):
    """The screenshot brought back to the Glide picture's 640 by 480."""
    return Image.open(f"{out}/{name}.png").convert("RGB").resize((640, 480), Image.NEAREST)
def near(p, c, tol=24):
    return all(abs(a - b) <= tol for a, b in zip(p, c))
ok = True
def check(cond, what):
    global ok
    print(("ok: " if cond else "FAILED: ") + what)
    ok = ok and cond
glide, bar, views = picture("glide"), picture("glide-menu-bar"), picture("glide-views-menu")
# The whole picture: sky at the top, the panel's dark grey at the bottom, on both sides.
check(all(glide.getpixel((x, 20))[2] > glide.getpixel((x, 20))[0] + 30 for x in (8, 320, 632)),
      "the sky spans the top of the screen")
check(all(max(glide.getpixel((x, 470))) < 90 for x in (8, 632)), "the panel reaches the bottom corners")
grey = bar.getpixel((600, 4))
check(min(grey) > 150 and max(grey) - min(grey) < 16, f"the menu bar's grey at the top {grey}")
check(glide.getpixel((600, 4)) != grey, "the picture had no bar before")
# The Views drop-down under its title: grey, with a check mark's dark pixels at its left.
check(views.getpixel((360, 60)) == grey and bar.getpixel((360, 60)) != grey, "the Views menu dropped down")
marks = sum(1 for y in range(14, 200) for x in range(288, 300) if max(views.getpixel((x, y))) < 60)
check(marks > 4, f"check marks in the Views menu ({marks} dark pixels)")
# The grey item: grey text with a light emboss one pixel right and down, in one row of the
# drop-down (the frame's and the separators' shadow lines are whole lines, not text).
nav = picture("glide-navigation-menu")
dropped = [(x, y) for y in range(14, 300) for x in range(120, 500)
           if nav.getpixel((x, y)) == grey and bar.getpixel((x, y)) != grey]
check(len(dropped) > 5000, "the Navigation menu dropped down")
if dropped:
    left, right = min(x for x, _ in dropped) + 4, max(x for x, _ in dropped) - 4
    top, bottom = min(y for _, y in dropped) + 4, max(y for _, y in dropped) - 4
    ink = (128, 128, 128)
    text = []
    for y in range(top, bottom):
        row = [(x, y) for x in range(left, right) if near(nav.getpixel((x, y)), ink, 12)]
        if len(row) < (right - left) * 6 // 10:
            text += row
    rows = sorted({y for _, y in text})
    check(len(text) > 20 and rows[-1] - rows[0] < 16,
          f"one grey item ({len(text)} grey text pixels in rows {rows[:1]}..{rows[-1:]})")
    embossed = sum(1 for x, y in text
                   if near(nav.getpixel((x + 1, y + 1)), ink, 12)
                   or min(nav.getpixel((x + 1, y + 1))) > 230)
    # The mnemonic's underline is drawn without one.
    check(embossed * 10 >= len(text) * 8, f"the grey text's emboss ({embossed} of {len(text)})")
    black = sum(1 for y in range(top, bottom) for x in range(left, right)
                if max(nav.getpixel((x, y))) < 40)
    check(black > 200, f"the other items' black text ({black} pixels)")
# A status text: the pixels of its colour in a box, for the day colour and its contrast
# shadow or the night pair, whichever shows more; and how many of them have the text or its
# shadow one pixel right and down (every one, as the shadow is drawn first).
def status_text(im, pairs, box):
    x0, y0, x1, y1 = box
    return max((([(x, y) for y in range(y0, y1) for x in range(x0, x1)
                  if near(im.getpixel((x, y)), colour)], colour, shade) for colour, shade in pairs),
               key=lambda found: len(found[0]))
def shadowed(im, text, colour, shade):
    return sum(1 for x, y in text
               if near(im.getpixel((x + 1, y + 1)), colour) or near(im.getpixel((x + 1, y + 1)), shade))
# The bottom status line: "PAUSED" above the panel, red on a teal shadow by day (cyan on a
# brown one at night).
red_cyan = (((255, 0, 0), (82, 170, 173)), ((0, 255, 255), (173, 85, 82)))
paused = [picture(f"glide-paused-{n}") for n in range(1, 7)]
texts = [status_text(im, red_cyan, (0, 40, 200, 260)) for im in paused]
shown = max(range(6), key=lambda i: len(texts[i][0]))
im, (text, colour, shade) = paused[shown], texts[shown]
check(len(text) > 40, f"PAUSED shows on the status line ({len(text)} pixels of {colour})")
shadow = sum(1 for y in range(40, 262) for x in range(0, 202) if near(im.getpixel((x, y)), shade))
done = shadowed(im, text, colour, shade)
check(shadow > 20 and done == len(text),
      f"its shadow one pixel right and down ({shadow} shadow pixels, {done} of {len(text)})")
check(any(len(t[0]) < len(text) // 4 for t in texts), "it blinks")
# The top status line: the frame rate in black on a light shadow by day (white on a dark one
# at night) over the sky.
black_white = (((0, 0, 0), (173, 170, 173)), ((255, 255, 255), (82, 85, 82)))
readout = picture("glide-frame-rate")
line, colour, shade = status_text(readout, black_white, (540, 0, 639, 16))
done = shadowed(readout, line, colour, shade)
check(len(line) > 40 and done == len(line),
      f"the top status line with its shadow ({len(line)} text pixels, {done} shadowed)")
help_shot = picture("glide-help")
hdiff = ImageChops.difference(help_shot, glide).convert("L").crop((0, 180, 640, 480))
check(sum(1 for v in hdiff.getdata() if v > 80) > 200, "a help box over the panel")
# The debug window: a dialog over the main window, its caption and its dark lines' background.
before = Image.open(f"{out}/windowed.png").convert("RGB")
after = Image.open(f"{out}/debug-window.png").convert("RGB")
changed = sum(1 for v in ImageChops.difference(before, after).convert("L").getdata() if v > 40)
check(changed > 20000, f"Alt+D opened the debug window ({changed} pixels changed)")
sys.exit(0 if ok else 1)
PY
echo "passed: the Glide overlay in the real window; screenshots in $out_dir"
exit 0
