#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) in their own clang tree with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs each for a while
# on a copy of its seed corpus. Fails when a target crashes, leaks, trips a
# sanitizer or breaks one of its own checks; the input that did it is left
# in the tree's directory as crash-*, leak-* or timeout-*.
#   scripts/fuzz.sh [seconds per target, default 20]
#   QEL_FUZZ_DIR   the tree (default build-fuzz)
#   QEL_FUZZ_CXX   the compiler (default clang++-16)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" build fuzz
seconds="${1:-20}"
dir="${QEL_FUZZ_DIR:-$root/build-fuzz}"
cxx="${QEL_FUZZ_CXX:-clang++-16}"

cmake -S "$root" -B "$dir" -G Ninja -DQEL_FUZZ=ON -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_COMPILER="${cxx/clang++/clang}" >/dev/null
cmake --build "$dir" --target fuzz_targets

# Longest input per target: far above the seeds, small enough that each run
# tries many inputs.
declare -A max_len=([json_decoder]=16384 [msgpack_decoder]=4096 [state_json]=4096)

status=0
for target in json_decoder msgpack_decoder state_json; do
  # The committed corpus stays as it is; what the run adds goes to the tree.
  work="$dir/corpus/$target"
  mkdir -p "$work"
  echo "== fuzz $target for ${seconds}s"
  if ! (cd "$dir" && ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
        "./fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/$target-" "$work" "$root/fuzz/corpus/$target" \
        >"$dir/$target.log" 2>&1); then
    tail -n 60 "$dir/$target.log" >&2
    echo "fuzz $target: failed; the input is in $dir/$target-*" >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+.*DONE)' "$dir/$target.log" || true
  fi
done
exit "$status"
