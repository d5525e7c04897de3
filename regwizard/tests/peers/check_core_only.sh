#!/bin/sh
# Runs the console peer (its help) and fails when it does not run, or when it or a
# library given after it loads a Qt library beyond Core: the modem method's Core half
# and the peer on it stay off widgets, painting and printing.
program="$1"
"$program" --help >/dev/null || { echo "FAIL: $program --help did not run ($?)"; exit 1; }
for file in "$@"; do
  libs=$(ldd "$file") || { echo "FAIL: ldd $file"; exit 1; }
  echo "$libs" | grep -q 'libQt6Core' || { echo "FAIL: no libQt6Core in the libraries of $file"; exit 1; }
  bad=$(echo "$libs" | grep -E 'libQt6(Widgets|Gui|PrintSupport)')
  if [ -n "$bad" ]; then
    echo "FAIL: $file loads:"
    echo "$bad"
    exit 1
  fi
  echo "OK: $file: Qt Core only"
done
