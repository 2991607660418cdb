# The real program on the headless back-end, for the end-to-end tests that source this:
# fail, run_headless (the program on a script with its user folder and log in the output
# folder) and expect_in_order (lines of the log in that order). The sourcing script sets
# program_dir, script and out_dir first.

fail() {
  echo "FAILED: $*"
  [ -f "$out_dir/stderr.txt" ] && tail -40 "$out_dir/stderr.txt"
  exit 1
}

# Runs the program from the output folder and fails unless it ends with 0 within run_seconds
# (60 unless the sourcing script sets more for a long flight, times KESTRO_TIME_SCALE under the
# sanitizers); kestro_args are its command line.
run_headless() {
  cd "$out_dir" || exit 1
  KESTRO_PLATFORM=headless KESTRO_DEBUG=1 KESTRO_SCRIPT="$script" XDG_DATA_HOME="$out_dir/home" \
    timeout -s KILL "$((${run_seconds:-60} * ${KESTRO_TIME_SCALE:-1}))" "$program_dir/kestro" ${kestro_args-} >"$out_dir/stdout.txt" \
    2>"$out_dir/stderr.txt"
  local code=$?
  [ "$code" -eq 0 ] || fail "kestro ended with $code"
  log="$out_dir/stderr.txt"
}

expect_in_order() {
  local line=0 found
  for text in "$@"; do
    found=$(grep -nF -- "$text" "$log" | awk -F: -v after="$line" '$1 > after {print $1; exit}')
    [ -n "$found" ] || fail "\"$text\" is not in the log after line $line"
    line=$found
  done
}
