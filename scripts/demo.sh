#!/usr/bin/env bash
# Builds the program alone and shows the bundled demo pictures, with a new
# random transition for every picture. The program reads its settings beside
# itself, so the demo runs a copy of it in build/demo/ with a settings file of
# its own there, pointing at demo/pictures; build/Lumivel.par, the settings of
# build/lumivel, stays as it is. Any key, click or mouse-button release ends
# the show.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh program

demo=build/demo
mkdir -p "$demo"
# Through a new file: a show still running keeps its own copy.
cp build/lumivel "$demo/lumivel.new"
cp build/liblumivel-qt.so "$demo/liblumivel-qt.so.new"
mv -f "$demo/lumivel.new" "$demo/lumivel"
mv -f "$demo/liblumivel-qt.so.new" "$demo/liblumivel-qt.so"
folder="C:$(pwd | sed 's|/|\\|g')\\demo\\pictures\\"
printf ' 3000 \r\n%s\r\n13\r\n 10000 \r\n' "$folder" >"$demo/Lumivel.par"
exec "$demo/lumivel" /s
