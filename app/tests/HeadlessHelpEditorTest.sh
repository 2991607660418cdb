#!/usr/bin/env bash
# The help editor in the whole program on the headless back-end: with [Help] sourceDir and
# IncludeDir naming a copy of the help source the generator put in the program folder, F1
# then space in a dialog opens the editor, a text chosen there is saved as a new assignment
# just before the ENDOFLIST line, and the next pop-up of that control shows it.
#
# usage: HeadlessHelpEditorTest.sh <program folder> <script> <output folder>
set -u

program_dir=$1
script=$2
out_dir=$3
rm -rf "$out_dir"
mkdir -p "$out_dir/home/kestro"
. "$(dirname "$0")/HeadlessRun.sh"

[ -f "$program_dir/helpsource/ui/help/helpArray.cpp" ] ||
  fail "the program folder has no help source"
cp -r "$program_dir/helpsource" "$out_dir/src"
source_file="$out_dir/src/ui/help/helpArray.cpp"
before=$(grep -c 'HELPITEM(' "$source_file")
printf '[Help]\r\nsourceDir=%s\r\nIncludeDir=%s\r\n' "$out_dir/src/ui/help" "$out_dir/src" \
  >"$out_dir/home/kestro/kestro.ini"

run_headless
# The last text the editor lists is the last define of the help header.
last=$(grep '^#define HTXT_' "$out_dir/src/ui/help/helpArray.h" | tail -n 1)
name=$(echo "$last" | awk '{print $2}')
key=$(printf '%08X' "$(echo "$last" | awk '{print $3}')")
expect_in_order "Context help: 4E360600" "Context help: $key" "World::Shutdown()"
[ "$(grep -c 'HELPITEM(' "$source_file")" -eq $((before + 1)) ] ||
  fail "the source does not hold exactly one assignment more"
added=$(grep -n "HELPITEM( HELP_AIR_TRAFFIC, .*$name" "$source_file" | tail -n 1)
[ -n "$added" ] || fail "no assignment of $name for the air traffic dialog"
end_line=$(grep -n '^#define ENDOFLIST' "$source_file" | cut -d: -f1)
[ "${added%%:*}" -eq $((end_line - 1)) ] || fail "the new assignment is not just before ENDOFLIST"
cmp -s "$program_dir/helpsource/ui/help/helpArray.cpp" "$source_file" &&
  fail "the source was not rewritten"
echo "help editor: an assignment added and saved before ENDOFLIST"
