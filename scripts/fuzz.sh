#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/, replays the seed
# corpus of each, then fuzzes each for a bounded time. A crash, a leak, a
# timeout, more than 512 MB or a broken invariant fails it; the input that did
# it is kept in build-fuzz/fuzz-work/ and named in the output.
#
#   scripts/fuzz.sh [target...]      targets: settings_file wildcard host_path picture
#   LUMIVEL_FUZZ_SECONDS=60          time of each target
#   LUMIVEL_FUZZ_WORK=build-fuzz/fuzz-work   where corpora, crashes and logs go
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${LUMIVEL_FUZZ_SECONDS:-60}
work=${LUMIVEL_FUZZ_WORK:-build-fuzz/fuzz-work}
targets=("$@")
((${#targets[@]})) || targets=(settings_file wildcard host_path picture)

declare -A max_len=([settings_file]=4096 [wildcard]=512 [host_path]=1024 [picture]=16384)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMIVEL_FUZZ=ON -DLUMIVEL_TESTS=OFF -DLUMIVEL_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets

# The rest of the sanitizer settings and the leak suppressions are built into
# the targets (tests/sanitizers). ASan's quarantine of freed memory would count
# against the 512 MB by itself; 64 MB of it still catches a use after free
# within one input.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_target() {
  local t=$1 bin=build-fuzz/fuzz/fuzz_$1 seeds=tests/fuzz/corpus/$1
  local out=$work/$t
  rm -rf "$out"
  mkdir -p "$out/corpus" "$out/findings"
  local common=(-rss_limit_mb=512 -timeout=10 -max_len="${max_len[$t]}"
                -artifact_prefix="$out/findings/" -print_final_stats=1)
  [[ -f tests/fuzz/$t.dict ]] && common+=(-dict="tests/fuzz/$t.dict")
  # Every seed once, the regression seeds of earlier findings among them.
  if ! "$bin" "${common[@]}" -runs=0 "$seeds" >"$out/replay.log" 2>&1; then
    echo "fuzz $t: the seed corpus fails, see $out/replay.log"; tail -n 30 "$out/replay.log"; return 1
  fi
  if ! "$bin" "${common[@]}" -max_total_time="$seconds" "$out/corpus" "$seeds" >"$out/fuzz.log" 2>&1; then
    echo "fuzz $t: finding, input in $out/findings/, see $out/fuzz.log"; tail -n 40 "$out/fuzz.log"; return 1
  fi
  echo "fuzz $t: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$out/fuzz.log" | tail -n 1)"
}

# As many targets at once as there are cores.
running=0 failed=0
for t in "${targets[@]}"; do
  [[ -n ${max_len[$t]:-} ]] || { echo "no fuzz target $t"; exit 2; }
  while ((running >= $(nproc))); do
    wait -n || failed=1
    running=$((running - 1))
  done
  run_target "$t" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
((failed == 0)) || echo "fuzz: FAILED"
exit $failed
