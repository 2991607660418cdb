#!/usr/bin/env bash
# Context help in the whole program on the headless back-end: F1 on a dialog's OK button
# shows the translated text of the shared OK key in its pop-up (the saved frame shows it
# over the dialog), a help-menu topic opens the help viewer on that topic, and the program
# still ends cleanly when it is told to while a pop-up is up.
#
# usage: HeadlessHelpTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"

run_headless
expect_in_order "Context help: 752F0001" "Help viewer: topic 10" "Context help: 752F0001" \
  "World::Shutdown()"
popup=$(find "$out_dir/home" -name popup.bmp | head -n 1)
[ -n "$popup" ] || fail "the frame with the pop-up was not saved"
echo "context help: the pop-up, the viewer and a quit with the pop-up up"
