#!/usr/bin/env bash
# Configures and builds the suite into build/ (or $ORVO_BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD_DIR:-$here/build}
extra=()
if [ "${ORVO_SANITIZE:-0}" = 1 ]; then extra+=(-DORVO_SANITIZE=ON); fi
if [ ! -f "$build/build.ninja" ] || [ "${#extra[@]}" -gt 0 ]; then
  cmake -S "$here" -B "$build" -G Ninja "${extra[@]}"
fi
cmake --build "$build" -j "${ORVO_JOBS:-$(nproc)}"
