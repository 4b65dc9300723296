#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, and runs
# the unit tests (in the sanitizer trees) and the end-to-end
# tests through a real host against qel-sim.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/deps.sh

# The host for the end-to-end tests is built (or found in its cache) while
# the trees build; its first build mostly waits on module downloads.
host_dir="$(mktemp -d)"
bash scripts/install-host.sh >"$host_dir/path" 2>"$host_dir/log" &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null || true; rm -rf "$host_dir"' EXIT

# The test trees build with the stricter warnings, every warning an error
# (QEL_WERROR); a plain cmake build of a release does not.
# The plain tree builds what the end-to-end stage runs: the plugin and
# qel-sim as users get them (-O2), and the SDK's toy plugin with the tests
# that drive it (QEL_TESTS=ON also where a quickstart configured this
# tree without tests). The unit tests run once, in the sanitizer tree below: the
# same tests with every memory and undefined-behaviour check on, and their
# second, plain build was a quarter of the command's time.
echo "== build (plugin, simulator, end-to-end test binaries)"
QEL_BUILD_TARGETS="${QEL_E2E_TARGETS:-terraform-provider-qel qel-sim tfplugin_process_tests tfplugin_host_tests qel_clock_warp}" \
  bash scripts/build.sh build -DQEL_WERROR=ON -DQEL_TESTS=ON

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DQEL_SANITIZE=address -DQEL_UNIT_ONLY=ON -DQEL_WERROR=ON
ctest --test-dir build-asan -L unit --output-on-failure -j "$(nproc)"

echo "== concurrency tests under ThreadSanitizer"
# Only the binaries that carry concurrency-labelled tests.
QEL_BUILD_TARGETS=concurrency_tests bash scripts/build.sh build-tsan -DQEL_SANITIZE=thread -DQEL_UNIT_ONLY=ON -DQEL_WERROR=ON
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}" \
  ctest --test-dir build-tsan -L concurrency --output-on-failure -j "$(nproc)" --no-tests=ignore

echo "== fuzz targets, a short run each"
# Longer runs by hand: bash scripts/fuzz.sh 600
bash scripts/fuzz.sh "${QEL_FUZZ_SECONDS:-20}"

if ctest --test-dir build -N -L e2e | grep -q 'Total Tests: [1-9]'; then
  echo "== end-to-end tests through a real host"
  if ! wait "$host_pid"; then
    cat "$host_dir/log" >&2
    exit 1
  fi
  QEL_TOFU="$(tail -n 1 "$host_dir/path")"
  export QEL_TOFU
  # Each test module starts its own qel-sim on a free port and works in
  # its own directories, and the host runs mostly waiting on its plugins:
  # the entries run side by side.
  ctest --test-dir build -L e2e --output-on-failure -j "$(( $(nproc) * 2 ))"
fi
echo "== all tests passed"
