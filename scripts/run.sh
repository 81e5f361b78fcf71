#!/usr/bin/env bash
# Sets the machine up, builds the program and starts it. Arguments are passed to brelvo.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --parallel --target brelvo
exec build/app/brelvo "$@"
