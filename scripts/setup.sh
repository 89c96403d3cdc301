#!/usr/bin/env bash
# Installs what building and testing Lumivel needs on Debian 12 (only what is
# missing), then configures and builds it in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-turbo-progs xvfb xdotool x11-utils imagemagick fonts-dejavu-core
  libxcb1-dev clang libclang-rt-14-dev
)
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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DLUMIVEL_WERROR=ON >/dev/null
cmake --build build
