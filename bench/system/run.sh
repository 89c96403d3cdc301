#!/usr/bin/env bash
# The system measurements of Lumivel, in one table: the pause at a change of
# picture, the CPU time while a picture stands still, the memory of a long
# show, the start-up, the time to the first pixel of a 6000 x 4000 JPEG
# against feh under the same Xvfb, the CPU of a 3840 x 2160 slide's frame, and
# a key while the picture folder is a share that stops answering (a FUSE file
# system; as root, or where /dev/fuse is open to the user); then every
# transition type's duration against its nominal time (pace_run.sh). Figures
# are medians of several runs.
#
#   bench/system/run.sh [--build DIR] [--runs N] [--cycles N] [--quick] [--startup] [--before PROGRAM]
#
# DIR defaults to $LUMIVEL_BUILD_DIR, else build-sys/ (configured as Release
# when it does not exist yet). --quick: 3 runs and 100 cycles of the memory
# show instead of 7 runs and 1000 cycles. --startup: only the start-up and
# first pixel rows. --before: another build of lumivel (an earlier commit's)
# started in the same runs, interleaved, beside the start-up rows.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${LUMIVEL_BUILD_DIR:-$root/build-sys}
runs=7
idle_runs=3
stall_runs=5
cycles=1000
pace_args=()
startup_only=false
before=""
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cycles) cycles=$2; shift 2 ;;
    --quick) runs=3; idle_runs=1; stall_runs=3; cycles=100; pace_args=(--quick); shift ;;
    --startup) startup_only=true; shift ;;
    --before) before=$(realpath "$2"); shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--runs N] [--cycles N] [--quick] [--startup] [--before PROGRAM]" >&2; exit 2 ;;
  esac
done

log() { echo "$*" >&2; }

# --- what the measurements need: feh (only here), Xvfb, xdotool, and the share's FUSE
need=()
command -v feh >/dev/null || need+=(feh)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v fusermount >/dev/null || need+=(fuse3)
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || need+=(python3-fusepy)
if ((${#need[@]})); then
  log "Installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

# --- the programs
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target lumivel system_pictures load_pause memory_peak screen_probe >&2
bin=$build/bench/system
pictures=$("$bin/system_pictures")

work=$(mktemp -d /tmp/lumivel-system.XXXXXX)
source "$here/xvfb.sh"
share_pid=""
cleanup() {
  if [ -n "$share_pid" ]; then
    rm -f "$work/share/stall"
    fusermount -u -z "$work/share/mount" 2>/dev/null || true
    kill "$share_pid" 2>/dev/null || true; wait "$share_pid" 2>/dev/null || true
  fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# --- an X server of our own, on the first free display of :80 to :89
start_xvfb 1920x1080

# The real program in a folder of its own, its settings beside it.
mkdir -p "$work/prog/runtime"
chmod 700 "$work/prog/runtime"
cp "$build/lumivel" "$build/liblumivel-qt.so" "$work/prog/"
[ -z "$before" ] || cp "$before" "$work/prog/lumivel-before"
settings() {  # interval folder transition delay
  local folder
  folder="C:$(echo "$2/" | tr / '\\')"
  printf ' %d \r\n%s\r\n%d\r\n %d \r\n' "$1" "$folder" "$3" "$4" >"$work/prog/Lumivel.par"
}
probe() { "$bin/screen_probe" "$@" 2>/dev/null || true; }
probe_lumivel() {
  probe "$@" --env "XDG_RUNTIME_DIR=$work/prog/runtime" --env "HOME=$work/prog" \
    --env QT_QPA_PLATFORM=xcb --env LANG=C.UTF-8 -- "${program:-$work/prog/lumivel}" /s
}
source "$here/samples.sh"
num() { awk -v a="$1" -v d="${2:-1}" 'BEGIN { if (a == "" || a == "n/a") print "n/a"; else printf "%.*f", d, a }'; }
row() { printf '| %-52s | %11s | %-12s | %-22s |\n' "$1" "$2" "$3" "$4"; }
startup_rows() {
  row "start-up, 1920x1080 JPEG: window on screen" "$(num "$(med small.window)") ms" "measured" ""
  row "start-up, 1920x1080 JPEG: first frame of the entry" "$(num "$(med small.picture)") ms" "measured" ""
  row "start-up, 6000x4000 JPEG: window on screen" "$(num "$(med big7.window)") ms" "measured" ""
  local type name
  for type in 7 1; do
    name="type 7 (blinds)"
    [ $type = 1 ] && name="type 1 (slide)"
    row "first pixel of 6000x4000 JPEG, $name" "$(num "$(med big$type.picture)") ms" "below feh" "$(ratio "$(med big$type.picture)" "$(med feh.picture)") feh"
    [ -z "$before" ] || row "  the same, the program of --before" "$(num "$(med before$type.picture)") ms" "" "$(ratio "$(med before$type.picture)" "$(med feh.picture)") feh"
  done
  row "first pixel of 6000x4000 JPEG, feh -F --zoom 100" "$(num "$(med feh.picture)") ms" "the peer" ""
}

# --- start-up and the first pixel, side by side with feh, runs interleaved
big=$pictures/one6000/a.jpg
log "start-up and first pixel: $runs runs"
for ((i = 1; i <= runs; i++)); do
  for type in 7 1; do
    settings 10000 "$pictures/one6000" "$type" 10000
    out=$(probe_lumivel)
    add "big$type.window" "$(echo "$out" | field window_ms)"
    add "big$type.picture" "$(echo "$out" | field picture_ms)"
    add poll "$(echo "$out" | field poll_ms)"
    if [ -n "$before" ]; then
      out=$(program=$work/prog/lumivel-before probe_lumivel)
      add "before$type.picture" "$(echo "$out" | field picture_ms)"
    fi
  done
  out=$(probe --env "HOME=$work" -- "$(command -v feh)" -F --zoom 100 "$big")
  add feh.picture "$(echo "$out" | field picture_ms)"
  settings 10000 "$pictures/one1920" 7 10000
  out=$(probe_lumivel)
  add small.window "$(echo "$out" | field window_ms)"
  add small.picture "$(echo "$out" | field picture_ms)"
done
if $startup_only; then
  echo
  echo "Lumivel start-up: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); Xvfb 1920x1080x24; medians of $runs runs."
  echo
  row "measurement" "figure" "target" "ratio"
  row "---" "---:" "---" "---"
  startup_rows
  exit 0
fi

# --- the CPU time while a picture stands still, display_interval_ms 10000
for set in jpeg6000 jpeg1920; do
  log "waiting: $idle_runs runs of 10 s with $set"
  for ((i = 1; i <= idle_runs; i++)); do
    settings 10000 "$pictures/$set" 1 10000
    out=$(probe_lumivel --timeout 40 --idle 10)
    line=$(echo "$out" | grep 'RESULT idle' || true)
    add "$set.percent" "$(echo "$line" | field percent)"
    add "$set.cpu" "$(echo "$line" | field cpu_ms)"
    add "$set.ended" "$(echo "$line" | field ended_threads_ms)"
    add "$set.main" "$(echo "$out" | sed -nE 's/.*\(main\) ([0-9.]+) ms, ([0-9]+) wake-ups.*/\1/p')"
    add "$set.wakeups" "$(echo "$out" | sed -nE 's/.*\(main\) ([0-9.]+) ms, ([0-9]+) wake-ups.*/\2/p')"
  done
done

# --- a key while every listing and open of the picture folder stalls 20 s: the
# show runs on the share (display_interval_ms 2000), the share stops answering,
# the next cycle waits for it, then the key. Times from just before xdotool's key to the window gone from the
# server (the desktop back), to the program's main thread gone, and to the
# process reaped, which the kernel holds until the share answers a request it has
# taken; each polled every few milliseconds.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
if [ -w /dev/fuse ] && command -v fusermount >/dev/null; then
  log "a key while the share stalls: $stall_runs runs"
  mkdir -p "$work/share/mount"
  /usr/bin/python3 "$root/tests/e2e/stalling_share.py" "$pictures/jpeg1920" "$work/share/mount" \
    "$work/share/stall" 20 >/dev/null 2>&1 &
  share_pid=$!
  for _ in $(seq 250); do
    mountpoint -q "$work/share/mount" && break
    sleep 0.02
  done
  for ((i = 1; i <= stall_runs; i++)); do
    settings 2000 "$work/share/mount" 1 10000
    XDG_RUNTIME_DIR=$work/prog/runtime HOME=$work/prog QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
      "$work/prog/lumivel" /s 2>/dev/null &
    pid=$!
    sleep 3
    touch "$work/share/stall"
    sleep 5  # the next cycle comes within 2 s and a transition, and waits for the share
    t0=$(date +%s%N)
    xdotool key space
    while xdotool search --onlyvisible --name '^Lumivel - diaporama$' >/dev/null 2>&1; do :; done
    add stall.window "$(ms_since "$t0")"
    while [ -e "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
      sleep 0.002
    done
    add stall.main "$(ms_since "$t0")"
    wait "$pid" 2>/dev/null || true
    add stall.reaped "$(ms_since "$t0")"
    rm -f "$work/share/stall"
  done
else
  log "no /dev/fuse or fusermount: no figures for a stalled share"
fi

stop_xvfb

# --- a slide at 3840x2160: the CPU of the program (every thread) and of the X
# server over 1.5 s in the middle of it, 90 frames at 60 Hz; memcpy of a frame
# for scale, in the same run
start_xvfb 3840x2160
log "slide at 3840x2160: $idle_runs runs"
for ((i = 1; i <= idle_runs; i++)); do
  settings 10000 "$pictures/one3840" 1 10000
  out=$(probe_lumivel --busy 0.5,1.5 --server "$xvfb_pid")
  line=$(echo "$out" | grep 'RESULT busy' || true)
  add slide.program "$(echo "$line" | field program_ms | awk '{ if ($1 != "") printf "%.4f", $1 / 90 }')"
  add slide.server "$(echo "$line" | field server_ms | awk '{ if ($1 != "") printf "%.4f", $1 / 90 }')"
  add slide.memcpy "$(echo "$line" | field memcpy_frame_ms)"
done
stop_xvfb

# --- in process: the load pause and the memory of a long show
log "load pause"
pause_hd=$("$bin/load_pause" --cycles 12 --screen 1920x1080 | grep '^RESULT' || true)
pause_4k=$("$bin/load_pause" --cycles 12 --screen 3840x2160 | grep '^RESULT' || true)
pause() {  # screen type mode key
  local text=$pause_hd
  [ "$1" = 4k ] && text=$pause_4k
  echo "$text" | { grep "type=$2 mode=$3 " || true; } | field "$4"
}
log "memory: $cycles cycles at 3840x2160"
memory=$("$bin/memory_peak" --cycles "$cycles" | grep '^RESULT' || true)
mem() { echo "$memory" | { grep "cycles=$1 " || true; } | field "$2"; }
budget=$(echo "$memory" | field budget_mb)
peak=$(echo "$memory" | tail -n 1 | field peak_mb)
decode=$(echo "$pause_hd" | field decode_ms)

# --- the table
cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo
echo "Lumivel system measurements: $(nproc) CPUs, $cpu; Xvfb 1920x1080x24 (the slide: 3840x2160x24)."
echo "Medians: start-up $runs runs, waiting $idle_runs runs, pause 11 cycles per row."
echo
row "measurement" "figure" "target" "ratio"
row "---" "---:" "---" "---"
for s in hd 4k; do
  label=1920x1080
  [ $s = 4k ] && label=3840x2160
  for type in 7 1; do
    draw=$(pause $s $type ahead first_draw_ms)
    frame=$(pause $s $type ahead first_frame_ms)
    slow=$(pause $s $type in-cycle first_frame_ms)
    row "pause $label, type $type: firing to first draw" "$(num "$draw" 2) ms" "2 ms" "$(ratio "$draw" 2) target"
    row "pause $label, type $type: firing to first frame" "$(num "$frame" 2) ms" "2 ms" "$(ratio "$frame" 2) target"
    row "  same, without the decode ahead" "$(num "$slow" 1) ms" "reference" "ahead $(ratio "$frame" "$slow") of it"
  done
done
for set in jpeg6000 jpeg1920; do
  label="6000x4000"
  [ $set = jpeg1920 ] && label="1920x1080"
  pct=$(med $set.percent)
  main=$(med $set.main)
  row "waiting 10 s, $label JPEGs: CPU, whole process" "$(num "$pct" 2) %" "under 1 %" "$(ratio "$pct" 1) target"
  row "  of it the decode ahead (ended threads)" "$(num "$(med $set.ended)" 0) ms" "" "$(awk -v m="$(med $set.ended)" 'BEGIN { printf "%.2f %%", m / 100 }') of the 10 s"
  row "  of it the main thread ($(med $set.wakeups) wake-ups)" "$(num "$main" 1) ms" "" "$(awk -v m="$main" 'BEGIN { printf "%.3f %%", m / 100 }') of the 10 s"
done
row "slide 3840x2160, type 1: program CPU per frame" "$(num "$(med slide.program)" 2) ms" "1.40x memcpy" "$(ratio "$(med slide.program)" "$(med slide.memcpy)") memcpy ($(num "$(med slide.memcpy)" 2) ms)"
row "  the X server's CPU per frame" "$(num "$(med slide.server)" 2) ms" "measured" ""
row "memory 3840x2160, 6000x4000: after 10 cycles" "$(mem 10 rss_mb) MiB" "$budget MiB" "$(ratio "$(mem 10 rss_mb)" "$budget") budget"
for n in 100 1000; do
  if [ "$cycles" -ge $n ]; then
    row "  after $n cycles" "$(mem $n rss_mb) MiB" "flat" "$(ratio "$(mem $n rss_mb)" "$(mem 10 rss_mb)") of 10 cycles"
  fi
done
row "  peak over $cycles cycles" "$peak MiB" "$budget MiB" "$(ratio "$peak" "$budget") budget"
startup_rows
row "share stalled 20 s a call: key to the window gone" "$(num "$(med stall.window)" 0) ms" "0.5 s" "$(ratio "$(med stall.window)" 500) target"
row "  key to the main thread gone" "$(num "$(med stall.main)" 0) ms" "" ""
row "  key to the process reaped (the kernel's FUSE wait)" "$(num "$(med stall.reaped)" 0) ms" "" ""
row "screen probe: one poll (6 strips, 1 round trip)" "$(num "$(med poll)" 3) ms" "its latency" ""

# --- every type's duration against its nominal time, on an Xvfb of its own
echo
bash "$here/pace_run.sh" --build "$build" "${pace_args[@]}"
