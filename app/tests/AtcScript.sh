# Script steps the end-to-end ATC runs share, for the test scripts that source this after
# HeadlessRun.sh: frames (N frames of three 55 ms ticks each, N * 165 ms of simulation), ctrl
# (keys with Ctrl held), tune_atis (the start-up frames, then COM1's standby from 124.00 to
# the ATIS on 128.50, flipped active) and issued_commands (the ATC commands of the log).

frames() { for _ in $(seq "$1"); do printf 'advance 165\nframes 1\n'; done; }

ctrl() {
  echo "down 0x11"
  for k in "$@"; do echo "key $k"; done
  echo "up 0x11"
}

tune_atis() {
  echo "frames 5"
  echo "advance 500"
  echo "frames 5"
  frames 24
  ctrl 0x31 0xBB 0xBB 0xBB 0xBB $(for _ in $(seq 20); do echo 0xDD; done) 0x53
}

issued_commands() {
  sed -n 's/^ATC: facility [0-9]* issues command \([0-9]*\), step .*/\1/p' "$log" | tr '\n' ' '
}
