#!/usr/bin/env bash
# Hack mode under the real XScreenSaver daemon, against glslideshow
# (xscreensaver-gl) given the same pictures on the same screens: the time from
# xscreensaver-command -activate to the first picture pixel on every head, on
# one monitor (Xvfb 1024x768) and on two (Xephyr 800x600 + 640x480 joined by
# Xinerama, inside an Xvfb), median of N runs; and the CPU time of a copy over
# 10 s while its picture stands still (/proc/PID/stat, utime + stime).
#
#   bench/system/hack_run.sh [--build DIR] [--runs N]
#
# DIR defaults to $LUMIVEL_BUILD_DIR, else build-sys/ (Release). Run as root:
# the daemon runs as user 65534 with a home of its own.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${LUMIVEL_BUILD_DIR:-$root/build-sys}
runs=5
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--runs N]" >&2; exit 2 ;;
  esac
done
log() { echo "$*" >&2; }
[ "$(id -u)" -eq 0 ] || { log "run as root: the daemon runs as user 65534"; exit 2; }
for tool in xscreensaver Xephyr Xvfb; do
  command -v $tool >/dev/null || { log "$tool is missing: scripts/setup.sh tests installs it"; exit 2; }
done
[ -x /usr/libexec/xscreensaver/glslideshow ] || { log "glslideshow is missing (xscreensaver-gl)"; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target lumivel hack_probe system_pictures >&2
probe=$build/bench/system/hack_probe
made=$("$build/bench/system/system_pictures")

work=$(mktemp -d /tmp/lumivel-hack.XXXXXX)
chmod 755 "$work"
# The daemons' verbose logs and the probe's lines stay here.
results=$build/hack-results
rm -rf "$results"
mkdir -p "$results"
pids=()
daemon=""
cleanup() {
  [ -n "$daemon" ] && { kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; }
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  cp "$work"/*.log "$work"/*.times "$work"/*.probe "$results"/ 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The same photo-like 1920 x 1080 JPEGs for both programs, and the program beside its settings.
mkdir -p "$work/pictures" "$work/prog" "$work/home"
cp "$made"/jpeg1920/*.jpg "$work/pictures/"
cp "$build/lumivel" "$build/liblumivel-qt.so" "$work/prog/"
folder="C:$(echo "$work/pictures/" | tr / '\\')"
printf ' 20000 \r\n%s\r\n7\r\n 10000 \r\n' "$folder" >"$work/prog/Lumivel.par"
chown -R 65534:65534 "$work/home"
chmod -R a+rX "$work/prog" "$work/pictures"
as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/home" "$@"; }

# An X server on a free display of :80 to :89; its display on stdout.
start_server() {
  local n fd
  for n in 80 81 82 83 84 85 86 87 88 89; do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    "$@" ":$n" -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      sleep 0.3
      display=":$n"
      return
    fi
  done
  log "no free X display"
  exit 1
}

# CPU milliseconds of a process so far: utime + stime of /proc/PID/stat (all its
# threads, ended ones too, in clock ticks), and the sum of its live threads'
# schedstat (nanoseconds).
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); split($0, f, " ");
  printf "%.0f\n", (f[12] + f[13]) * 1000 / hz }' "/proc/$1/stat"; }
sched_ms() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { printf "%.2f\n", n / 1e6 }'; }
median() { sort -g | awk '{v[NR]=$1} END { if (!NR) { print "n/a"; exit }
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.0f\n", m }'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

# One daemon with one program; `runs` activations, each timed; then the CPU of
# the last copy from 3 s after its activation for 10 s.
measure() {  # name display heads program-line
  local name=$1 on=$2 heads=$3 line=$4 i out pid before
  cat >"$work/home/.xscreensaver" <<CONFIG
mode: one
selected: 0
lock: False
fade: False
unfade: False
splash: False
timeout: 1:00:00
cycle: 1:00:00
imageDirectory: $work/pictures
chooseRandomImages: True
grabDesktopImages: False
grabVideoFrames: False
programs: \\
  $line \\n\\

CONFIG
  chown 65534:65534 "$work/home/.xscreensaver"
  DISPLAY=$on as_user xscreensaver -no-splash -verbose >"$work/$name.log" 2>&1 &
  daemon=$!
  for _ in $(seq 100); do DISPLAY=$on as_user xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 2  # an activation right after the start may be taken for the start's own activity
  local args=()
  for h in $heads; do args+=(--head "$h"); done
  : >"$work/$name.times"
  for ((i = 1; i <= runs; i++)); do
    # The screen blank again, before the next activation.
    for _ in $(seq 100); do
      DISPLAY=$on as_user xscreensaver-command -time 2>/dev/null | grep -q "non-blanked" && break
      sleep 0.1
    done
    sleep 0.5
    out=$(DISPLAY=$on "$probe" "${args[@]}" -- setpriv --reuid=65534 --regid=65534 --clear-groups \
      env HOME="$work/home" xscreensaver-command -activate 2>>"$work/$name.probe" || true)
    echo "$out" | grep RESULT >>"$work/$name.times" || echo "run $i: no result" >>"$work/$name.probe"
    if ((i == runs)); then
      sleep 3
      pid=$(sed -nE 's/.*0: forked ".*" in pid ([0-9]+) on window.*/\1/p' "$work/$name.log" | tail -n 1)
      if [ -n "$pid" ] && [ -e "/proc/$pid/stat" ]; then
        before=$(cpu_ms "$pid")
        sched=$(sched_ms "$pid")
        sleep 10
        echo "$(($(cpu_ms "$pid") - before))" >"$work/$name.cpu"
        awk -v a="$sched" -v b="$(sched_ms "$pid")" 'BEGIN { printf "%.2f\n", b - a }' >"$work/$name.sched"
      fi
    fi
    DISPLAY=$on as_user xscreensaver-command -deactivate >/dev/null 2>&1 || true
  done
  DISPLAY=$on as_user xscreensaver-command -exit >/dev/null 2>&1 || true
  wait "$daemon" 2>/dev/null || true
  daemon=""
}

lumivel="\"Lumivel\" $work/prog/lumivel --root"
gl="GL: \"GLSlideshow\" glslideshow --root"
start_server Xvfb -screen 0 1024x768x24
one=$display
# The program's own part: its exec to its first picture, started by hand on the root window.
log "by hand: $runs starts of lumivel --root"
for ((i = 1; i <= runs; i++)); do
  DISPLAY=$one "$probe" --head 0,0,1024,768 -- setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$work/home" "$work/prog/lumivel" --root 2>/dev/null | grep RESULT >>"$work/by-hand.times" || true
  sleep 0.3
done
log "one monitor: $runs activations each"
measure lumivel-1 "$one" "0,0,1024,768" "$lumivel"
measure glslideshow-1 "$one" "0,0,1024,768" "$gl"
# Xephyr in an Xvfb of its own: its windows must not stand on the screen measured above.
start_server Xvfb -screen 0 1600x1200x24
start_server env DISPLAY="$display" Xephyr +xinerama -extension RANDR -screen 800x600 \
  -screen 640x480 -ac
two=$display
log "two monitors: $runs activations each"
measure lumivel-2 "$two" "0,0,800,600 800,0,640,480" "$lumivel"
measure glslideshow-2 "$two" "0,0,800,600 800,0,640,480" "$gl"

echo
echo "Hack mode under XScreenSaver $(xscreensaver -version 2>&1 | awk '{print $2; exit}'): $(nproc) CPUs,"\
  "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); medians of $runs activations."
echo
printf '| %-44s | %10s | %10s |\n' "measurement" "Lumivel" "glslideshow"
printf '| %-44s | %10s | %10s |\n' "---" "---:" "---:"
for n in 1 2; do
  a=$(field all_ms <"$work/lumivel-$n.times" | median)
  b=$(field all_ms <"$work/glslideshow-$n.times" | median)
  printf '| %-44s | %7s ms | %7s ms |\n' "activation to a picture on every head, $n" "$a" "$b"
  if [ $n = 2 ]; then
    a=$(field first_ms <"$work/lumivel-$n.times" | median)
    b=$(field first_ms <"$work/glslideshow-$n.times" | median)
    printf '| %-44s | %7s ms | %7s ms |\n' "  to the first head's picture" "$a" "$b"
  fi
  if [ $n = 1 ]; then
    a=$(field all_ms <"$work/by-hand.times" | median)
    printf '| %-44s | %7s ms | %10s |\n' "  of it lumivel --root by hand: exec to picture" "$a" ""
  fi
  for kind in cpu sched; do
    a=$(cat "$work/lumivel-$n.$kind" 2>/dev/null || echo n/a)
    b=$(cat "$work/glslideshow-$n.$kind" 2>/dev/null || echo n/a)
    what="CPU of a copy over 10 s, utime+stime, $n"
    [ $kind = sched ] && what="  the same, its live threads' schedstat"
    printf '| %-44s | %7s ms | %7s ms |\n' "$what" "$a" "$b"
  done
done
echo
echo "1: one monitor (1024x768); 2: two monitors (800x600 + 640x480). The CPU window starts 3 s"
echo "after the last activation, for 10 s; Lumivel's picture stands still then (display time 20 s)."
echo "utime+stime counts clock ticks of $((1000 / $(getconf CLK_TCK))) ms."
echo
echo "Each run's figures (ms from the exec of xscreensaver-command -activate):"
for f in "$work"/*.times; do echo "  $(basename "$f" .times): $(field all_ms <"$f" | tr '\n' ' ')"; done
