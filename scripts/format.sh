#!/usr/bin/env bash
# Formats the suite's C and C++ sources with the root .clang-format.
#   scripts/format.sh [FOLDER...]          rewrite the files that differ from the style
#   scripts/format.sh --check [FOLDER...]  name the files that differ and fail; change nothing
# Without folders it takes the whole tree. Only files git tracks are read, so build
# folders and generated code are never touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then folders=(.); fi
for f in "${folders[@]}"; do
  if [ ! -e "$f" ]; then
    echo "format: no folder $f" >&2
    exit 2
  fi
done

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- "${folders[@]}" | grep -zE '\.(c|cc|cpp|h|hpp)$' || true)
if [ ${#files[@]} -eq 0 ]; then exit 0; fi

if [ "$check" = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 clang-format -i
  exit 0
fi

# clang-format names each place that differs as "file:line:col: error: ..."; one line a file.
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1 >/dev/null || true)
drift=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$drift" ]; then
  echo "format: these files differ from .clang-format (run scripts/format.sh on them):" >&2
  printf '%s\n' "$drift" | sed 's/^/  /' >&2
  exit 1
fi
if [ -n "$report" ]; then
  # Something else went wrong (an unreadable style, a file clang-format cannot parse).
  printf '%s\n' "$report" >&2
  exit 1
fi
