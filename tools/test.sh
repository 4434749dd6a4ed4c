#!/usr/bin/env bash
# Installs what is missing, builds every target from scratch in build-tests/ and runs
# the whole test suite through CTest (under a virtual display where there is none).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

rm -rf build-tests
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Release -DKELO_BUILD_TESTS=ON -DKELO_BUILD_BENCHMARKS=ON -DKELO_BUILD_TOOLS=ON
cmake --build build-tests --parallel "$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
  ctest --test-dir build-tests --output-on-failure
else
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build-tests --output-on-failure
fi
