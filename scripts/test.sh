#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, and runs
# the unit tests, the sanitizer builds of the unit tests and the end-to-end
# tests through a real host against qel-sim.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/deps.sh

echo "== build"
bash scripts/build.sh build
echo "== unit tests"
ctest --test-dir build -L unit --output-on-failure -j "$(nproc)"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DQEL_SANITIZE=address -DQEL_UNIT_ONLY=ON
ctest --test-dir build-asan -L unit --output-on-failure -j "$(nproc)"

echo "== concurrency tests under ThreadSanitizer"
# Only the binaries that carry concurrency-labelled tests.
QEL_BUILD_TARGETS=concurrency_tests bash scripts/build.sh build-tsan -DQEL_SANITIZE=thread -DQEL_UNIT_ONLY=ON
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}" \
  ctest --test-dir build-tsan -L concurrency --output-on-failure -j "$(nproc)" --no-tests=ignore

if ctest --test-dir build -N -L e2e | grep -q 'Total Tests: [1-9]'; then
  echo "== end-to-end tests through a real host"
  QEL_TOFU="$(bash scripts/install-host.sh)"
  export QEL_TOFU
  ctest --test-dir build -L e2e --output-on-failure
fi
echo "== all tests passed"
