#!/usr/bin/env bash
# The suite's road for a demo user, on a tree that is built already (scripts/run.sh builds
# it first): a simulated handheld with sample expenses, the desktop's registrations, one
# Vexlink operation through the synchronisation manager over the network, then the desktop
# program on the user's files. What is not built yet is named and left out.
#
# With no ORVO_CONFIG_HOME/ORVO_DATA_HOME/ORVO_RUNTIME_DIR given, everything lives under
# ORVO_DEMO_DIR (default build/demo), so nothing in the real home folder is touched.
# ORVO_DEMO_PORT is the manager's network port (default 14238). Without a display the
# programs run offscreen and the desktop's window is saved as a picture in ORVO_DEMO_DIR.
# With the argument "setup" it makes the demo world and its registrations and stops
# there (the tests that run the programs together start from that world).
set -euo pipefail
setup_only=0
[ "${1:-}" = setup ] && setup_only=1
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/builddir.sh"
bin=$build/bin
lib=$build/lib

demo=${ORVO_DEMO_DIR:-$build/demo}
export ORVO_CONFIG_HOME=${ORVO_CONFIG_HOME:-$demo/config}
export ORVO_DATA_HOME=${ORVO_DATA_HOME:-$demo/data}
export ORVO_RUNTIME_DIR=${ORVO_RUNTIME_DIR:-$demo/run}
port=${ORVO_DEMO_PORT:-14238}
# The demo's folders are its user's own, whatever the umask.
mkdir -p -m 700 "$demo" "$ORVO_CONFIG_HOME" "$ORVO_DATA_HOME"
root=$ORVO_DATA_HOME/desktop
device=$ORVO_DATA_HOME/handheld
user="Demo User"

say() { echo "run: $*"; }
missing() { [ ! -e "$1" ]; }

for program in orvo-handheld condreg; do
  if missing "$bin/$program"; then
    say "$bin/$program is not built: nothing can run"
    exit 1
  fi
done

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
headless=0
[ "${QT_QPA_PLATFORM:-}" = offscreen ] && headless=1

hh() { "$bin/orvo-handheld" --device "$device" "$@"; }
condreg() { "$bin/condreg" "$@" >/dev/null; }

# The handheld's bytes of one expense: date, expense type (23 taxi, 15 lunch, 10 hotel),
# payment (1 cash, 3 credit card, 6 VISA), currency 0, then amount, vendor, city,
# attendees and note, each ending in a zero byte.
expense() {
  local year=$1 month=$2 day=$3 type=$4 payment=$5
  shift 5
  local date=$((((year - 1904) << 9) | (month << 5) | day))
  {
    printf '%04x%02x%02x0000' "$date" "$type" "$payment"
    printf '%s\0' "$@" | od -An -v -tx1 | tr -d ' \n'
  }
}

# --- the demo handheld, made once -------------------------------------------------------
if [ ! -e "$device/current" ]; then
  say "creating the demo handheld of \"$user\" in $device"
  hh create --name "$user" --id 4711 >/dev/null
  # The expense application in ROM, whose data the expense conduit keeps in step.
  hh db-create Expense --creator exps --type appl --resource --rom >/dev/null
  hh db-create "Expense DB" --creator exps --backup >/dev/null
  hh category-add "Expense DB" Travel >/dev/null
  hh category-add "Expense DB" Meals >/dev/null
  hh add "Expense DB" --hex "$(expense 2026 12 1 23 1 24.50 "City Cabs" Berlin "" "To the airport")" \
    --category 1 >/dev/null
  hh add "Expense DB" --hex "$(expense 2026 12 2 15 3 38.20 "Cafe am Markt" Berlin "A. Client" "")" \
    --category 2 >/dev/null
  hh add "Expense DB" --hex "$(expense 2026 12 3 10 6 210.00 "Hotel am Park" Berlin "" "Two nights")" \
    --category 1 >/dev/null
  hh db-create "Memo DB" --creator memo --backup >/dev/null
  hh add "Memo DB" "Bring the cradle cable" >/dev/null
fi

# --- the desktop: root, first user, manager settings, registrations -----------------------
mkdir -p -m 700 "$root"
condreg set Core Path "$root"
# The first user, as the installer names it: the first program that starts makes it.
if [ ! -e "$root/users.dat" ]; then
  condreg set Setup NewUser "$user"
fi
# The manager listens on the network (loopback) only; the desktop starts and ends it.
condreg set "Vexlink Manager" Local --number 0
condreg set "Vexlink Manager" Network --number 1
condreg set "Vexlink Manager" NetworkPort --number "$port"
condreg set "Vexlink Manager" Activity --number 1
condreg set Core VexlinkPath "$bin/vexlink"

# A library is a module of the desktop when it has the module exports.
is_module() { [ -e "$1" ] && nm -D --defined-only "$1" 2>/dev/null | grep -w InitDLL >/dev/null; }

if is_module "$lib/libcalbook.so"; then
  condreg add module date --library "$lib/libcalbook.so" --directory Calbook --data-file DATE.DAT
  say "registered the calendar module (libcalbook.so); no calendar conduit is built, so the"
  say "handheld's calendar is not synchronised: the calendar gets sample events instead"
else
  say "the calendar module (libcalbook.so) is not built"
fi
if is_module "$lib/libexpbook.so"; then
  condreg add module exps --library "$lib/libexpbook.so" --directory Expense --data-file EXPENSE.DAT
  # The desktop opens on the expenses the handheld brings.
  condreg set Preferences Startup Expense
  say "registered the expense module (libexpbook.so)"
else
  condreg remove module exps 2>/dev/null || true
  say "the expense module (libexpbook.so) is not built yet: the desktop cannot show the expenses,"
  say "they are in the user's EXPENSE.DAT after the synchronisation"
fi
conduits_ok=1
for conduit in libexpconduit.so libinstconduit.so libbackconduit.so; do
  if missing "$lib/$conduit"; then
    conduits_ok=0
    say "the conduit $conduit is not built"
  fi
done
if [ $conduits_ok = 1 ]; then
  condreg add conduit exps --library "$lib/libexpconduit.so" --name Expense --directory Expense \
    --local-file EXPENSE.DAT --handheld-db "Expense DB"
  condreg add installer Install --library "$lib/libinstconduit.so" --folder Install \
    --filter "Orvo Applications(*.hrc)|*.hrc|Orvo Databases (*.hdb)|*.hdb" --area 1 --creator 0
  condreg backup "$lib/libbackconduit.so"
  say "registered the expense, install and backup conduits"
fi
# The desktop's notifier, as a set-up registers it: the manager tells the desktop program
# of each operation, so an open desktop saves its data before the conduits run, reloads
# it afterwards and keeps the person out in between.
if missing "$lib/libdesknotify.so"; then
  say "the desktop notifier (libdesknotify.so) is not built: an open desktop is not told of operations"
else
  condreg set "Vexlink Manager" DesktopNotifier "$lib/libdesknotify.so"
  say "registered the desktop notifier (libdesknotify.so)"
fi

[ $setup_only = 1 ] && exit 0

# --- one Vexlink operation ---------------------------------------------------------------
manager=
stop_manager() {
  if [ -n "$manager" ] && kill -0 "$manager" 2>/dev/null; then
    kill "$manager" 2>/dev/null || true
    wait "$manager" 2>/dev/null || true
  fi
  manager=
}
trap stop_manager EXIT

completed() { cat "$root"/*/Vexlink.Log "$root"/Vexlink.Log 2>/dev/null | grep -c "Vexlink operation complete" || true; }

synced=0
if missing "$bin/vexlink"; then
  say "the synchronisation manager (vexlink) is not built: no synchronisation"
else
  before=$(completed)
  say "starting the synchronisation manager: $bin/vexlink (network port $port)"
  install -m 600 /dev/null "$demo/vexlink.out"
  "$bin/vexlink" >"$demo/vexlink.out" 2>&1 &
  manager=$!
  say "pressing the sync button of the demo handheld"
  if hh sync --tcp "127.0.0.1:$port" --wait 30 --timeout 60; then
    # The manager ends its log a moment after the handheld has hung up.
    for _ in $(seq 100); do
      [ "$(completed)" -gt "$before" ] && break
      kill -0 "$manager" 2>/dev/null || break
      sleep 0.1
    done
  fi
  log=$(ls -t "$root"/*/Vexlink.Log 2>/dev/null | head -n 1 || true)
  if [ "$(completed)" -gt "$before" ] && [ -n "$log" ]; then
    synced=1
    echo
    echo "== The operation's lines in $log"
    awk '/Vexlink operation started/ { n = NR } { line[NR] = $0 } END { for (i = n; i <= NR; i++) print line[i] }' "$log"
    echo
  else
    say "the Vexlink operation did not complete; the manager said:"
    cat "$demo/vexlink.out" || true
  fi
fi

expenses=$(ls "$root"/*/Expense/EXPENSE.DAT 2>/dev/null | head -n 1 || true)
if [ $synced = 1 ] && [ -n "$expenses" ]; then
  say "the handheld's expenses are in $expenses"
fi

# No calendar conduit brings events: the calendar gets sample events once (a file that
# exists is kept, the expenses above included).
if [ -e "$bin/orvo-demo-data" ]; then
  "$bin/orvo-demo-data" --root "$root" --user "$user" --events 40 --expenses 0 | grep -v "is kept" || true
fi

# --- the desktop program ------------------------------------------------------------------
if missing "$bin/orvo"; then
  say "the desktop program (orvo) is not built"
  exit $((1 - synced))
fi
if [ $headless = 1 ]; then
  picture=$demo/orvo.png
  rm -f "$picture"
  say "no display: the desktop runs offscreen and leaves a picture of its window"
  ORVO_SNAPSHOT=$picture "$bin/orvo"
else
  say "starting the desktop program; closing it also ends the synchronisation manager"
  "$bin/orvo"
fi
stop_manager
[ $synced = 1 ]
