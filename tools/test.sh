#!/usr/bin/env bash
# Installs what is missing, then runs four stages, each from a clean build folder:
#   release  every target in Release, the whole suite through CTest (build-tests/)
#   asan     Debug (framework assertions on) with AddressSanitizer and
#            UndefinedBehaviorSanitizer: every test suite (build-asan/)
#   tsan     Debug with ThreadSanitizer: the gtest suites named *Threads (build-tsan/)
#   fuzz     the readers of host state and preset files under libFuzzer with AddressSanitizer
#            and UndefinedBehaviorSanitizer, a minute a target (tools/fuzz.sh, build-fuzz/)
# A failing test, a sanitizer report or a framework assertion fails the run.
# KELO_TEST_STAGES picks stages (default "release asan tsan fuzz"); KELO_JOBS sets the
# build parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs="${KELO_JOBS:-$(nproc)}"
stages="${KELO_TEST_STAGES:-release asan tsan fuzz}"

# Stop at the first report, with a stack; leaks count as reports.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# The sanitizers stop the test with an error status; a framework assertion outside a
# debugger only prints a line and goes on, so every test's whole output is searched too.
reports='JUCE Assertion failure|Leaked objects detected|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|runtime error: '

run_ctest() {
  local status=0
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$1" --output-on-failure || status=$?
  else
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$1" --output-on-failure || status=$?
  fi
  local log="$1/Testing/Temporary/LastTest.log"
  if grep -Eq "$reports" "$log"; then
    echo "Reports in the test output ($log):" >&2
    awk -v pattern="$reports" '/^[0-9]+\/[0-9]+ Testing: / { test = $0 } $0 ~ pattern { print test ": " $0 }' "$log" >&2
    status=1
  fi
  return "$status"
}

summary=()
run_stage() {
  local name=$1 folder=$2
  shift 2
  local start=$SECONDS
  rm -rf "$folder"
  cmake -S . -B "$folder" -DKELO_BUILD_TESTS=ON "$@"
  cmake --build "$folder" --parallel "$jobs"
  local built=$SECONDS
  run_ctest "$folder"
  summary+=("$name: build $((built - start)) s, tests $((SECONDS - built)) s")
}

for stage in $stages; do
  case "$stage" in
    release) run_stage release build-tests -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_BENCHMARKS=ON -DKELO_BUILD_TOOLS=ON ;;
    asan)
      run_stage asan build-asan -DCMAKE_BUILD_TYPE=Debug -DKELO_SANITIZE=address,undefined -DKELO_BUILD_TOOLS=ON ;;
    tsan) run_stage tsan build-tsan -DCMAKE_BUILD_TYPE=Debug -DKELO_SANITIZE=thread ;;
    fuzz) start=$SECONDS; bash tools/fuzz.sh 60; summary+=("fuzz: build and a minute a target, $((SECONDS - start)) s") ;;
    *) echo "Unknown test stage: $stage (release, asan, tsan or fuzz)" >&2; exit 2 ;;
  esac
done

printf '%s\n' "${summary[@]}"
