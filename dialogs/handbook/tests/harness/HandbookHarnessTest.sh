#!/usr/bin/env bash
# The pilot's handbook end to end in the real program on the headless back-end: opened in
# the cockpit, the cover clicked away, the checklist scrolled, the contents page's first
# lesson opened and left by the back button, the book dragged; each page saved.
#
# usage: HandbookHarnessTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro"
. "$(dirname "$0")/../../../../app/tests/HeadlessRun.sh"

run_headless
expect_in_order "PilotHandbook: shown" "PilotHandbook: tab 0" "PilotHandbook: top line 1" \
  "PilotHandbook: tab 2" "PilotHandbook: lesson lesson01.lnk" "PilotHandbook: tab 2" \
  "PilotHandbook: moved to 97,144"
for page in cover checklist contents lesson moved; do
  [ -s "$out_dir/home/kestro/handbook_$page.bmp" ] || fail "the $page page was not saved"
done
echo "passed: the handbook opened, paged, scrolled, followed a lesson link and back, and moved"
