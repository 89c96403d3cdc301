#!/usr/bin/env bash
# Makes docs/transitions.jpg, the README's picture of what each transition
# type looks like: for each type, a show of two made-up pictures runs on the
# headless backend (the program's own code, a 320 x 240 screen, the virtual
# clock), and the sheet holds the screen at the middle of the exit and of the
# entry. Builds transition_sheet in build/ (scripts/setup.sh program first, for
# the packages) and runs it; commit the picture it writes.
#
#   scripts/transition_sheet.sh [picture.jpg]     default docs/transitions.jpg
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs/transitions.jpg}
scripts/setup.sh program
cmake --build build --target transition_sheet
mkdir -p "$(dirname "$out")"
build/tools/transition_sheet "$out"
