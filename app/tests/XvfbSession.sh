# Sourced by the Xvfb tests: the tools they need, an X display of their own and the clean-up.
# After `xvfb_session <tool>...`: DISPLAY is set, $home is an empty folder that goes at the
# end, and whatever runs as $kestro_pid or $wm_pid is stopped at the end too. A missing tool
# (or ImageMagick's import) skips the test with exit code 77.

home=""
xvfb_pid=""
wm_pid=""
kestro_pid=""

fail() {
  echo "FAILED: $*"
  exit 1
}

xvfb_cleanup() {
  [ -n "$kestro_pid" ] && kill "$kestro_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$home" ] && rm -rf "$home"
}

xvfb_session() {
  for tool in Xvfb xdotool "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is not installed: skipping the window test"
      exit 77
    fi
  done
  if [ ! -x /usr/bin/import ]; then
    echo "ImageMagick's import is not installed: skipping the window test"
    exit 77
  fi
  home=$(mktemp -d)
  trap xvfb_cleanup EXIT
  # Xvfb picks a free display number itself and writes it to the descriptor given.
  local display_file="$home/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
  for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
  done
}

# xvfb_window_shot <name>: runs ./kestro from the current folder (its output in
# $out_dir/<name>-stdout.txt and -stderr.txt), waits for its window, saves the window three
# seconds later as $out_dir/<name>.png and stops the program.
xvfb_window_shot() {
  local name=$1 window
  ./kestro >"$out_dir/$name-stdout.txt" 2>"$out_dir/$name-stderr.txt" &
  kestro_pid=$!
  window=$(timeout 30 xdotool search --sync --name "Velantro 07 Demo" 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "$name: no window appeared"
  sleep 3
  import -window "$window" "$out_dir/$name.png" || fail "$name: no screenshot"
  kill "$kestro_pid" 2>/dev/null
  wait "$kestro_pid" 2>/dev/null
  kestro_pid=""
}
