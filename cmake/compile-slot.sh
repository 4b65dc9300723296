#!/usr/bin/env bash
# Runs a compile or link command while holding one of N machine-wide slots,
# so that several build trees built at once on one machine do not exhaust
# its memory. N comes from the file named by QEL_SLOTS_FILE (first line).
slots_file="${QEL_SLOTS_FILE:-$HOME/.qel-compile-slots}"
n=$(head -n 1 "$slots_file" 2>/dev/null)
[[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -gt 0 ] || exec "$@"
dir="${TMPDIR:-/tmp}/qel-compile-slots"
mkdir -p "$dir"
# Take a free slot if there is one, else wait (without spinning) on a random
# one; the lock is released when this script exits.
for ((i = 0; i < n; i++)); do
  exec {fd}>"$dir/slot-$i"
  if flock -n "$fd"; then
    "$@"
    exit $?
  fi
  exec {fd}>&-
done
exec {fd}>"$dir/slot-$((RANDOM % n))"
flock "$fd"
"$@"
