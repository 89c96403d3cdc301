#!/usr/bin/env bash
# Makes a new Wine prefix in FOLDER (removing what was there) that asks
# nothing and shows nothing: no display while it is made, no Mono or Gecko
# installer, Wine's diagnostics off. scripts/windows.sh and the Wine tests make
# theirs with it.
#   scripts/wine_prefix.sh FOLDER
set -euo pipefail

[[ $# -eq 1 && -n $1 ]] || { echo "usage: $0 FOLDER" >&2; exit 2; }
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! DISPLAY='' wineboot -i >"$log" 2>&1 || ! wineserver -w || [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "wine_prefix.sh: wineboot made no prefix in $WINEPREFIX:" >&2
  cat "$log" >&2
  exit 1
fi
# Windows hides by attribute only; Wine would hide every name that starts with a dot.
if ! DISPLAY='' wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >"$log" 2>&1 ||
  ! wineserver -w; then
  echo "wine_prefix.sh: could not show dotted names in $WINEPREFIX:" >&2
  cat "$log" >&2
  exit 1
fi
# No window manager runs on the tests' displays: Wine then places and frames
# the windows itself, instead of waiting two seconds for a manager at every
# window hidden.
if ! DISPLAY='' wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$log" 2>&1 ||
  ! wineserver -w; then
  echo "wine_prefix.sh: could not leave the windows unmanaged in $WINEPREFIX:" >&2
  cat "$log" >&2
  exit 1
fi
