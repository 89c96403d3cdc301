#!/usr/bin/env bash
# Every transition type's duration in the real program against its nominal
# time, at 1920 x 1080 (or --screen) under an Xvfb of its own: screen_probe starts lumivel
# (two 1920 x 1080 JPEGs, display_interval_ms 1000, animation delay 10000)
# and dates, for each change of picture after the first picture, its first
# and its last change on screen; pace_nominal runs the same show on the
# virtual clock for the nominal time (counted from the loops) and for the
# part of it the screen cannot show (waits before the first or after the
# last visible change), which is added to the span seen. One line per type,
# medians of the changes.
#
#   bench/system/pace_run.sh [--build DIR] [--runs N] [--types 1,2,...] [--delay N] [--screen WxH]
#                            [--quick]
#
# DIR defaults to $LUMIVEL_BUILD_DIR, else build-sys/ (configured as Release
# when it does not exist yet). --runs: changes of picture per type (5;
# --quick: 3). --delay: the animation delay, 0 to 21749 (10000).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${LUMIVEL_BUILD_DIR:-$root/build-sys}
runs=5
types=  # every type, as pace_nominal --list-types names them
delay=10000
screen=1920x1080
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --types) types=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --quick) runs=3; shift ;;
    *) echo "usage: $0 [--build DIR] [--runs N] [--types 1,2,...] [--delay N] [--screen WxH] [--quick]" >&2
       exit 2 ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "$0: --runs takes a whole number from 1" >&2; exit 2; }
[[ -z $types || $types =~ ^[0-9]+(,[0-9]+)*$ ]] || { echo "$0: --types takes numbers such as 1,7,12" >&2; exit 2; }
[[ $screen =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "$0: --screen takes a size such as 3840x2160" >&2; exit 2; }
# From 21750 on a slide would not move: the program takes its slowest slide instead.
if ! [[ $delay =~ ^[0-9]+$ ]] || ((delay > 21749)); then
  echo "$0: --delay takes a whole number from 0 to 21749" >&2
  exit 2
fi

log() { echo "$*" >&2; }

if ! command -v Xvfb >/dev/null; then
  log "Installing: xvfb"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends xvfb >&2
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target lumivel system_pictures screen_probe pace_nominal >&2
bin=$build/bench/system
pictures=$("$bin/system_pictures")
type_list=$("$bin/pace_nominal" --list-types)
[ -n "$types" ] || types=$(echo "$type_list" | cut -d' ' -f1 | paste -sd, -)
name_of() { echo "$type_list" | awk -v t="$1" '$1 == t { sub(/^[^ ]+ /, ""); print }'; }

work=$(mktemp -d /tmp/lumivel-pace.XXXXXX)
source "$here/xvfb.sh"
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own. Xvfb tells no refresh rate; the program then paces at 60 Hz.
start_xvfb "$screen"
hz=60

mkdir -p "$work/prog/runtime"
chmod 700 "$work/prog/runtime"
cp "$build/lumivel" "$build/liblumivel-qt.so" "$work/prog/"
settings() {  # type
  local folder
  folder="C:$(echo "$pictures/jpeg1920/" | tr / '\\')"
  printf ' %d \r\n%s\r\n%d\r\n %d \r\n' 1000 "$folder" "$1" "$delay" >"$work/prog/Lumivel.par"
}
field() { awk -v k="$1" '{ for (i = 1; i <= NF; i++) if (index($i, k "=") == 1) print substr($i, length(k) + 2) }'; }
median() { sort -g | awk '{v[NR]=$1} END {
  if (NR == 0) { print "n/a"; exit }
  if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.2f\n", m }'; }

log "nominal times (virtual clock)"
nominal=$("$bin/pace_nominal" --screen "$screen" --hz "$hz" --delay "$delay" --types "$types" \
  --pictures "$pictures" --sets jpeg1920)

rows=()
worst=0
failed=0
for type in ${types//,/ }; do
  line=$(echo "$nominal" | grep "type=$type " || true)
  [ -n "$line" ] || { log "pace_nominal gave nothing for type $type"; exit 1; }
  nominal_ms=$(echo "$line" | field nominal_ms)
  unseen_ms=$(awk -v v="$(echo "$line" | field virtual_ms)" -v s="$(echo "$line" | field visible_ms)" \
    'BEGIN { printf "%.3f", v - s }')
  frames=$(echo "$line" | field frames)
  if [ "$frames" -gt 0 ]; then
    counted="$frames frames at $hz Hz"
  else
    counted="$(echo "$line" | field draws) draws, $(echo "$line" | field delay_waits) DelayWaits of $delay"
  fi
  settings "$type"
  timeout=$(awk -v n="$nominal_ms" -v r="$runs" 'BEGIN { printf "%d", (r + 2) * (n / 1000 + 2) + 20 }')
  log "type $type: $runs changes of picture, nominal $nominal_ms ms"
  set +e
  out=$("$bin/screen_probe" --timeout "$timeout" --changes "$runs" --still-ms 400 \
    --env "XDG_RUNTIME_DIR=$work/prog/runtime" --env "HOME=$work/prog" \
    --env QT_QPA_PLATFORM=xcb --env LANG=C.UTF-8 -- "$work/prog/lumivel" /s 2>"$work/probe.err")
  status=$?
  set -e
  spans=$(echo "$out" | grep '^RESULT change' | field span_ms)
  if [ "$status" -ne 0 ] || [ "$(echo "$spans" | grep -c .)" -ne "$runs" ]; then
    log "type $type: the probe saw $(echo "$spans" | grep -c .) of $runs changes: $(cat "$work/probe.err")"
    failed=1
    rows+=("$(printf '| %d %s | %s | %.1f ms | n/a | n/a |' "$type" "$(name_of "$type")" "$counted" "$nominal_ms")")
    continue
  fi
  span=$(echo "$spans" | median)
  all=$(echo "$spans" | sort -g | tr '\n' ' ')
  measured=$(awk -v s="$span" -v u="$unseen_ms" 'BEGIN { printf "%.1f", s + u }')
  ratio=$(awk -v m="$measured" -v n="$nominal_ms" 'BEGIN { printf "%.3f", m / n }')
  worst=$(awk -v w="$worst" -v r="$ratio" 'BEGIN { d = r - 1; if (d < 0) d = -d; print (d > w ? d : w) }')
  log "  spans seen: $all ms (+ $unseen_ms ms not visible)"
  rows+=("$(printf '| %d %s | %s | %.1f ms | %s ms | %sx |' "$type" "$(name_of "$type")" "$counted" \
    "$nominal_ms" "$measured" "$ratio")")
done

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo
echo "Transition pace, real program: $(nproc) CPUs, $cpu; load $(cut -d' ' -f1-3 /proc/loadavg);"
echo "Xvfb ${screen}x24, two 1920x1080 JPEGs, animation delay $delay; medians of $runs changes of picture (exit + entry)."
echo
echo "| type | nominal: what the loops do | nominal | measured | ratio |"
echo "|---|---|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
awk -v w="$worst" 'BEGIN { printf "\nlargest distance from the nominal time: %.1f %% (target: 3 %%)\n", w * 100 }'
exit "$failed"
