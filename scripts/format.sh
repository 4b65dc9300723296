#!/usr/bin/env bash
# Formats the C++ sources of src/, sim/, tests/ and bench/ with .clang-format
# (generated protobuf code is not in the tree and is never touched).
#
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files that would
#                               change and exit 1 if there are any
#   QEL_FORMAT_JOBS   parallel clang-format runs (default: nproc)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/clang-tools.sh"
format="$(qel_clang_tool clang-format)"
jobs="${QEL_FORMAT_JOBS:-$(nproc)}"
cd "$root"

files="$(mktemp)"
trap 'rm -f "$files"' EXIT
git ls-files -z -- 'src/*.cpp' 'src/*.hpp' 'src/*.h' 'src/*.cc' 'sim/*.cpp' 'sim/*.hpp' \
  'tests/*.cpp' 'tests/*.hpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.hpp' >"$files"

if [ "${1:-}" = "--check" ]; then
  # clang-format's dry run prints one warning per change; list the files.
  changed="$(xargs -0 -P "$jobs" -n 16 "$format" --style=file --dry-run <"$files" 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)"
  if [ -n "$changed" ]; then
    printf '%s\n' "$changed"
    echo "format: $(printf '%s\n' "$changed" | wc -l) files differ from .clang-format (run scripts/format.sh)" >&2
    exit 1
  fi
  exit 0
fi
xargs -0 -P "$jobs" -n 16 "$format" --style=file -i <"$files"
