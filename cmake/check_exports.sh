#!/bin/sh
# Checks that a plug-in exports exactly the named functions: check_exports.sh LIBRARY NAME...
# Only global symbols are exports. The dynamic table may also list local ones (a sanitizer
# build keeps the standard library's type information there); nothing can bind to those.
set -eu
library=$1
shift
expected=$(printf '%s\n' "$@" | sort)
actual=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TWDBRVui]$/ {print $3}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "$library exports:"
  echo "$actual"
  echo "expected:"
  echo "$expected"
  exit 1
fi
