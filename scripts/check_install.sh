#!/usr/bin/env bash
# Checks what build/ installs and packages: cmake --install into a temporary
# DESTDIR under a prefix of its own (the exact list of files, the man page, the
# desktop entry, the XScreenSaver entry), then cpack's Debian package (its
# fields and exact contents), and runs the packaged program taken out of it.
# Needs a built build/ (scripts/setup.sh) and the test packages.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "check_install: $*" >&2
  failures=$((failures + 1))
}

# The entries below a folder, one a line, as "./path" ("./path/" for folders).
entries() {
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%p/\n' \) -o -printf '%p\n' | sort)
}

same_list() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    fail "$what differs from what is expected:"
    diff <(echo "$expected") <(echo "$actual") >&2 || true
  fi
}

# The man page renders without a warning (groff's own, as man --warnings gives).
check_man_page() {
  local warnings
  warnings=$(zcat "$1" | preconv -e UTF-8 | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on $1"
  [ -z "$warnings" ] || fail "the man page has warnings: $warnings"
  zcat "$1" | grep -q "^\.TH LUMIVEL 1 " || fail "the man page is not LUMIVEL in section 1"
}

check_installed_tree() {
  local root=$1 prefix=$2
  check_man_page "$root$prefix/share/man/man1/lumivel.1.gz"
  zcat "$root$prefix/share/man/man1/lumivel.1.gz" | grep -q "^\.I $prefix/bin/lumivel$" ||
    fail "the man page does not name the program under $prefix"
  desktop-file-validate "$root$prefix/share/applications/lumivel-settings.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
  grep -qx "Exec=lumivel /c" "$root$prefix/share/applications/lumivel-settings.desktop" ||
    fail "the desktop entry does not open the settings dialog"
  xmllint --noout "$root$prefix/share/xscreensaver/config/lumivel.xml" ||
    fail "the XScreenSaver entry is not well-formed XML"
  grep -q '<screensaver name="lumivel"' "$root$prefix/share/xscreensaver/config/lumivel.xml" ||
    fail "the XScreenSaver entry is not named lumivel"
}

# The folders and files under a prefix, as "./<prefix>/...".
expected_tree() {
  local p=".$1"
  local dirs=() path=""
  IFS=/ read -ra parts <<<"${1#/}"
  for part in "${parts[@]}"; do
    path+="/$part"
    dirs+=(".$path/")
  done
  printf '%s\n' "${dirs[@]}" "$p/bin/" "$p/bin/lumivel" "$p/lib/" "$p/lib/lumivel/" \
    "$p/lib/lumivel/liblumivel-qt.so" "$p/share/" "$p/share/applications/" \
    "$p/share/applications/lumivel-settings.desktop" "$p/share/man/" "$p/share/man/man1/" \
    "$p/share/man/man1/lumivel.1.gz" "$p/share/xscreensaver/" "$p/share/xscreensaver/config/" \
    "$p/share/xscreensaver/config/lumivel.xml" | sort
}

# 1. cmake --install, DESTDIR and the prefix honoured: nothing lands outside DESTDIR.
prefix=/opt/lumivel-check-$$
DESTDIR="$work/root" cmake --install "$build" --prefix "$prefix" >/dev/null
same_list "the installed files" "$(expected_tree "$prefix")" "$(entries "$work/root")"
[ ! -e "$prefix" ] || fail "$prefix was written outside DESTDIR"
check_installed_tree "$work/root" "$prefix"

# 2. The Debian package.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
  exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$work/package/lumivel_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  fail "cpack made no $(basename "$deb")"
  exit 1
fi
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumivel ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
field Depends | grep -q "libqt6widgets6" || fail "Depends lacks Qt Widgets: $(field Depends)"
field Depends | grep -q "libc6" || fail "Depends does not come from dpkg-shlibdeps: $(field Depends)"
[ "$(field Recommends)" = xscreensaver ] || fail "Recommends is $(field Recommends)"
packaged=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|/$||' | sort)
same_list "the package's files" "$(expected_tree /usr | sed 's|/$||')" "$packaged"

# 3. The packaged program runs from where the package puts it.
dpkg-deb -x "$deb" "$work/extracted"
check_installed_tree "$work/extracted" /usr
program="$work/extracted/usr/bin/lumivel"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
"${no_display[@]}" "$program" /p 1234 || fail "the packaged lumivel /p ended with $?"
if grep -rqF -- '"--version"' app/; then
  out=$("${no_display[@]}" "$program" --version) || fail "the packaged lumivel --version failed"
  [[ "$out" == *"$version"* ]] || fail "lumivel --version says '$out', not $version"
else
  echo "check_install: the program has no --version yet; /p ran instead"
fi

# The packaged program finds its Qt module where the package puts it: with no
# settings file, its message box opens (on an Xvfb of its own, where there is one).
if command -v Xvfb >/dev/null; then
  Xvfb :97 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X97 ] && break; sleep 0.1; done
  mkdir -p "$work/home"
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" timeout 5 "$program" /s 2>"$work/box.log" || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  grep -q "Le paramétrage n'a pas été effectué" "$work/box.log" ||
    fail "the packaged lumivel /s without settings said: $(cat "$work/box.log")"
  if grep -q "n'a pas pu s'ouvrir" "$work/box.log"; then
    fail "the packaged lumivel found no Qt module: $(cat "$work/box.log")"
  fi
fi

installed_kib=$(field Installed-Size)
echo "check_install: $(basename "$deb"): $(stat -c %s "$deb") bytes, installed $installed_kib KiB"
if ((failures)); then
  echo "check_install: $failures failures" >&2
  exit 1
fi
echo "check_install: install and package OK"
