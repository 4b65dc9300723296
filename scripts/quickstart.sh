#!/usr/bin/env bash
# From a fresh machine to the provider at work: installs what is missing,
# builds the provider and qel-sim, gets the host, starts qel-sim on a free
# port and applies examples/quickstart against it with the real host (the
# look-ups, then an SDDC made from them), prints the SDDC's URLs, destroys
# it again, then stops the simulator (also when a step fails).
#
#   scripts/quickstart.sh [--keep]
#   --keep   leave the SDDC, the simulator and the configuration directory
#            in place after the apply, and print the commands to go on with
#            (plan, apply, destroy) and the one that stops the simulator
#   QEL_QUICKSTART_BUILD_DIR  build directory (default: build)
#   QEL_TOFU                  the host to use (OpenTofu or Terraform) instead
#                             of one found on PATH or built
#
# The host: the one QEL_TOFU names, else a `tofu` or `terraform` on PATH
# whose version docs/compatibility.md lists as passing (the same minor
# release, or an OpenTofu between the oldest and the newest that passed),
# else the pinned OpenTofu from scripts/install-host.sh's cache, built the
# first time (with a Go fetched first when the one on PATH is missing or
# too old) while the provider builds. Go is seen to before any C++ is
# built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QEL_QUICKSTART_BUILD_DIR:-$root/build}"

keep=false
for arg in "$@"; do
  case "$arg" in
    --keep) keep=true ;;
    *) echo "usage: scripts/quickstart.sh [--keep]" >&2; exit 2 ;;
  esac
done

# host_version <binary>: "OpenTofu v1.10.10" or "Terraform v1.5.7".
host_version() {
  TF_CLI_CONFIG_FILE=/dev/null CHECKPOINT_DISABLE=1 "$1" version 2>/dev/null | sed -n 1p
}

# supported "<name> v<x.y.z>": whether docs/compatibility.md's last run
# passed that host: the same minor release, or for OpenTofu a release
# between the oldest and the newest that passed.
supported() {
  local name="${1% v*}" version="${1##* v}" passed
  [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || return 1
  passed="$(sed -n "s/^| $name v\([0-9][0-9.]*\)[^|]*| passed.*/\1/p" "$root/docs/compatibility.md" | sort -V)"
  [ -n "$passed" ] || return 1
  local v
  for v in $passed; do
    [ "${v%.*}" = "${version%.*}" ] && return 0
  done
  [ "$name" = OpenTofu ] || return 1
  local oldest newest
  oldest="$(head -n 1 <<<"$passed")"
  newest="$(tail -n 1 <<<"$passed")"
  [ "$(printf '%s\n' "$oldest" "$version" | sort -V | head -n 1)" = "$oldest" ] &&
    [ "$(printf '%s\n' "$version" "$newest" | sort -V | tail -n 1)" = "$newest" ]
}

work="$(mktemp -d "${TMPDIR:-/tmp}/qel-quickstart.XXXXXX")"
sim_pid=""
host_pid=""
kept=false
cleanup() {
  local status=$?
  if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
    kill -TERM -- "-$host_pid" 2>/dev/null || true
  fi
  "$kept" && return 0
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

echo "== the host"
tofu=""
if [ -n "${QEL_TOFU:-}" ]; then
  [ -x "$QEL_TOFU" ] || { echo "quickstart: QEL_TOFU=$QEL_TOFU is not an executable" >&2; exit 1; }
  found="$(host_version "$QEL_TOFU")"
  supported "$found" || {
    echo "quickstart: QEL_TOFU=$QEL_TOFU is \"$found\", not a host docs/compatibility.md lists as passing; unset QEL_TOFU to use the pinned OpenTofu" >&2
    exit 1
  }
  tofu="$QEL_TOFU"
  echo "host: $found, from QEL_TOFU ($tofu)"
else
  for candidate in tofu terraform; do
    path="$(command -v "$candidate" 2>/dev/null)" || continue
    found="$(host_version "$path")"
    if supported "$found"; then
      tofu="$path"
      echo "host: $found, found on PATH ($tofu)"
      break
    fi
    echo "host: $path is \"$found\", not a host docs/compatibility.md lists as passing; not using it"
  done
fi
if [ -z "$tofu" ]; then
  if tofu="$(bash "$root/scripts/install-host.sh" --cached 2>/dev/null)"; then
    echo "host: the pinned $(host_version "$tofu"), built earlier ($tofu)"
  else
    tofu=""
    # Go first: a missing or old one is dealt with before the C++ build
    # takes its minutes, and the host then builds beside the provider.
    bash "$root/scripts/install-host.sh" --go
    echo "host: building the pinned OpenTofu while the provider builds (its lines start with \"host:\")"
    # A session of its own, so that a failed or interrupted quickstart
    # stops the host's whole build (go and its compilers) with it.
    setsid bash -c 'bash "$1" 2>&1 >"$2" | sed -u "s/^/host: /"' host-build \
      "$root/scripts/install-host.sh" "$work/host-path" &
    host_pid=$!
  fi
fi

echo "== installing the packages the build needs"
bash "$root/scripts/deps.sh" build

echo "== building the provider and qel-sim in $build"
configure=()
# A fresh tree configures no tests: it needs only the build's packages.
[ -f "$build/CMakeCache.txt" ] || configure+=(-DQEL_TESTS=OFF)
QEL_BUILD_TARGETS="terraform-provider-qel qel-sim" bash "$root/scripts/build.sh" "$build" "${configure[@]}"

if [ -n "$host_pid" ]; then
  echo "== waiting for the host's build"
  wait "$host_pid" || true
  host_pid=""
  tofu="$(tail -n 1 "$work/host-path" 2>/dev/null)"
  [ -n "$tofu" ] && [ -x "$tofu" ] || { echo "quickstart: the host was not built (its lines above say why)" >&2; exit 1; }
  echo "host: $(host_version "$tofu") ($tofu)"
fi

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
# connected account (docs/qel-sim.md). They go into the configuration's
# own variables file, so that later runs in the kept directory need
# nothing but the CLI config.
cat >"$work/config/terraform.tfvars" <<EOF
refresh_token  = "qel-sim-refresh-token"
org_id         = "6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a09"
account_number = "123456789012"
qel_url        = "$url"
dalo_url       = "$url"
create_sddc    = true
EOF
export TF_CLI_CONFIG_FILE="$work/tofurc"
export TF_IN_AUTOMATION=1 CHECKPOINT_DISABLE=1

echo "== tofu apply on examples/quickstart"
cd "$work/config"
"$tofu" apply -auto-approve -input=false
echo "== the SDDC's URLs"
echo "hqz_url:                 $("$tofu" output -raw sddc_hqz_url)"
echo "grixt_reverse_proxy_url: $("$tofu" output -raw sddc_grixt_reverse_proxy_url)"

if "$keep"; then
  # Stops this simulator only: the pid is checked to still be qel-sim.
  cat >"$work/stop.sh" <<EOF
#!/usr/bin/env bash
# Stops the quickstart's qel-sim (pid $sim_pid) and removes $work.
if [ "\$(cat /proc/$sim_pid/comm 2>/dev/null)" = qel-sim ]; then kill -TERM $sim_pid; fi
rm -rf "$work"
EOF
  kept=true
  cat <<EOF
== kept: the SDDC, qel-sim and the configuration
qel-sim (pid $sim_pid) listens on $url; its log is $work/qel-sim.log
the configuration is in $work/config (variables in terraform.tfvars)

Go on with:
  export TF_CLI_CONFIG_FILE=$work/tofurc
  $tofu -chdir=$work/config plan
  $tofu -chdir=$work/config apply -var num_host=4    (adds a host; or set num_host in terraform.tfvars)
  $tofu -chdir=$work/config destroy

When done, stop qel-sim and remove the directory:
  bash $work/stop.sh        (or: kill $sim_pid)
EOF
  exit 0
fi
echo "== tofu destroy: deleting the SDDC again"
"$tofu" destroy -auto-approve -input=false
echo "== the quickstart passed; qel-sim stops now"
