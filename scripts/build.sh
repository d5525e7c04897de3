#!/usr/bin/env bash
# Configures and builds the suite into build/ (or $ORVO_BUILD_DIR). With ORVO_SANITIZE=1
# the build has the address and undefined-behaviour sanitizers, in build-asan/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/builddir.sh"
extra=()
if [ "${ORVO_SANITIZE:-0}" = 1 ]; then extra+=(-DORVO_SANITIZE=ON); fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja "${extra[@]}"
fi
cmake --build "$build" -j "${ORVO_JOBS:-$(nproc)}"
