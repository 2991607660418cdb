#!/usr/bin/env bash
# A session that ends during the start-up dialogs still ends cleanly: exit code 0 and the
# world shut down once, with its settings saved.
#
# usage: HeadlessEndInDialogsTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home"
. "$(dirname "$0")/HeadlessRun.sh"
run_headless
[ "$(grep -c '^World::Shutdown()' "$log")" -eq 1 ] || fail "the world was not shut down once"
[ -s "$out_dir/home/kestro/kestro.ini" ] || fail "the settings were not saved"
echo "passed: the session ended in the start-up dialogs and the program closed cleanly"
