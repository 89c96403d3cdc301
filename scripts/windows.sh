#!/usr/bin/env bash
# Cross-compiles Lumivel for 64-bit Windows with MinGW-w64 into build-windows/,
# puts the screen saver, stripped, in dist/windows/Lumivel.scr, runs the
# portable unit tests under wine64, then the end-to-end tests of the Windows
# programs under Wine on Xvfb (Linux programs of build/, ctest -L wine).
#   scripts/windows.sh [--no-test]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows
deps=$build/deps
run_tests=1
[[ ${1:-} == --no-test ]] && run_tests=0

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

Elapsed() { echo "windows.sh: $1 took $(($(date +%s) - $2)) s"; }

InstallTools() {
  local wanted=(g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build nasm dpkg-dev xvfb)
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [[ ${#missing[@]} -eq 0 ]] && return
  local start
  start=$(date +%s)
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
  Elapsed "installing ${missing[*]}" "$start"
}

# A deb-src entry for each Debian deb entry of this machine's own APT sources,
# in a private list, so that the machine's configuration stays as it is.
WriteSourceList() {
  local out=$1
  : >"$out"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk '$1 == "deb" && /debian/ {
           $1 = "deb-src"; sub(/\[[^]]*\] /, ""); print }' "$file" >>"$out"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    # deb822: one stanza per blank-line separated block.
    awk -v RS= '
      {
        types = ""; uris = ""; suites = ""; components = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^#/) continue
          key = line; sub(/:.*/, "", key)
          value = line; sub(/^[^:]*:[ \t]*/, "", value)
          if (key == "Types") types = value
          else if (key == "URIs") uris = value
          else if (key == "Suites") suites = value
          else if (key == "Components") components = value
        }
        if (types !~ /(^| )deb( |$)/ || uris !~ /debian/) next
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++)
          print "deb-src [trusted=yes] " u[a] " " s[b] " " components
      }' "$file" >>"$out"
  done
  [[ -s $out ]] || { echo "windows.sh: no Debian entry in the APT sources" >&2; exit 1; }
}

# libjpeg-turbo from Debian's source package, built once as a static MinGW
# library and kept under deps/, keyed by the source version.
BuildJpeg() {
  local apt_dir=$deps/apt
  mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,etc}
  WriteSourceList "$apt_dir/etc/sources.list"
  local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/etc/none" -o "Dir::State=$apt_dir"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root")
  if [[ ! -f $apt_dir/updated ]]; then
    apt-get "${apt_options[@]}" update -qq
    touch "$apt_dir/updated"
  fi
  local version
  version=$(apt-cache "${apt_options[@]}" showsrc libjpeg-turbo |
    awk '/^Version:/ { print $2; exit }')
  [[ -n $version ]] || { echo "windows.sh: no source of libjpeg-turbo" >&2; exit 1; }
  jpeg_prefix=$deps/libjpeg-turbo-${version//:/_}
  [[ -f $jpeg_prefix/lib/libjpeg.a ]] && return
  local start
  start=$(date +%s)
  local work=$deps/src-$version
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${apt_options[@]}" source -qq "libjpeg-turbo=$version" >/dev/null)
  local source
  source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo*' | head -1)
  cmake -S "$source" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0057=NEW >"$work/configure.log"
  cmake --build "$work/build" -j"$(nproc)" >"$work/build.log"
  cmake --install "$work/build" >"$work/install.log"
  rm -rf "$work"
  Elapsed "building libjpeg-turbo $version" "$start"
}

InstallTools
mkdir -p "$deps"
BuildJpeg

start=$(date +%s)
# Optimised as the Linux build is, without debug information: the .scr is
# stripped, and -g makes the cross build a third slower.
cmake -S "$root" -B "$build" -G Ninja -DLUMIVEL_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DJPEG_INCLUDE_DIR="$jpeg_prefix/include" -DJPEG_LIBRARY="$jpeg_prefix/lib/libjpeg.a" >/dev/null
cmake --build "$build" -j"$(nproc)"
Elapsed "the Windows build" "$start"
mkdir -p "$root/dist/windows"
x86_64-w64-mingw32-strip -o "$root/dist/windows/Lumivel.scr" "$build/Lumivel.scr"
echo "windows.sh: dist/windows/Lumivel.scr, $(stat -c %s "$root/dist/windows/Lumivel.scr") bytes"

[[ $run_tests -eq 1 ]] || exit 0

# A Wine prefix of this run's own, made before the tests start so that its
# first start-up does not count against a test's time.
start=$(date +%s)
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$root/scripts/wine_prefix.sh" "$WINEPREFIX"
Elapsed "making the Wine prefix" "$start"

# A small drive that a test fills up, where this machine lets one be mounted.
full_volume=$build/full-volume
UnmountFullVolume() { if mountpoint -q "$full_volume"; then as_root umount "$full_volume"; fi; }
MakeFullVolume() {
  [[ $(id -u) -eq 0 ]] || return 0
  UnmountFullVolume
  mkdir -p "$full_volume"
  mount -t tmpfs -o size=256k lumivel-full "$full_volume" 2>/dev/null || return 0
  trap UnmountFullVolume EXIT
  local letter
  for letter in y x w v u; do
    [[ -e $WINEPREFIX/dosdevices/$letter: ]] && continue
    ln -s "$full_volume" "$WINEPREFIX/dosdevices/$letter:"
    export LUMIVEL_TEST_FULL_DRIVE=$letter
    return 0
  done
}
MakeFullVolume

start=$(date +%s)
status=0
# Most tests need no display; without one, a test that opened a window would
# fail here. Those labelled "display" (the dialog's real windows) get an X
# server of their own, one at a time: the keyboard focus is the active
# window's, and two tests' windows would take it from each other.
DISPLAY='' ctest --test-dir "$build" -j"$(nproc)" --output-on-failure -LE display || status=$?
# The session of those tests ends first: a window opened in it would find a
# desktop without a display.
wineserver -w
# shellcheck source=bench/system/xvfb.sh
source "$root/bench/system/xvfb.sh"
start_xvfb 1024x768
trap 'stop_xvfb; UnmountFullVolume' EXIT
# One session for all of them, its desktop started here by a first window
# (the system's drive list), away from ctest's output: otherwise each test
# waits for the session it started to end, three seconds.
wineserver -p
wine "$build/tests/platform/win32/test_platform_win32.exe" --gtest_filter='Win32DriveList.*' \
  >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure -L display || status=$?
Elapsed "the tests under Wine" "$start"
wineserver -k || true
unset WINEPREFIX

# The end-to-end tests are Linux programs of build/ that run the Windows
# programs under wine64 on an Xvfb of their own, each in a copy of a prefix
# that ctest makes once: build/ is told where the Windows programs are.
start=$(date +%s)
linux=$root/build
[[ -f $linux/CMakeCache.txt ]] || "$root/scripts/setup.sh" tests
named=(-DLUMIVEL_WINE_PROBE="$build/tests/wine/wine_probe.exe")
[[ -f $root/dist/windows/Lumivel.scr ]] &&
  named+=(-DLUMIVEL_WINDOWS_PROGRAM="$root/dist/windows/Lumivel.scr")
cmake -S "$root" -B "$linux" "${named[@]}" >/dev/null
cmake --build "$linux" --target wine_tests
ctest --test-dir "$linux" -L wine -j"$(nproc)" --output-on-failure || status=$?
Elapsed "the end-to-end tests under Wine" "$start"
exit "$status"
