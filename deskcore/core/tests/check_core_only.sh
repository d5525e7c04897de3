#!/bin/sh
# Runs a program built on deskcore_core and fails when it does not work or when it
# loads a Qt library beyond Core: the sync path must stay off widgets and printing.
program="$1"
out=$("$program") || { echo "FAIL: $program did not run ($?)"; exit 1; }
echo "$out"
libs=$(ldd "$program") || { echo "FAIL: ldd $program"; exit 1; }
echo "$libs" | grep -q 'libQt6Core' || { echo "FAIL: no libQt6Core in ldd output"; exit 1; }
bad=$(echo "$libs" | grep -E 'libQt6(Widgets|Gui|PrintSupport)')
if [ -n "$bad" ]; then
  echo "FAIL: $program loads:"
  echo "$bad"
  exit 1
fi
echo "OK: Qt Core only"
