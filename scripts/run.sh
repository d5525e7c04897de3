#!/usr/bin/env bash
# Sets up the machine, builds the suite and starts its main program for a demo user.
# With no ORVO_CONFIG_HOME/ORVO_DATA_HOME given, a demo world under build/demo is used so
# that nothing in the real home folder is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
build=${ORVO_BUILD_DIR:-$here/build}

demo=$build/demo
export ORVO_CONFIG_HOME=${ORVO_CONFIG_HOME:-$demo/config}
export ORVO_DATA_HOME=${ORVO_DATA_HOME:-$demo/data}
export ORVO_RUNTIME_DIR=${ORVO_RUNTIME_DIR:-$demo/run}
mkdir -p "$ORVO_CONFIG_HOME" "$ORVO_DATA_HOME" "$ORVO_RUNTIME_DIR"
chmod 700 "$ORVO_RUNTIME_DIR"

echo "run: the desktop program is not built yet; the suite so far consists of its libraries."
echo "run: what exists is exercised by the test command (scripts/test.sh)."
echo "run: programs built so far:"
ls -1 "$build/bin" 2>/dev/null | sed 's/^/  /' || true
