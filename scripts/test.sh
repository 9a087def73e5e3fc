#!/usr/bin/env bash
# Sets everything up and runs every test (headless; see tests/CMakeLists.txt for the sandbox).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MARLO_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" "$build"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
