# Sourced by the system measurements: an X server of their own, on the first
# free display of :80 to :89.

xvfb_pid=""

start_xvfb() {  # WIDTHxHEIGHT: sets xvfb_pid and DISPLAY
  local n display=""
  for n in 80 81 82 83 84 85 86 87 88 89; do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      display=":$n"
      break
    fi
    xvfb_pid=""
  done
  [ -n "$display" ] || { echo "no free X display in :80 to :89" >&2; exit 1; }
  export DISPLAY=$display
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
