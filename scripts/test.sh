#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the whole test suite. Compiler warnings are
# errors. BRELVO_JOBS caps the parallel build and test jobs (default: one per processor).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
jobs="${BRELVO_JOBS:-$(nproc)}"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DBRELVO_WERROR=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"
