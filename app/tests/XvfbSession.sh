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
  xvfb_wait_for 60 test -s "$display_file" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
  xvfb_wait_for 60 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
}

# xvfb_wait_for <seconds> <command...>: runs the command every $xvfb_poll seconds (default
# 0.1) until it succeeds, for at most <seconds> of wall time; fails when it never did. The
# waits are long because a machine busy with other tests can hold a step up for many seconds;
# a step that is ready returns at once.
xvfb_wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "${xvfb_poll:-0.1}"
  done
}

# Succeeds once the program started as $kestro_pid has ended.
xvfb_program_ended() {
  ! kill -0 "$kestro_pid" 2>/dev/null
}

# xvfb_pilot <name>: makes <name> the current pilot in the user folder $home, by its file and
# by KESTRO_PILOT.
xvfb_pilot() {
  mkdir -p "$home/kestro/PILOT"
  printf '%s\0' "$1" >"$home/kestro/PILOT/CURRENT"
  export KESTRO_PILOT=$1
}

# xvfb_start_program <name> [argument...]: starts ./kestro from the current folder on the SDL
# back-end, with SDL's silent audio, the user folder $xvfb_user_folder (default $home) and its
# output in $out_dir/<name>-stdout.txt and -stderr.txt, and waits for its window to show.
# Sets $kestro_pid, $window and the window's $X, $Y, $WIDTH and $HEIGHT.
xvfb_start_program() {
  local name=$1
  shift
  export XDG_DATA_HOME=${xvfb_user_folder:-$home}
  export SDL_AUDIODRIVER=dummy
  unset KESTRO_PLATFORM KESTRO_DESKTOP
  mkdir -p "$XDG_DATA_HOME"
  ./kestro "$@" >"$out_dir/$name-stdout.txt" 2>"$out_dir/$name-stderr.txt" &
  kestro_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "Velantro 07 Demo" 2>/dev/null |
           head -n 1)
  [ -n "$window" ] || fail "$name: no window titled \"Velantro 07 Demo\" appeared"
  xvfb_window_geometry
}

# Reads $window's place and size into $X, $Y, $WIDTH and $HEIGHT.
xvfb_window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# xvfb_window_shot <name>: starts the program as xvfb_start_program does, in the user folder
# XDG_DATA_HOME names (default $home), saves its window three seconds later as
# $out_dir/<name>.png and stops it.
xvfb_window_shot() {
  local name=$1
  xvfb_user_folder=${XDG_DATA_HOME:-$home} xvfb_start_program "$name"
  sleep 3
  import -window "$window" "$out_dir/$name.png" || fail "$name: no screenshot"
  kill "$kestro_pid" 2>/dev/null
  wait "$kestro_pid" 2>/dev/null
  kestro_pid=""
}
