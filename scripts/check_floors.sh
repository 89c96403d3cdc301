#!/usr/bin/env bash
# The floor check: prints which floor includes which (with counts) and fails on
#  - an include that runs upward or sideways against the floors' table below,
#  - a relative include that leaves its folder ("../"),
#  - an include by platform/base/ of another of the portable platform's
#    folders by concern (base/ is below them all),
#  - a Qt header outside platform/qt/ (in tests: outside folders named qt,
#    where the Qt backend's own headers count as Qt too),
#  - an xcb or X11 header outside platform/x11/,
#  - a POSIX or Linux system header outside platform/posix/ and platform/x11/
#    (the shared memory, poll() and eventfd of the X backend); tests and bench
#    may use them all,
#  - a Windows header outside platform/windows/, platform/win32/ and tests.
# bench/ and demo/ are tools: they may include any floor, but no Qt header.
# tools/ may include any floor too, but no Qt header and no system header of
# POSIX.
# What cmake/floor_exceptions.txt lists is reported and allowed; an exception
# that no longer matches anything fails the check, so the list only shrinks.
#
#   scripts/check_floors.sh [--quiet]     --quiet: only what is wrong, and a summary
set -euo pipefail
cd "$(dirname "$0")/.."

quiet=0
case ${1:-} in
  --quiet) quiet=1 ;;
  "") ;;
  *) echo "usage: $0 [--quiet]" >&2; exit 2 ;;
esac

folders=()
for f in app show settings transitions stage platform tests bench demo tools; do
  [ -d "$f" ] && folders+=("$f")
done
files=$(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) \
  | LC_ALL=C sort)
exceptions=cmake/floor_exceptions.txt
[ -f "$exceptions" ] || exceptions=/dev/null

# shellcheck disable=SC2086
{ printf '%s\n' "$files" | sed 's/^/FILE /'; grep -Hn '^[[:space:]]*#[[:space:]]*include' $files; } |
  LC_ALL=C awk -v quiet="$quiet" -v exceptions="$exceptions" '
# Which floors each floor may include, besides itself.
BEGIN {
  allowed["app"] = "show settings transitions stage platform platform/decode platform/posix platform/x11 platform/qt platform/headless platform/windows platform/win32"
  allowed["show"] = "settings transitions stage platform"
  allowed["settings"] = "platform"
  allowed["transitions"] = "stage platform"
  allowed["stage"] = "platform"
  allowed["platform"] = ""
  allowed["platform/decode"] = "platform"
  allowed["platform/posix"] = "platform"
  allowed["platform/x11"] = "platform platform/decode platform/posix"
  allowed["platform/qt"] = "platform"
  allowed["platform/headless"] = "platform platform/decode"
  allowed["platform/windows"] = "platform"
  allowed["platform/win32"] = "platform platform/decode platform/windows"
  split("app show settings transitions stage platform platform/decode platform/posix platform/x11 platform/qt platform/headless platform/windows platform/win32 tests bench demo tools", order, " ")
  for (i in order) known[order[i]] = 1
  subfloor["decode"] = subfloor["posix"] = subfloor["x11"] = subfloor["qt"] = subfloor["headless"] = subfloor["windows"] = subfloor["win32"] = 1
  split("base canvas pictures files time display messages dialog", concerns, " ")
  for (i in concerns) concern[concerns[i]] = 1
  posix = "^(unistd|fcntl|dirent|limits|pwd|grp|spawn|sched|poll|dlfcn|termios|pthread|semaphore|syslog|glob|fnmatch|libgen|netdb|ifaddrs|wordexp|utime)\\.h$|^(sys|linux|asm|netinet|arpa|net)/"
  xwin = "^(xcb|X11)/"
  windows = "^(windows|winbase|windef|winnt|winuser|wingdi|winnetwk|winerror|winreg|winioctl|winternl|shlobj|shlobj_core|shellapi|shlwapi|shobjidl|knownfolders|commctrl|commdlg|objbase|combaseapi|dwmapi|mmsystem|timeapi|fileapi|handleapi|synchapi|processthreadsapi|sysinfoapi|libloaderapi|errhandlingapi|uxtheme|versionhelpers|tlhelp32|psapi|dbghelp|aclapi|sddl|ntdef|ntstatus)\\.h$"
  qt = "^Q[A-Za-z0-9_]*(/|$)|^q[a-z0-9_]*\\.h$"
  while ((getline line < exceptions) > 0) {
    sub(/#.*/, "", line)
    if (split(line, f, " ") < 2) continue
    key = f[1] " " f[2]
    excepted[key] = 0
    exception_order[++exception_count] = key
  }
}
# The floor a path of the tree belongs to.
function floor_of(path,    p) {
  split(path, p, "/")
  if (p[1] == "platform" && (p[2] in subfloor) && index(path, "platform/" p[2] "/") == 1) return "platform/" p[2]
  return (p[1] in known) ? p[1] : ""
}
# The folders by concern of the portable platform: base/ is below all of them and
# includes none of the others.
function concern_of(path,    p) {
  split(path, p, "/")
  return (p[1] == "platform" && (p[2] in concern)) ? p[2] : ""
}
function permitted(from, to) {
  return from == to || from == "tests" || from == "bench" || from == "demo" || from == "tools" ||
         index(" " allowed[from] " ", " " to " ") > 0
}
# A finding of one kind (a floor, "qt", "posix", "relative") in a file.
function finding(file, line, kind, text,    key) {
  key = file " " kind
  if (key in excepted) {
    excepted[key]++
    allowed_lines[++allowed_count] = file ":" line ": " text
  } else {
    wrong[++wrong_count] = file ":" line ": " text
  }
}
$1 == "FILE" { present[$2] = 1; next }
{
  colon1 = index($0, ":"); file = substr($0, 1, colon1 - 1)
  rest = substr($0, colon1 + 1); colon2 = index(rest, ":")
  line = substr(rest, 1, colon2 - 1); text = substr(rest, colon2 + 1)
  if (!match(text, /["<][^">]*[">]/)) next
  name = substr(text, RSTART + 1, RLENGTH - 2)
  angle = substr(text, RSTART, 1) == "<"
  from = floor_of(file)
  dir = file; sub(/\/[^\/]*$/, "", dir)
  in_qt_folder = ("/" dir "/") ~ /\/qt\//
  shown = substr(text, RSTART, RLENGTH)

  if (name ~ /(^|\/)\.\.(\/|$)/) {
    finding(file, line, "relative", "relative include " shown " leaves its folder")
    next
  }
  # The included file: beside the includer first (a quoted name), else from a root.
  to = ""
  if (!angle && ((dir "/" name) in present)) {
    to = floor_of(dir "/" name)
  } else if (floor_of(name) != "" && (name in present)) {
    to = floor_of(name)
  }
  if (to != "" && concern_of(file) == "base" && concern_of(name) != "" && concern_of(name) != "base") {
    finding(file, line, "base", "platform/base includes " shown ": base/ is below every other folder")
    next
  }
  if (to != "") {
    if (to != from) edges[from SUBSEP to]++
    if (!permitted(from, to)) {
      finding(file, line, to, from " includes " to ": " shown)
    } else if (from == "tests" && to == "platform/qt" && !in_qt_folder) {
      finding(file, line, "qt", "the Qt backend " shown " in a test outside a folder named qt")
    }
    next
  }
  if (!angle) next  # not a file of the tree: generated, or the system
  if (name ~ qt) {
    if (from == "platform/qt" || (from == "tests" && in_qt_folder)) next
    where = from == "tests" ? "in a test outside a folder named qt" : "outside platform/qt"
    finding(file, line, "qt", "Qt header " shown " " where)
  } else if (name ~ xwin) {
    if (from == "bench" || from == "tests" || from == "platform/x11") next
    finding(file, line, "x11", "X header " shown " outside platform/x11")
  } else if (tolower(name) ~ windows) {
    if (from == "tests" || from == "platform/windows" || from == "platform/win32") next
    finding(file, line, "windows", "Windows header " shown " outside platform/windows and platform/win32")
  } else if (name ~ posix) {
    if (from == "bench" || from == "tests" || from == "platform/x11" || from == "platform/posix") next
    finding(file, line, "posix", "system header " shown " outside platform/posix and platform/x11")
  }
}
END {
  if (!quiet) {
    print "Includes between the floors (include lines, by the floor included):"
    for (i = 1; i in order; i++) {
      from = order[i]; out = ""
      for (j = 1; j in order; j++) {
        to = order[j]
        if ((from SUBSEP to) in edges)
          out = out (out == "" ? "" : ", ") to " " edges[from, to] (permitted(from, to) ? "" : " (against the table)")
      }
      if (out != "") printf "  %-18s -> %s\n", from, out
    }
  }
  stale = 0
  for (i = 1; i <= exception_count; i++) {
    if (excepted[exception_order[i]] == 0) {
      wrong[++wrong_count] = exceptions ": \"" exception_order[i] "\" no longer happens: remove it"
      stale++
    }
  }
  if (!quiet && allowed_count) {
    printf "\nAllowed for now by %s (%d):\n", exceptions, allowed_count
    for (i = 1; i <= allowed_count; i++) print "  " allowed_lines[i]
  }
  if (wrong_count) {
    printf "%sFloor check FAILED (%d):\n", quiet ? "" : "\n", wrong_count
    for (i = 1; i <= wrong_count; i++) print "  " wrong[i]
    print "Floors and what each may include: scripts/check_floors.sh, README \"Layout of the code\"."
    exit 1
  }
  printf "%sFloor check: OK, %d include lines allowed by %s\n", quiet ? "" : "\n", allowed_count, exceptions
}'
