#!/usr/bin/env bash
# Sets the machine up, then builds everything with the address and undefined-behaviour
# sanitizers (a debug build in build-asan/, warnings as errors, no benchmarks) and runs the
# whole test suite under them: any memory error, leak or undefined behaviour fails its test.
# BRELVO_JOBS caps the parallel build and test jobs (default: one per processor).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
jobs="${BRELVO_JOBS:-$(nproc)}"
bash scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRELVO_SANITIZE=ON \
    -DBRELVO_WERROR=ON -DBRELVO_BUILD_BENCH=OFF
cmake --build build-asan --parallel "$jobs"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
