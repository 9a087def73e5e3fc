#!/usr/bin/env bash
# Builds marlo, its tools, fakes and tests with the address and undefined-behaviour sanitizers
# in build-asan/ and runs the whole suite there. Any sanitizer report, from a test or from a process
# it starts (marlo, the fakes, vlApkTool), fails the run.
# Usage: scripts/sanitize.sh [ctest arguments...]   (MARLO_JOBS: build and test jobs, 4 unless set)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MARLO_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${MARLO_JOBS:-4}"
supp="$root/tests/sanitizer"

# Every process writes its reports to a file of its own (named after the program and its pid), so a
# report of a child whose output a test swallows is still seen (undefined behaviour is reported on
# standard error and ends the process). Allocations record their whole stack, as the system's
# libraries have no frame pointers; the suppressions name frames of those libraries only
# (tests/sanitizer/*.supp).
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan:log_exe_name=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Shows every report written and fails the run when there is one, the build's own included.
show_reports() {
  local status=$? f
  shopt -s nullglob
  local found=("$reports"/*)
  for f in "${found[@]}"; do
    echo "=== ${f#"$build"/}"
    cat "$f"
  done
  if ((${#found[@]})); then
    echo "sanitizer reports: ${#found[@]} (in $reports)" >&2
    status=1
  fi
  exit "$status"
}
trap show_reports EXIT

# The build runs programs of its own (the pictures, the pinyin and place tables) under the same rules.
MARLO_JOBS="$jobs" MARLO_CMAKE_ARGS="-DMARLO_SANITIZE=address,undefined ${MARLO_CMAKE_ARGS:-}" \
  "$root/scripts/setup.sh" "$build"

cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
