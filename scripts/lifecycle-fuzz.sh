#!/usr/bin/env bash
# Runs the randomized lifecycle test (tests/e2e/test_lifecycle_fuzz.py) for
# longer than the test command's minute: seeded sequences of steps on SDDCs,
# their site recovery, recovery-manager nodes and public IPs (create, resize,
# rename, activate, change the suffix, deactivate, add and remove nodes,
# allocate and release addresses, refresh-only apply, import into a fresh
# state, destroy), some hit by an injected fault (a refused request, a FAILED
# task, an expiring token, a reply lost after the service acted, a short
# timeout, Ctrl-C, a restart of the simulator with its state), through the
# real host against one qel-sim, checking after every step that no plan
# replaces an SDDC or switches site recovery off, nothing the service made is
# missing from the state, the state matches the service, nothing is done
# twice and the plugin never crashed. A failing sequence is shrunk and
# printed with its seed. The plugin runs with the test-only clock warp
# (build/tests/e2e/clock_warp), which skips the 15-minute reactivation pause.
#   scripts/lifecycle-fuzz.sh [minutes, default 10] [seed, default random]
#   QEL_BUILD_DIR  the built tree (default build); QEL_TOFU the host
#   QEL_LIFECYCLE_STEPS  steps per sequence (default 20)
#   QEL_LIFECYCLE_VERBOSE=1  prints every run's steps and output
#   QEL_LIFECYCLE_RUN_NAME  a name of this run, for several runs side by side
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-10}"
build="${QEL_BUILD_DIR:-$root/build}"
export QEL_BUILD_DIR="$build"
export QEL_PROVIDER_BINARY="${QEL_PROVIDER_BINARY:-$build/bin/terraform-provider-qel}"
export QEL_TOFU="${QEL_TOFU:-$(bash "$root/scripts/install-host.sh" | tail -n 1)}"
export QEL_LIFECYCLE_SECONDS=$((minutes * 60))
export QEL_LIFECYCLE_SEED="${2:-}"
export PYTHONDONTWRITEBYTECODE=1
[ -x "$QEL_PROVIDER_BINARY" ] || { echo "lifecycle-fuzz: build first: $QEL_PROVIDER_BINARY is missing" >&2; exit 2; }
export QEL_CLOCK_WARP="${QEL_CLOCK_WARP:-$build/tests/e2e/clock_warp/libqel_clock_warp.so}"
[ -f "$QEL_CLOCK_WARP" ] || { echo "lifecycle-fuzz: build the qel_clock_warp target first: $QEL_CLOCK_WARP is missing" >&2; exit 2; }
basetemp="$build/tests/e2e/tmp/lifecycle-fuzz${QEL_LIFECYCLE_RUN_NAME:+-$QEL_LIFECYCLE_RUN_NAME}"
mkdir -p "$(dirname "$basetemp")"
cd "$root/tests/e2e"
exec python3 -m pytest -q -s -rs -p no:cacheprovider --basetemp="$basetemp" \
  test_lifecycle_fuzz.py -k test_random_lifecycles
