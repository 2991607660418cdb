#!/usr/bin/env bash
# Every tool answers --help with its usage on the standard output and exit code 0, without
# doing anything else (nothing read from the standard input, nothing written).
#
# usage: HelpTest.sh <tool>...
set -u
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for tool in "$@"; do
  name=$(basename "$tool")
  out=$(cd "$scratch" && timeout 10 "$tool" --help </dev/null 2>"$scratch/stderr")
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: $name --help ended with $status"
    failed=1
  elif ! grep -q "^usage: $name" <<<"$out"; then
    echo "FAILED: $name --help printed no usage line: $out"
    failed=1
  fi
  if [ -n "$(ls -A "$scratch" | grep -v '^stderr$')" ]; then
    echo "FAILED: $name --help left files: $(ls -A "$scratch")"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "passed: $# tools answer --help"
exit "$failed"
