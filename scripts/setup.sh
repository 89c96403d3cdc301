#!/usr/bin/env bash
# Installs what Lumivel needs on Debian 12 (only what is missing, with sudo when
# not root), then configures build/ and builds there.
#
#   scripts/setup.sh program   what building and running the program needs; builds the program
#   scripts/setup.sh [tests]   that and what the tests, benchmarks and fuzzing need; builds all
#   scripts/setup.sh package   the program's and cpack's packages; builds the Debian package
#                              build-package/lumivel_<version>_<architecture>.deb
#
# LUMIVEL_BUILD_TYPE (RelWithDebInfo) is the build type of build/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-tests}
program_packages=(
  cmake ninja-build g++ qt6-base-dev libjpeg62-turbo-dev libxcb1-dev libxcb-xinerama0-dev
  libxcb-randr0-dev libxcb-shm0-dev fonts-dejavu-core
)
# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; cpack needs file for it.
package_packages=(dpkg-dev file)
# The install check also validates the man page, the desktop entry and the XML. The end-to-end
# tests run Xephyr (two monitors) and openbox with xlogo (x11-apps) as the other window, and
# the XScreenSaver daemon with its GL hacks (glslideshow, the hack mode's peer); a FUSE file
# system in Python (python3-fusepy, fuse3's fusermount) plays a share that stops answering.
# The show's tests under Wine read the pointer's image with XFixes (libxfixes-dev). The
# first-pixel benchmark (bench/system) runs feh beside the show.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg-turbo-progs libjpeg62-turbo-dev xvfb xdotool
  x11-utils xserver-xephyr openbox x11-apps clang libclang-rt-14-dev
  "${package_packages[@]}" desktop-file-utils libxml2-utils groff-base
  xscreensaver xscreensaver-data xscreensaver-gl x11-xserver-utils python3-fusepy fuse3
  libx11-dev libxfixes-dev feh
)
case $mode in
  program) packages=("${program_packages[@]}") ;;
  tests) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  package) packages=("${program_packages[@]}" "${package_packages[@]}") ;;
  *) echo "usage: $0 [program|tests|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_type=${LUMIVEL_BUILD_TYPE:-RelWithDebInfo}
if [ "$mode" = program ]; then
  # A build/ already set up keeps its tests; a new one goes without them, and
  # so without their packages.
  options=()
  [ -f build/CMakeCache.txt ] || options=(-DLUMIVEL_TESTS=OFF -DLUMIVEL_BENCH=OFF)
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DLUMIVEL_WERROR=ON \
    "${options[@]}" >/dev/null
  cmake --build build --target lumivel
elif [ "$mode" = package ]; then
  cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DLUMIVEL_WERROR=ON \
    -DLUMIVEL_TESTS=OFF -DLUMIVEL_BENCH=OFF >/dev/null
  cmake --build build-package
  (cd build-package && cpack -G DEB >/dev/null)
  ls build-package/lumivel_*.deb
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DLUMIVEL_WERROR=ON \
    -DLUMIVEL_TESTS=ON -DLUMIVEL_BENCH=ON >/dev/null
  cmake --build build
fi
