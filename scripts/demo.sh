#!/usr/bin/env bash
# Builds Lumivel and shows the bundled demo pictures: a settings file beside
# the program points at demo/pictures, with a new random transition for every
# picture. Any key, click or mouse-button release ends the show.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
folder="C:$(pwd | sed 's|/|\\|g')\\demo\\pictures\\"
printf ' 3000 \r\n%s\r\n13\r\n 10000 \r\n' "$folder" > build/Lumivel.par
exec build/lumivel /s
