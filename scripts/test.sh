#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs every test.
#   ORVO_SANITIZE=1  build with address and undefined-behaviour sanitizers
#   ORVO_FUZZ=0      skip the short libFuzzer runs (they need clang)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"

# Style drift fails the run before anything is built.
if command -v clang-format >/dev/null; then
  "$here/scripts/format.sh" --check
fi

"$here/scripts/build.sh"
. "$here/scripts/builddir.sh"
ctest --test-dir "$build" --output-on-failure -j "${ORVO_JOBS:-$(nproc)}"

# The fuzz targets get a short run under libFuzzer in a clang build of their own.
if [ "${ORVO_FUZZ:-1}" = 1 ] && command -v clang++ >/dev/null; then
  fuzzbuild=${ORVO_FUZZ_BUILD_DIR:-$here/build-fuzz}
  if [ ! -f "$fuzzbuild/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$fuzzbuild" -G Ninja -DORVO_FUZZ=ON -DORVO_BENCHMARKS=OFF
  fi
  if cmake --build "$fuzzbuild" --target help | grep '^fuzz-all' >/dev/null; then
    cmake --build "$fuzzbuild" --target fuzz-all -j "${ORVO_JOBS:-$(nproc)}"
    ctest --test-dir "$fuzzbuild" -L fuzz --output-on-failure -j "${ORVO_JOBS:-$(nproc)}"
  fi
fi
