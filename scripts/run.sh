#!/usr/bin/env bash
# Sets up the machine, builds the suite and runs it for a demo user (scripts/demo.sh): a
# simulated handheld synchronises through the manager, then the desktop shows the user's
# files. With no ORVO_CONFIG_HOME/ORVO_DATA_HOME given, a demo world under build/demo is
# used so that nothing in the real home folder is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "$here/scripts/demo.sh"
