#!/usr/bin/env bash
# The real program on the headless back-end, with the radio stack read back from its saved
# frames as the pilot reads it: with the start-up flight's battery and avionics on, NAV1's standby
# is tuned to 112.00 and flipped active (Shift+1, Shift+= twice, Shift+S), COM1's to 126.00
# (Ctrl+1, Ctrl+= twice, Ctrl+S), the transponder's code stepped to 1301 (Ctrl+3, Ctrl+=,
# Ctrl+]), the clock put into its timer mode and started (Shift+T, Shift+E). The first frame
# shows the frequencies and the code, a later one the timer further on; with the avionics off
# again (X) every window is blank, the clock's eight cells too.
#
# usage: HeadlessRadioStackTest.sh <program folder> <tool folder> <output folder>
set -u

program_dir=$1
tool_dir=$2
out_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$here/HeadlessRun.sh"

script="$out_dir/radios.script"
frames() { for _ in $(seq "$1"); do printf 'advance 165\nframes 1\n'; done; }
with() {
  local modifier=$1
  shift
  echo "down $modifier"
  for k in "$@"; do echo "key $k"; done
  echo "up $modifier"
}
{
  echo "frames 5"
  echo "advance 500"
  echo "frames 5"
  with 0x10 0x31 0xBB 0xBB 0x53
  with 0x11 0x31 0xBB 0xBB 0x53
  with 0x11 0x33 0xBB 0xDD
  with 0x10 0x54 0x45
  frames 12
  echo "save powered.bmp"
  frames 30
  echo "save later.bmp"
  echo "key 0x58"
  frames 3
  echo "save off.bmp"
  echo "end"
} >"$script"

run_seconds=120
run_headless
for shot in powered later off; do
  [ -s "$out_dir/home/kestro/$shot.bmp" ] || fail "$shot.bmp was not saved"
done

/usr/bin/python3 - "$here" "$tool_dir" "$program_dir" "$out_dir/font" \
  "$out_dir/home/kestro" <<'PY' || fail "the radio stack does not show what was set"
import sys
sys.path.insert(0, sys.argv[1])
from PIL import Image
import RadioWindows as rw

glyphs = rw.load_glyphs(sys.argv[2], sys.argv[3], sys.argv[4])
shots = {n: Image.open("%s/%s.bmp" % (sys.argv[5], n)).convert("RGB")
         for n in ("powered", "later", "off")}
# The layout's base line: the panel's top edge (171 at rest) less 157.
base = 14
windows = {
    "nav1": (573, 251, 5), "nav1 standby": (606, 251, 5),
    "com1": (503, 251, 5), "com1 standby": (536, 251, 5),
    "code": (610, 327, 4), "clock": (590, 424, 8),
}
def read(shot, name):
    x, dy, cells = windows[name]
    return rw.read(shots[shot], glyphs, x, base + dy, cells)

expected = {"nav1": "11200", "nav1 standby": "11190", "com1": "12600",
            "com1 standby": "12400", "code": "1301"}
errors = []
for name, text in expected.items():
    if read("powered", name) != text:
        errors.append("%s reads %r, not %r" % (name, read("powered", name), text))
first, later = read("powered", "clock"), read("later", "clock")
if not (first.startswith("00:00:") and later.startswith("00:00:") and later > first):
    errors.append("the timer reads %r and then %r" % (first, later))
for name in windows:
    if read("off", name).strip():
        errors.append("%s still reads %r with the avionics off" % (name, read("off", name)))
if errors:
    sys.exit("; ".join(errors))
print("radios: nav1 %s com1 %s code %s timer %s then %s" % (
    read("powered", "nav1"), read("powered", "com1"), read("powered", "code"), first, later))
PY
