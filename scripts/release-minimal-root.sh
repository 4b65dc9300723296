#!/usr/bin/env bash
# Runs the release plugin where nothing but the libraries a release may
# need is installed: packs the release archive (scripts/release-archive.sh,
# whose library check must pass), bootstraps a minimal Debian root from the
# package sources apt is configured with (the ones scripts/deps.sh installs
# from), and copies into an empty root only the C library, libgcc_s,
# OpenSSL 3 and libcurl 4 with the libraries libcurl itself needs. There
# the released binary answers the host's handshake and serves a data-source
# read (qel_org) from qel-sim, through the host's plan.
#
# By hand, not part of the test command: it needs root (debootstrap,
# chroot), and the bootstrap downloads some 80 packages the first time.
#
#   scripts/release-minimal-root.sh [build-dir]
#   QEL_TOFU            the host to run (default: scripts/install-host.sh's pinned one)
#   QEL_MINIMAL_ROOT    where to keep the bootstrapped root between runs
#                       (default: a temporary directory, removed afterwards)
#   QEL_DEBIAN_SUITE    the suite to bootstrap (default: this machine's, else bookworm)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

[ "$(id -u)" -eq 0 ] || { echo "release-minimal-root: needs root (debootstrap and chroot)" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
  echo "== installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null ||
    { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null; }
fi

# The archive URI and suite apt uses here: the deb822 sources file first,
# then the one-line form.
sources_uri() {
  local f
  for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '/^URIs:/ {print $2; exit}' "$f" && return 0
  done
  awk '$1 == "deb" && $2 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
    /etc/apt/sources.list 2>/dev/null
}
mirror="$(sources_uri | head -n 1)"
[ -n "$mirror" ] || { echo "release-minimal-root: no Debian package source in /etc/apt" >&2; exit 1; }
suite="${QEL_DEBIAN_SUITE:-$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")}"

work="$(mktemp -d "${TMPDIR:-/tmp}/qel-minimal-root.XXXXXX")"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the release archive"
archive="$(bash "$root/scripts/release-archive.sh" "$work/dist" "$build")"
version="$(basename "$archive" | sed 's/^terraform-provider-qel_\([^_]*\)_.*/\1/')"

base="${QEL_MINIMAL_ROOT:-$work/base}"
if [ ! -e "$base/usr/lib/x86_64-linux-gnu/libcurl.so.4" ] && [ ! -e "$base/usr/lib/aarch64-linux-gnu/libcurl.so.4" ]; then
  echo "== bootstrapping a minimal $suite root in $base (from $mirror)"
  debootstrap --variant=minbase --include=libcurl4,libssl3 "$suite" "$base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
fi

# The empty root: the loader and the allowed libraries from the
# bootstrapped root, with everything libcurl needs in turn, and nothing else.
jail="$work/jail"
mkdir -p "$jail"/{bin,tmp,dev,etc,work,lib64} "$jail/plugins"
chmod 1777 "$jail/tmp"
multiarch="$(ls -d "$base"/usr/lib/*-linux-gnu | head -n 1)"
multiarch="${multiarch#"$base"}"
mkdir -p "$jail$multiarch"
copy_lib() {
  local name="$1" path
  [ -e "$jail$multiarch/$name" ] && return 0
  path="$base$multiarch/$name"
  [ -e "$path" ] || path="$base/lib/$(basename "$multiarch")/$name"
  [ -e "$path" ] || { echo "release-minimal-root: $name is not in the minimal root" >&2; exit 1; }
  cp -L "$path" "$jail$multiarch/$name"
  local dep
  for dep in $(LC_ALL=C readelf -d -W "$path" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
    copy_lib "$dep"
  done
}
for lib in libc.so.6 libm.so.6 libgcc_s.so.1 libssl.so.3 libcrypto.so.3 libcurl.so.4; do copy_lib "$lib"; done
case "$(uname -m)" in
  x86_64) cp -L "$base/lib64/ld-linux-x86-64.so.2" "$jail/lib64/" ;;
  aarch64) mkdir -p "$jail/lib" && cp -L "$base$multiarch/ld-linux-aarch64.so.1" "$jail/lib/" ;;
esac
for node in null:1:3 zero:1:5 random:1:8 urandom:1:9; do
  IFS=: read -r n major minor <<<"$node"
  mknod -m 666 "$jail/dev/$n" c "$major" "$minor"
done
echo "127.0.0.1 localhost" >"$jail/etc/hosts"
echo "== the minimal root holds: $(cd "$jail$multiarch" && ls | tr '\n' ' ')"

python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$archive" "$jail/plugins"
chmod 0755 "$jail/plugins/terraform-provider-qel_v$version"
tofu="${QEL_TOFU:-$(bash "$root/scripts/install-host.sh" | tail -n 1)}"
cp "$tofu" "$jail/bin/tofu"
# The host must bring nothing the root lacks (a Go binary needs at most
# the C library).
for dep in $(LC_ALL=C readelf -d -W "$jail/bin/tofu" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
  [ -e "$jail$multiarch/$dep" ] || { echo "release-minimal-root: the host needs $dep" >&2; exit 1; }
done

echo "== the handshake, the plugin started alone with the host's cookie"
# Under the protocol's cookie the plugin prints its handshake line
# ("core|app|network|address|protocol|...") and serves until stopped.
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TF_PLUGIN_MAGIC_COOKIE=d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2 \
  PLUGIN_PROTOCOL_VERSIONS=5 PLUGIN_MIN_PORT=10000 PLUGIN_MAX_PORT=25000 \
  timeout 10 chroot "$jail" "/plugins/terraform-provider-qel_v$version" >"$work/handshake" 2>"$work/handshake.err" &
for _ in $(seq 1 100); do
  [ -s "$work/handshake" ] && break
  sleep 0.05
done
kill %1 2>/dev/null || true
wait 2>/dev/null || true
line="$(head -n 1 "$work/handshake")"
echo "handshake: $line"
[[ "$line" =~ ^1\|5\|(unix|tcp)\|[^|]+\|grpc ]] || {
  echo "release-minimal-root: no handshake line; the plugin said:" >&2
  cat "$work/handshake.err" >&2
  exit 1
}

echo "== a data-source read through the host, the plugin installed from a mirror"
"$build/sim/qel-sim" --port 0 --port-file "$work/port" >"$work/qel-sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/qel-sim.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/port" ] || { echo "release-minimal-root: qel-sim wrote no port file" >&2; exit 1; }
url="http://127.0.0.1:$(cat "$work/port")"
platform="$(basename "$archive" .zip)"
platform="${platform#terraform-provider-qel_"$version"_}"
mkdir -p "$jail/mirror/registry.opentofu.org/zandor/qel/$version/$platform"
cp "$jail/plugins/terraform-provider-qel_v$version" "$jail/mirror/registry.opentofu.org/zandor/qel/$version/$platform/"
cat >"$jail/work/tofurc" <<EOF
provider_installation {
  filesystem_mirror {
    path    = "/mirror"
    include = ["registry.opentofu.org/zandor/qel"]
  }
}
EOF
# The simulator's default seed (docs/qel-sim.md).
cat >"$jail/work/main.tf" <<EOF
terraform {
  required_providers {
    qel = { source = "zandor/qel" }
  }
}
provider "qel" {
  refresh_token = "qel-sim-refresh-token"
  org_id        = "6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a09"
  qel_url       = "$url"
  dalo_url      = "$url"
}
data "qel_org" "this" {}
output "org_name" {
  value = data.qel_org.this.display_name
}
EOF
in_jail() {
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/work TF_CLI_CONFIG_FILE=/work/tofurc TF_IN_AUTOMATION=1 CHECKPOINT_DISABLE=1 \
    chroot "$jail" /bin/tofu -chdir=/work "$@"
}
in_jail init -input=false >"$work/init.log" 2>&1 || { cat "$work/init.log" >&2; exit 1; }
in_jail apply -auto-approve -input=false >"$work/apply.log" 2>&1 || { cat "$work/apply.log" >&2; exit 1; }
name="$(in_jail output -raw org_name)"
echo "qel_org.display_name: $name"
[ "$name" = "QEL Simulator Organization" ] || { echo "release-minimal-root: unexpected organisation name" >&2; exit 1; }
echo "== the release plugin runs in the minimal root"
