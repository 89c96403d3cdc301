#!/usr/bin/env bash
# Checks the includes between the floors (scripts/check_floors.sh), builds
# Lumivel and runs every test: the in-process tests and the end-to-end
# tests of the real program under its own Xvfb (no display needed), the
# install and the Debian package (scripts/check_install.sh), the Windows
# build with its unit tests and end-to-end tests under Wine
# (scripts/windows.sh, an Xvfb of its own as well); then the
# same suite built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (the end-to-end tests run the sanitized program), and the fuzz
# targets (scripts/fuzz.sh). A stage that fails does not stop the next ones;
# the command fails at the end, naming them.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=()
# Runs a stage, says how long it took, and notes it when it fails.
stage() {
  local name=$1 start=$SECONDS
  shift
  if "$@"; then
    echo "== $name: $((SECONDS - start)) s"
  else
    echo "== $name: FAILED after $((SECONDS - start)) s"
    failed+=("$name")
  fi
}

sanitized_build() {
  # -g1: line numbers in the reports, at a fraction of the compile time of -g.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DLUMIVEL_SANITIZE=ON \
    -DLUMIVEL_BENCH=OFF -DLUMIVEL_WERROR=ON >/dev/null &&
    cmake --build build-asan
}

sanitized_tests() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 600
}

stage "floors" scripts/check_floors.sh
stage "set-up and build" scripts/setup.sh
if [[ " ${failed[*]} " == *" set-up and build "* ]]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
stage "tests" ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
stage "install and package" scripts/check_install.sh
stage "windows" scripts/windows.sh
stage "sanitized build" sanitized_build
[[ " ${failed[*]} " == *" sanitized build "* ]] || stage "sanitized tests" sanitized_tests
stage "fuzzing" scripts/fuzz.sh

if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed: plain, sanitized and fuzzed."
