#!/usr/bin/env bash
# Sets up the machine, builds the suite and starts what exists of it for a demo user.
# With no ORVO_CONFIG_HOME/ORVO_DATA_HOME given, a demo world under build/demo is used so
# that nothing in the real home folder is touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
. "$here/scripts/builddir.sh"
bin=$build/bin

demo=$build/demo
export ORVO_CONFIG_HOME=${ORVO_CONFIG_HOME:-$demo/config}
export ORVO_DATA_HOME=${ORVO_DATA_HOME:-$demo/data}
export ORVO_RUNTIME_DIR=${ORVO_RUNTIME_DIR:-$demo/run}
mkdir -p "$ORVO_CONFIG_HOME" "$ORVO_DATA_HOME" "$ORVO_RUNTIME_DIR"
chmod 700 "$ORVO_RUNTIME_DIR"

# A simulated handheld for the demo user, with sample records, made once.
device=$ORVO_DATA_HOME/handheld
hh() { "$bin/orvo-handheld" --device "$device" "$@"; }
if [ ! -e "$device/current" ]; then
  echo "run: creating the demo handheld of \"Demo User\" in $device"
  hh create --name "Demo User" --id 4711 >/dev/null
  hh db-create "Expense DB" --creator exps --backup >/dev/null
  hh category-add "Expense DB" Travel >/dev/null
  hh category-add "Expense DB" Meals >/dev/null
  hh add "Expense DB" "Taxi to the airport 24.50" --category 1 >/dev/null
  hh add "Expense DB" "Lunch with a client 38.20" --category 2 >/dev/null
  hh add "Expense DB" "Hotel, two nights 210.00" --category 1 >/dev/null
  hh db-create "Memo DB" --creator memo --backup >/dev/null
  hh add "Memo DB" "Bring the cradle cable" >/dev/null
fi

echo
echo "run: the desktop program (Orvo Desktop) and the synchronisation manager (Vexlink"
echo "run: Manager) are not built yet. What exists: the suite's libraries, the handheld"
echo "run: simulator, the conduit registry tool and the uninstall hook's driver."
echo
echo "== The demo handheld ($device)"
hh info
echo
hh list
echo
echo "== Expense DB on the handheld"
hh records "Expense DB"
echo
echo "== Registered modules and conduits (condreg list)"
"$bin/condreg" list || true
echo
echo "run: press the handheld's sync button with, e.g.:"
echo "  $bin/orvo-handheld --device $device sync --tcp 127.0.0.1:14238"
