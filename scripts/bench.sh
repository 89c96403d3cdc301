#!/usr/bin/env bash
# Builds Lumivel's benchmarks (Release, in build-bench/) and runs them all:
# the canvas draws against memcpy/memset, every transition's frames presented
# through the X presenter under an Xvfb of its own against memcpy, picture
# loading against djpeg. Prints one table at the end;
# each program's full output is kept in build-bench/bench-results/. Then runs
# the system measurements of bench/system/run.sh, where that script exists.
# Run it on an otherwise quiet machine: the figures are real time.
#
#   scripts/bench.sh [--quick]     --quick: the system measurements' short form
set -euo pipefail
cd "$(dirname "$0")/.."

system_args=()
while (($#)); do
  case $1 in
    --quick) system_args+=(--quick); shift ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh  # the packages (libbenchmark-dev, libjpeg-turbo-progs among them) and build/

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEL_WERROR=OFF >/dev/null
programs=()
for source in bench/*.cpp; do programs+=("$(basename "$source" .cpp)"); done
cmake --build "$build" --target "${programs[@]}"

results="$build/bench-results"
mkdir -p "$results"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for program in "${programs[@]}"; do
  echo "== $program"
  start=$SECONDS
  set +e
  "$build/bench/$program" | tee "$results/$program.txt" | grep --line-buffered -v '^|'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "$program failed (exit code $status)" >&2
    exit "$status"
  fi
  echo "   ($((SECONDS - start)) s; full output in $results/$program.txt)"
done

echo
echo "== All benchmarks (each figure a median of repeated turns in the same run)"
echo
echo "| area | what | size | ours | reference | ratio | target | met |"
echo "|---|---|---|---|---|---|---|---|"
for program in "${programs[@]}"; do
  # The rows of each summary table, without its header.
  awk '/^== summary ==$/ { on = 1; next } on && /^\| / && !/^\| area / && !/^\|---/' \
    "$results/$program.txt"
done

if [ -f bench/system/run.sh ]; then
  echo
  echo "== System figures (bench/system/run.sh)"
  bash bench/system/run.sh --build "$PWD/$build" "${system_args[@]}"
fi

if [ -f bench/system/hack_run.sh ] && [ "$(id -u)" -eq 0 ]; then
  echo
  echo "== Hack mode under XScreenSaver (bench/system/hack_run.sh)"
  bash bench/system/hack_run.sh --build "$PWD/$build"
fi
