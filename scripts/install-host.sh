#!/usr/bin/env bash
# Builds a pinned OpenTofu from its Go module into a cache directory and
# prints the path of the binary. Idempotent: a cached binary is reused.
#
#   QEL_HOST_CACHE   cache directory (default: ~/.cache/terraform-provider-qel)
#   QEL_TOFU_VERSION pinned version (default below)
set -euo pipefail

version="${QEL_TOFU_VERSION:-v1.10.10}"
cache="${QEL_HOST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/terraform-provider-qel}"
bin="$cache/tofu-$version/tofu"

if [ -x "$bin" ] && "$bin" version >/dev/null 2>&1; then
  echo "$bin"
  exit 0
fi

command -v go >/dev/null || { echo "install-host: the Go toolchain is needed to build the host" >&2; exit 1; }

work="$cache/tofu-$version/build"
mkdir -p "$work"
cd "$work"

# The host's own go.mod carries replace directives that a dependent module
# must repeat, so the wrapper module copies them from the pinned go.mod.
go mod download -json "github.com/opentofu/opentofu@$version" > download.json
gomod=$(sed -n 's/^[[:space:]]*"GoMod": "\(.*\)",$/\1/p' download.json)
[ -f "$gomod" ] || { echo "install-host: cannot read go.mod of the host" >&2; exit 1; }

{
  echo "module qelhostbuild"
  echo
  sed -n 's/^go \(.*\)$/go \1/p' "$gomod" | head -n 1
  echo
  echo "require github.com/opentofu/opentofu $version"
  echo
  awk '/^replace \(/{inblk=1; print; next} inblk{print; if ($0 ~ /^\)/) inblk=0; next} /^replace /{print}' "$gomod"
} > go.mod

cat > tools.go <<'GO'
//go:build tools

package qelhostbuild

import _ "github.com/opentofu/opentofu/cmd/tofu"
GO

export GOFLAGS=-mod=mod
go mod tidy >/dev/null 2>&1 || true
go build -trimpath -ldflags "-s -w" -o "$bin.tmp" github.com/opentofu/opentofu/cmd/tofu >&2
mv "$bin.tmp" "$bin"
echo "$bin"
