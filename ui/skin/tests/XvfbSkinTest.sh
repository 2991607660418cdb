#!/usr/bin/env bash
# The skin in a real window: under Xvfb with the SDL back-end, the skin tests' program side
# (XvfbSkinChild.cpp) shows a main window in the platform's look and a dialog over it in
# the default skin; a screenshot shows both, the dialog's caption shows the skin's colours,
# and a drag on the caption moves the dialog; a dialog opened from the program's template
# then shows its controls over its background picture, and a dialog with tabs and a tree
# view shows the skin's tab frames, the tree's boxes and texts that read on the skin's page.
# Screenshots go to the output folder.
#
# usage: XvfbSkinTest.sh <skin test binary> <program folder> <output folder>
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

tests=$1
program_dir=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir"

. "$(dirname "$0")/../../../app/tests/XvfbSession.sh"
xvfb_session convert

export XDG_DATA_HOME=$home
export SDL_AUDIODRIVER=dummy
export SDL_RENDER_DRIVER=software
export KESTRO_PLATFORM=sdl
export KESTRO_SKIN_XVFB_OUT=$out_dir
cd "$program_dir" || exit 1

"$tests" --gtest_filter='XvfbSkin.*' >"$out_dir/child-stdout.txt" 2>"$out_dir/child-stderr.txt" &
kestro_pid=$!

# The windows are up once the program side writes "ready"; it must not end before.
child_ready() {
  [ -f "$out_dir/ready" ] && return 0
  kill -0 "$kestro_pid" 2>/dev/null || { cat "$out_dir/child-stdout.txt"; fail "the program ended early"; }
  return 1
}
xvfb_wait_for 60 child_ready || fail "the program did not show its windows"
read -r grab_x grab_y colour dialog_x dialog_y <"$out_dir/ready"

window=$(timeout 60 xdotool search --sync --name "Kestro Skin Test" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window titled \"Kestro Skin Test\" appeared"
sleep 1

pixel() {  # pixel <png> <x> <y>: the colour there as rrggbb
  convert "$1" -format '%[hex:p{'"$2"','"$3"'}]' info: 2>/dev/null | tr 'A-F' 'a-f' | cut -c1-6
}

import -window root "$out_dir/1-skinned-dialog-display.png" || fail "screenshot of the display"
import -window "$window" "$out_dir/1-skinned-dialog.png" || fail "screenshot of the window"
seen=$(pixel "$out_dir/1-skinned-dialog.png" "$grab_x" "$grab_y")
[ "$seen" = "$colour" ] || fail "the dialog's caption shows $seen at $grab_x,$grab_y, not the skin's $colour"

# Drag the caption 60 to the right and 40 down.
to_x=$((grab_x + 60))
to_y=$((grab_y + 40))
xdotool mousemove --window "$window" "$grab_x" "$grab_y" sleep 0.3 mousedown 1 sleep 0.3 \
  mousemove --window "$window" $((grab_x + 20)) $((grab_y + 10)) sleep 0.3 \
  mousemove --window "$window" "$to_x" "$to_y" sleep 0.3 mouseup 1
xvfb_wait_for 60 test -f "$out_dir/moved" || fail "the dialog did not move with its caption"
read -r moved_x moved_y <"$out_dir/moved"
[ "$moved_x" -eq $((dialog_x + 60)) ] && [ "$moved_y" -eq $((dialog_y + 40)) ] ||
  fail "the dialog went to $moved_x,$moved_y, not $((dialog_x + 60)),$((dialog_y + 40))"
sleep 0.5
import -window root "$out_dir/2-dialog-moved-display.png" || true
import -window "$window" "$out_dir/2-dialog-moved.png" || fail "screenshot after the drag"
seen=$(pixel "$out_dir/2-dialog-moved.png" "$to_x" "$to_y")
[ "$seen" = "$colour" ] || fail "after the drag the caption shows $seen at $to_x,$to_y, not $colour"

touch "$out_dir/done"

# A dialog of the program's own in the skin: its OK button shows over the background picture.
xvfb_wait_for 60 test -f "$out_dir/ready-controls" || { cat "$out_dir/child-stdout.txt"; fail "the template dialog did not open"; }
read -r ok_x ok_y ok_colour picture_colour <"$out_dir/ready-controls"
sleep 0.5
import -window "$window" "$out_dir/3-template-dialog.png" || fail "screenshot of the template dialog"
seen=$(pixel "$out_dir/3-template-dialog.png" "$ok_x" "$ok_y")
[ "$seen" != "$picture_colour" ] || fail "the OK button at $ok_x,$ok_y is hidden under the picture"
[ "$seen" = "$ok_colour" ] || fail "the OK button shows $seen at $ok_x,$ok_y, not its $ok_colour"
touch "$out_dir/done-controls"

# Tabs and a tree view in the skin: the selected tab shows the tab element's frame.
xvfb_wait_for 60 test -f "$out_dir/ready-views" || { cat "$out_dir/child-stdout.txt"; fail "the tabs dialog did not open"; }
read -r tab_x tab_y tab_colour row_x row_y box_x box_y box_colour \
  tabs_x tabs_y tabs_w tabs_h text_x text_y text_w text_h <"$out_dir/ready-views"
sleep 0.5
import -window "$window" "$out_dir/4-tabs-and-tree.png" || fail "screenshot of the tabs dialog"
seen=$(pixel "$out_dir/4-tabs-and-tree.png" "$tab_x" "$tab_y")
[ "$seen" = "$tab_colour" ] || fail "the selected tab shows $seen at $tab_x,$tab_y, not the skin's $tab_colour"
# The tree's first row has text in it: its pixels are not all one colour.
colours=$(convert "$out_dir/4-tabs-and-tree.png" -crop "60x12+$row_x+$row_y" -unique-colors -format '%w' info: 2>/dev/null)
[ "${colours:-0}" -gt 1 ] || fail "the tree's first row at $row_x,$row_y shows no text"
# Its expanded box, from the program's own module, shows before the text.
seen=$(pixel "$out_dir/4-tabs-and-tree.png" "$box_x" "$box_y")
[ "$seen" = "$box_colour" ] || fail "the tree's first box shows $seen at $box_x,$box_y, not $box_colour"
# The selected tab's text and the tree's first text read on what lies behind them: the
# strongest ink stands well apart from the commonest colour of the area (its background).
contrast() {  # contrast <png> <x> <y> <w> <h>: the luminance contrast ratio, ink to background
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
png, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
area = Image.open(png).convert("RGB").crop((x, y, x + w, y + h))
def lum(c):
    lin = [v / 255 / 12.92 if v <= 10 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
counts = area.getcolors(w * h)
back = lum(max(counts)[1])
ink = max((lum(c) for _, c in counts), key=lambda l: abs(l - back))
print("%.2f" % ((max(ink, back) + 0.05) / (min(ink, back) + 0.05)))
PY
}
for area in "tab:$tabs_x $tabs_y $tabs_w $tabs_h" "tree:$text_x $text_y $text_w $text_h"; do
  # shellcheck disable=SC2086
  ratio=$(contrast "$out_dir/4-tabs-and-tree.png" ${area#*:})
  awk -v r="${ratio:-0}" 'BEGIN { exit !(r >= 3) }' ||
    fail "the ${area%%:*} text at ${area#*:} shows a contrast of ${ratio:-none} with its background"
done
touch "$out_dir/done-views"
xvfb_wait_for 60 xvfb_program_ended
wait "$kestro_pid"
status=$?
kestro_pid=""
if [ "$status" -ne 0 ]; then
  cat "$out_dir/child-stdout.txt"
  fail "the program side ended with $status"
fi
echo "passed: skinned dialog over the main window, caption drag, template dialog controls, tabs and a tree view; screenshots in $out_dir"
exit 0
