#!/usr/bin/env bash
# Runs a compile or link command while holding one of N machine-wide slots,
# so that several build trees built at once on one machine do not exhaust
# its memory. N comes from the file named by QEL_SLOTS_FILE (first line).
slots_file="${QEL_SLOTS_FILE:-$HOME/.qel-compile-slots}"
n=$(head -n 1 "$slots_file" 2>/dev/null)
[[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -gt 0 ] || exec "$@"
dir="${TMPDIR:-/tmp}/qel-compile-slots"
mkdir -p "$dir"
while :; do
  for ((i = 0; i < n; i++)); do
    exec {fd}>"$dir/slot-$i"
    if flock -n "$fd"; then
      "$@"
      rc=$?
      flock -u "$fd"
      exit $rc
    fi
    exec {fd}>&-
  done
  sleep 0.1
done
