#!/usr/bin/env bash
# From a fresh machine to the provider at work: installs what is missing,
# builds the provider and qel-sim, gets the host, starts qel-sim on a free
# port and applies examples/quickstart against it with the real host (the
# look-ups, then an SDDC made from them), prints the SDDC's URLs, destroys
# it again, then stops the simulator (also when a step fails).
#
#   QEL_QUICKSTART_BUILD_DIR  build directory (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QEL_QUICKSTART_BUILD_DIR:-$root/build}"

echo "== installing what is missing"
bash "$root/scripts/deps.sh"

echo "== building the provider and qel-sim in $build"
QEL_BUILD_TARGETS="terraform-provider-qel qel-sim" bash "$root/scripts/build.sh" "$build"

echo "== getting the host"
tofu="$(bash "$root/scripts/install-host.sh" | tail -n 1)"
echo "host: $tofu"

work="$(mktemp -d "${TMPDIR:-/tmp}/qel-quickstart.XXXXXX")"
sim_pid=""
cleanup() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -s "$work/qel-sim.log" ]; then
    echo "quickstart: failed; the last lines of qel-sim's output:" >&2
    tail -n 20 "$work/qel-sim.log" >&2
  fi
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "== starting qel-sim"
"$build/sim/qel-sim" --port 0 --port-file "$work/port" --task-seconds 3 >"$work/qel-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/port" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "quickstart: qel-sim did not start:" >&2
    cat "$work/qel-sim.log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -s "$work/port" ] || { echo "quickstart: qel-sim wrote no port file" >&2; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"
echo "qel-sim listening on $url"

# The host finds the freshly built plugin through a dev override in a CLI
# config of its own; the user's own CLI config is left alone.
cat >"$work/tofurc" <<EOF
provider_installation {
  dev_overrides {
    "zandor/qel" = "$build/bin"
  }
  direct {}
}
EOF
mkdir "$work/config"
cp "$root"/examples/quickstart/*.tf "$work/config/"

# The simulator's default seed: its refresh token, organisation and
# connected account (docs/qel-sim.md).
export TF_CLI_CONFIG_FILE="$work/tofurc"
export TF_IN_AUTOMATION=1 CHECKPOINT_DISABLE=1
export TF_VAR_refresh_token="qel-sim-refresh-token"
export TF_VAR_org_id="6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a09"
export TF_VAR_account_number="123456789012"
export TF_VAR_qel_url="$url" TF_VAR_dalo_url="$url"
export TF_VAR_create_sddc=true

echo "== tofu apply on examples/quickstart"
cd "$work/config"
"$tofu" apply -auto-approve -input=false
echo "== the SDDC's URLs"
echo "hqz_url:                 $("$tofu" output -raw sddc_hqz_url)"
echo "grixt_reverse_proxy_url: $("$tofu" output -raw sddc_grixt_reverse_proxy_url)"
echo "== tofu destroy: deleting the SDDC again"
"$tofu" destroy -auto-approve -input=false
echo "== the quickstart passed; qel-sim stops now"
