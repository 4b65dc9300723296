#!/usr/bin/env bash
# Builds a pinned host from its Go module into a cache directory and prints
# the path of the binary. Idempotent: a cached binary is reused.
#
#   scripts/install-host.sh                      the pinned OpenTofu
#   scripts/install-host.sh v1.6.0               another OpenTofu release
#   scripts/install-host.sh terraform v1.5.7     open-source Terraform (1.5.x at most)
#
#   QEL_HOST_CACHE   cache directory (default: ~/.cache/terraform-provider-qel)
#   QEL_TOFU_VERSION pinned OpenTofu version (default below)
set -euo pipefail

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

cache="${QEL_HOST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/terraform-provider-qel}"
bin="$cache/$host-$version/$host"

# A cached binary is reused when it reports exactly its release
# ("OpenTofu v1.10.10", no "-dev"): one built before the stamp was set, or
# from another version, is built again (and replaced in one rename, so a
# run using the old one is not disturbed).
reports_release() {
  local first
  first="$(TF_CLI_CONFIG_FILE=/dev/null "$bin" version 2>/dev/null | head -n 1)" || return 1
  case "$host" in
    tofu) [ "$first" = "OpenTofu $version" ] ;;
    terraform) [ "$first" = "Terraform $version" ] ;;
  esac
}
if [ -x "$bin" ] && reports_release; then
  echo "$bin"
  exit 0
fi

command -v go >/dev/null || { echo "install-host: the Go toolchain is needed to build the host" >&2; exit 1; }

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
go mod download -json "$module@$version" > download.json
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
go mod tidy >/dev/null 2>&1 || true
go build -trimpath -ldflags "-s -w $stamp" -o "$bin.tmp" "$module/cmd/tofu" >&2
mv "$bin.tmp" "$bin"
reports_release || { echo "install-host: $bin does not report $version" >&2; exit 1; }
echo "$bin"
