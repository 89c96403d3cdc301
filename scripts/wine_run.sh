#!/usr/bin/env bash
# ctest's way into Wine for the Windows build's tests:
#   scripts/wine_run.sh WINE64 PROGRAM.exe [ARGUMENTS...]
# Now and then wine64 ends at once, before the program has written a byte (a
# few times in thousands of starts, under load). Such a start is tried once
# more, and said so on standard error; a program that ran, and wrote, is never
# run twice, whatever its exit code.
set -u
wine=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  [[ $status -eq 0 || -s $out || -s $err ]] && break
  echo "wine_run.sh: $wine ended with $status before $1 wrote anything (attempt $attempt)" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
