#!/usr/bin/env bash
# Prints the path of the registry's docs tool, tfplugindocs, building it
# once from its Go module into the cache (pinned by version).
#
#   QEL_TFPLUGINDOCS_VERSION the tool's version (default below)
#   QEL_HOST_CACHE           cache directory (default: ~/.cache/terraform-provider-qel)
set -euo pipefail
version="${QEL_TFPLUGINDOCS_VERSION:-v0.25.0}"
cache="${QEL_HOST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/terraform-provider-qel}"
tool="$cache/tfplugindocs-$version/tfplugindocs"
if ! [ -x "$tool" ]; then
  command -v go >/dev/null || { echo "tfplugindocs: the Go toolchain is needed to build it" >&2; exit 1; }
  GOBIN="$(dirname "$tool")" GOFLAGS= go install \
    "github.com/hashicorp/terraform-plugin-docs/cmd/tfplugindocs@$version" >&2
fi
echo "$tool"
