#!/usr/bin/env bash
# Renames locals, parameters and data members to the naming rule in
# .clang-tidy (docs/ARCHITECTURE.md, "Code conventions") over the sources of
# src/, sim/, tests/ and bench/ that the build tree compiles. Generated
# protobuf code and headers outside those directories are never touched.
#
#   scripts/rename-to-rule.sh [--check] [build-dir]
#     --check   report names off the rule and exit 1 if there are any;
#               change nothing
#   QEL_RENAME_JOBS   parallel clang-tidy runs (default: nproc)
#
# The full clang-tidy output is kept in <build-dir>/rename-to-rule.log.
# The build tree must be configured (compile_commands.json); its generated
# headers are built here first. bench/ is covered when the tree was
# configured with -DQEL_BENCH=ON. Build and test afterwards: a name that
# clang-tidy cannot follow everywhere (inside a macro's own text) is left
# as it was and reported again by --check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=fix
if [ "${1:-}" = "--check" ]; then mode=check; shift; fi
build="$(cd "${1:-$root/build}" && pwd)"
jobs="${QEL_RENAME_JOBS:-$(nproc)}"
[ -f "$build/compile_commands.json" ] || { echo "rename-to-rule: configure $build first (no compile_commands.json)" >&2; exit 1; }

. "$root/scripts/clang-tools.sh"
tidy="$(qel_clang_tool clang-tidy)"
run_tidy="$(qel_clang_tool run-clang-tidy)"
apply="$(qel_clang_tool clang-apply-replacements)"

# The sources include generated protobuf headers: make sure they exist.
mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\.pb\.h\): CUSTOM_COMMAND$/\1/p' | grep -v '^/' || true)
if [ ${#generated[@]} -gt 0 ]; then
  cmake --build "$build" --target "${generated[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/scripts/tidy_compile_db.py" "$root" "$build" "$work" >&2

args=(-p "$work" -clang-tidy-binary "$tidy" -clang-apply-replacements-binary "$apply"
      -j "$jobs" -quiet -header-filter "^$root/(src|sim|tests|bench)/"
      -exclude-header-filter '\.pb\.h$')
log="$build/rename-to-rule.log"
if [ "$mode" = check ]; then
  "$run_tidy" "${args[@]}" >"$log" 2>&1 || true
else
  "$run_tidy" "${args[@]}" -fix >"$log" 2>&1 || true
fi
# clang cannot compile a few constructs that g++ accepts (libstdc++ 12's
# std::expected of std::any); the rest of such a source is still renamed.
# Name them, so that the build afterwards is checked with them in mind.
grep -E '^Error while processing' "$log" | sed "s|^Error while processing $root/|  clang could not compile all of |; s|\.$||" | sort -u >&2 || true

# One line per name: where it is declared, its kind, the name and the name
# the rule gives it.
grep -E 'warning: invalid case style for .* \[readability-identifier-naming\]' "$log" \
  | sed -E 's/: warning: invalid case style for (.*) \[readability-identifier-naming\]$/ \1/' \
  | sed "s|^$root/||" | sort -u >"$work/names.txt" || true
count="$(wc -l <"$work/names.txt")"
if [ "$mode" = check ]; then
  cat "$work/names.txt"
  echo "rename-to-rule: $count names off the rule" >&2
  [ "$count" -eq 0 ]
else
  cat "$work/names.txt"
  grep -E 'cannot be fixed|conflict' "$log" | sed "s|^$root/||" | sort -u >&2 || true
  echo "rename-to-rule: $count names renamed; now build and test, then run with --check" >&2
fi
