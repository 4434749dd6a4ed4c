#!/usr/bin/env bash
# Fuzzes the two readers of outside data, the host state and a user preset file, with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer (clang), the framework's
# assertions fatal. Both targets run at once, each for the given time, from the checked-in
# seeds in tests/fuzz/corpus/ (which include every earlier finding).
#   bash tools/fuzz.sh [seconds-per-target]    default 60; a long run: bash tools/fuzz.sh 1200
# Builds in build-fuzz/; the grown corpora stay in build-fuzz/corpus/, logs in build-fuzz/*.log;
# a finding is saved in build-fuzz/findings/<target>/ and fails the run. KELO_JOBS sets the
# build parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build-fuzz
jobs="${KELO_JOBS:-$(nproc)}"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The framework's leak counters run out before its own shutdown when the framework lives in a
# static, as in a fuzz target; LeakSanitizer checks for leaks instead.
quiet_leak_counters="-DJUCE_CHECK_MEMORY_LEAKS=0"

# Optimised, yet with the framework's debug checks (_DEBUG builds its assertions in; its own
# Debug configuration would force -O0).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link $quiet_leak_counters" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-g -O2 -D_DEBUG=1 -DDEBUG=1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-g -O2 -D_DEBUG=1 -DDEBUG=1" \
  -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCHMARKS=OFF -DKELO_BUILD_FUZZERS=ON -DKELO_FATAL_ASSERTIONS=ON >/dev/null
if ! cmake --build "$build" --parallel "$jobs" --target KeloStateFuzzer KeloPresetFileFuzzer >"$build/build.log" 2>&1; then
  tail -60 "$build/build.log"
  exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

rm -rf "$build/findings"

run() {
  local target=$1 seeds=$2
  mkdir -p "$build/corpus/$seeds" "$build/findings/$target"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict=tests/fuzz/xml.dict -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$seeds" "tests/fuzz/corpus/$seeds" >"$build/$target.log" 2>&1
}

run KeloStateFuzzer state & state_pid=$!
run KeloPresetFileFuzzer preset & preset_pid=$!
status=0
wait "$state_pid" || status=1
wait "$preset_pid" || status=1

for target in KeloStateFuzzer KeloPresetFileFuzzer; do
  echo "== $target: $(grep -E '^(#[0-9]+.*cov:|Done [0-9]+ runs)' "$build/$target.log" | tail -2 | tr '\n' ' ')"
  if ls "$build/findings/$target"/* >/dev/null 2>&1; then
    echo "   findings in $build/findings/$target/:"
    ls "$build/findings/$target"
    tail -40 "$build/$target.log"
    status=1
  fi
done
exit "$status"
