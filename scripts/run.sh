#!/usr/bin/env bash
# Sets everything up and starts marlo from its application folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MARLO_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" "$build"
exec "$build/app/marlo" "$@"
