#!/usr/bin/env bash
# The first pixel of a picture on a 1920 x 1080 Xvfb, from the exec: the show
# (/s, blinds) against feh -F --zoom 100 in the same runs, interleaved, for a
# 64 x 64 BMP, a 1920 x 1080 JPEG and a 6000 x 4000 JPEG; with --before, an
# earlier build of the program in the same runs (and when each one's window,
# its background, comes on screen); and as the floor for the
# large photo, djpeg -crop of its centred 1920 x 1080 (decoding only). Figures
# are medians, in milliseconds.
#
#   bench/system/first_pixel.sh [--build DIR] [--runs N] [--before PROGRAM]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${LUMIVEL_BUILD_DIR:-$root/build-sys}
runs=9
before=""
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --before) before=$(realpath "$2"); shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--runs N] [--before PROGRAM]" >&2; exit 2 ;;
  esac
done
for tool in feh Xvfb djpeg; do
  command -v "$tool" >/dev/null || { echo "$0: needs $tool (scripts/setup.sh)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target lumivel system_pictures screen_probe >&2
bin=$build/bench/system
pictures=$("$bin/system_pictures")

work=$(mktemp -d /tmp/lumivel-first-pixel.XXXXXX)
source "$here/xvfb.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1920x1080

mkdir -p "$work/prog/runtime"
chmod 700 "$work/prog/runtime"
cp "$build/lumivel" "$build/liblumivel-qt.so" "$work/prog/"
[ -z "$before" ] || cp "$before" "$work/prog/lumivel-before"
settings() {  # folder
  local folder
  folder="C:$(echo "$1/" | tr / '\\')"
  printf ' %d \r\n%s\r\n%d\r\n %d \r\n' 10000 "$folder" 7 10000 >"$work/prog/Lumivel.par"
}
probe() { "$bin/screen_probe" "$@" 2>/dev/null || true; }
show() {  # program
  probe --env "XDG_RUNTIME_DIR=$work/prog/runtime" --env "HOME=$work/prog" --env LANG=C.UTF-8 \
    -- "$1" /s
}
source "$here/samples.sh"
ms_now() { echo $(($(date +%s%N) / 1000)); }

sets="one64 one1920 one6000"
big=$pictures/one6000/a.jpg
echo "first pixel: $runs runs" >&2
for ((i = 1; i <= runs; i++)); do
  for set in $sets; do
    picture=$(ls "$pictures/$set"/*)
    settings "$pictures/$set"
    result=$(show "$work/prog/lumivel")
    add "$set.after" "$(field picture_ms <<<"$result")"
    add "$set.after_window" "$(field window_ms <<<"$result")"
    if [ -n "$before" ]; then
      result=$(show "$work/prog/lumivel-before")
      add "$set.before" "$(field picture_ms <<<"$result")"
      add "$set.before_window" "$(field window_ms <<<"$result")"
    fi
    add "$set.feh" "$(probe --env "HOME=$work" -- "$(command -v feh)" -F --zoom 100 "$picture" |
      field picture_ms)"
  done
  t0=$(ms_now)
  djpeg -crop 1920x1080+2040+1460 -outfile /dev/null "$big"
  add djpeg "$(awk -v a="$t0" -v b="$(ms_now)" 'BEGIN { printf "%.1f", (b - a) / 1000 }')"
done

echo
echo "First pixel from the exec: $(nproc) CPUs, Xvfb 1920x1080x24, medians of $runs runs (ms)."
echo
printf '| %-22s | %8s | %8s | %8s | %12s | %12s |\n' picture after before feh "after/feh" "before/feh"
printf '| %-22s | %8s | %8s | %8s | %12s | %12s |\n' --- ---: ---: ---: ---: ---:
for set in $sets; do
  case $set in
    one64) name="64x64 BMP" ;;
    one1920) name="1920x1080 JPEG" ;;
    one6000) name="6000x4000 JPEG" ;;
  esac
  printf '| %-22s | %8s | %8s | %8s | %12s | %12s |\n' "$name" "$(med "$set.after")" \
    "$(med "$set.before")" "$(med "$set.feh")" "$(ratio "$(med "$set.after")" "$(med "$set.feh")")" \
    "$(ratio "$(med "$set.before")" "$(med "$set.feh")")"
done
echo
echo "The show's window on screen (its background, before the first cycle draws), medians (ms):"
for set in $sets; do
  echo "  $set: after $(med "$set.after_window"), before $(med "$set.before_window")"
done
echo
echo "djpeg -crop 1920x1080 of the 6000x4000 JPEG (decoding only, the floor): $(med djpeg) ms"
for set in $sets; do
  echo "samples $set: after${samples[$set.after]:-} | before${samples[$set.before]:-} | feh${samples[$set.feh]:-}"
done
