#!/usr/bin/env bash
# Builds a pinned host from its Go module into a cache directory and prints
# the path of the binary. Idempotent: a cached binary is reused.
#
#   scripts/install-host.sh                      the pinned OpenTofu
#   scripts/install-host.sh v1.6.0               another OpenTofu release
#   scripts/install-host.sh terraform v1.5.7     open-source Terraform (1.5.x at most)
#
#   scripts/install-host.sh --go                 only make sure a Go toolchain
#                                                that can build a host is there
#   scripts/install-host.sh --cached [...]       print the cached binary, or
#                                                exit 1 when it is not built yet
#
#   QEL_HOST_CACHE   cache directory (default: ~/.cache/terraform-provider-qel)
#   QEL_TOFU_VERSION pinned OpenTofu version (default below)
#   QEL_GO_VERSION   the Go a host is built with when the `go` on PATH is
#                    missing or older (default below)
#
# Building needs Go $QEL_GO_VERSION or later. When the `go` on PATH is
# missing or older, Debian's golang-go is installed (when missing) and used
# to download that Go release from the Go module proxy, where it is
# published as the module golang.org/toolchain; it is kept in the cache
# (go<version>/) and used for the build. One run at a time builds a given
# host: a second one waits for the first and then reuses its binary.
set -euo pipefail

go_version="${QEL_GO_VERSION:-1.24.13}"
cache="${QEL_HOST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/terraform-provider-qel}"

# go_new_enough: the `go` on PATH is at least go_version.
go_new_enough() {
  local have
  have="$(GOTOOLCHAIN=local go env GOVERSION 2>/dev/null)" || return 1
  have="${have#go}"
  [ "$(printf '%s\n%s\n' "$go_version" "$have" | sort -V | head -n 1)" = "$go_version" ]
}

# ensure_go: puts a Go toolchain of at least go_version first on PATH.
ensure_go() {
  go_new_enough && return 0
  local goroot="$cache/go$go_version"
  if [ ! -x "$goroot/bin/go" ]; then
    if ! command -v go >/dev/null; then
      echo "install-host: no Go on PATH; installing Debian's golang-go to fetch Go $go_version" >&2
      local sudo=""
      [ "$(id -u)" -eq 0 ] || sudo="sudo"
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends golang-go ca-certificates >&2 ||
        { $sudo apt-get update >&2 && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends golang-go ca-certificates >&2; }
      hash -r
    fi
    echo "install-host: $(go version 2>/dev/null || echo 'the go on PATH') is older than Go $go_version; fetching Go $go_version into $goroot" >&2
    local arch
    case "$(uname -m)" in
      x86_64) arch=amd64 ;;
      aarch64) arch=arm64 ;;
      *) arch="$(uname -m)" ;;
    esac
    mkdir -p "$cache"
    local fetch
    fetch="$(mktemp -d "$cache/go-fetch.XXXXXX")"
    local module="golang.org/toolchain@v0.0.1-go$go_version.linux-$arch"
    if ! (cd "$fetch" && GOMODCACHE="$fetch/mod" GOFLAGS=-modcacherw GOTOOLCHAIN=local \
          go mod download -json "$module" >"$fetch/download.json"); then
      echo "install-host: cannot download $module: $(sed -n 's/^[[:space:]]*"Error": "\(.*\)",\{0,1\}$/\1/p' "$fetch/download.json" | head -n 1)" >&2
      rm -rf "$fetch"
      return 1
    fi
    local dir
    dir="$(sed -n 's/^[[:space:]]*"Dir": "\(.*\)",$/\1/p' "$fetch/download.json")"
    # The module is a whole GOROOT; its zip keeps no executable bits.
    chmod -R u+w "$dir"
    find "$dir/bin" "$dir/pkg/tool" -type f -exec chmod 0755 {} +
    rm -rf "$goroot"
    mv "$dir" "$goroot"
    rm -rf "$fetch"
  fi
  export PATH="$goroot/bin:$PATH"
  export GOROOT="$goroot"
  go_new_enough || { echo "install-host: $goroot/bin/go is not Go $go_version" >&2; return 1; }
  echo "install-host: building with $(go version)" >&2
}

if [ "${1:-}" = --go ]; then
  ensure_go
  exit
fi

cached_only=false
if [ "${1:-}" = --cached ]; then
  cached_only=true
  shift
fi
host=tofu
if [ "${1:-}" = tofu ] || [ "${1:-}" = terraform ]; then
  host="$1"
  shift
fi
case "$host" in
  tofu)
    version="${1:-${QEL_TOFU_VERSION:-v1.10.10}}"
    module=github.com/opentofu/opentofu
    # Without this stamp the host calls itself "<version>-dev".
    stamp="-X $module/version.dev=no"
    ;;
  terraform)
    version="${1:?install-host: name the Terraform version}"
    module=github.com/hashicorp/terraform
    # Terraform 1.6 and later is not under an open-source licence.
    [[ "$version" =~ ^v1\.[0-5]\.[0-9]+$ ]] ||
      { echo "install-host: only open-source Terraform (v1.5.x or older), not $version" >&2; exit 1; }
    ;;
esac

bin="$cache/$host-$version/$host"

# A cached binary is reused when it reports exactly its release
# ("OpenTofu v1.10.10", no "-dev"): one built before the stamp was set, or
# from another version, is built again (and replaced in one rename, so a
# run using the old one is not disturbed).
reports_release() {
  local first
  first="$(TF_CLI_CONFIG_FILE=/dev/null "$bin" version 2>/dev/null | sed -n 1p)" || return 1
  case "$host" in
    tofu) [ "$first" = "OpenTofu $version" ] ;;
    terraform) [ "$first" = "Terraform $version" ] ;;
  esac
}
if [ -x "$bin" ] && reports_release; then
  echo "$bin"
  exit 0
fi
"$cached_only" && exit 1

# One build of a host at a time: a run that finds the lock taken waits,
# then uses what the other built.
mkdir -p "$cache"
exec 9>"$cache/$host-$version.lock"
if ! flock -n 9; then
  echo "install-host: another run is building $host $version; waiting for it" >&2
  flock 9
fi
if [ -x "$bin" ] && reports_release; then
  echo "$bin"
  exit 0
fi

ensure_go
echo "install-host: building $host $version from its Go module into $cache/$host-$version (minutes the first time: module downloads, then the compile)" >&2

if [ "$host" = terraform ]; then
  # Its go.mod has no replace directives, so it installs from the module.
  mkdir -p "$cache/$host-$version"
  GOBIN="$cache/$host-$version" GOFLAGS= go install -trimpath -ldflags "-s -w" "$module@$version" >&2
  reports_release || { echo "install-host: $bin does not report $version" >&2; exit 1; }
  echo "$bin"
  exit 0
fi

work="$cache/$host-$version/build"
mkdir -p "$work"
cd "$work"

# The host's own go.mod may carry replace directives that a dependent module
# must repeat, so the wrapper module copies them from the pinned go.mod.
if ! go mod download -json "$module@$version" >download.json; then
  # The cause is in the JSON's "Error" field, not on stderr.
  echo "install-host: cannot download $module@$version: $(sed -n 's/^[[:space:]]*"Error": "\(.*\)",\{0,1\}$/\1/p' download.json | head -n 1)" >&2
  exit 1
fi
gomod=$(sed -n 's/^[[:space:]]*"GoMod": "\(.*\)",$/\1/p' download.json)
[ -f "$gomod" ] || { echo "install-host: cannot read go.mod of the host" >&2; exit 1; }

{
  echo "module qelhostbuild"
  echo
  sed -n 's/^go \(.*\)$/go \1/p' "$gomod" | head -n 1
  echo
  echo "require $module $version"
  echo
  awk '/^replace \(/{inblk=1; print; next} inblk{print; if ($0 ~ /^\)/) inblk=0; next} /^replace /{print}' "$gomod"
} > go.mod

cat > tools.go <<GO
//go:build tools

package qelhostbuild

import _ "$module/cmd/tofu"
GO

export GOFLAGS=-mod=mod
echo "install-host: resolving the host's modules" >&2
go mod tidy >/dev/null 2>&1 || true
echo "install-host: compiling $host $version" >&2
go build -trimpath -ldflags "-s -w $stamp" -o "$bin.tmp" "$module/cmd/tofu" >&2
mv "$bin.tmp" "$bin"
reports_release || { echo "install-host: $bin does not report $version" >&2; exit 1; }
echo "$bin"
