#!/usr/bin/env bash
# Installs the Debian packages marlo needs (once), then configures and builds it.
# Usage: scripts/setup.sh [build-dir]   (MARLO_CMAKE_ARGS: more cmake options; MARLO_JOBS: build jobs)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${MARLO_BUILD_DIR:-$root/build}}"

mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/debian-packages.txt")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MARLO_CMAKE_ARGS:-}
cmake --build "$build" --parallel "${MARLO_JOBS:-$(nproc)}"
# The configuration holds the FTP password: the owner's alone (the program keeps it so, too).
chmod 600 "$build/app/Resources/etc/marlo.cfg" 2>/dev/null || true
