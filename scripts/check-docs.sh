#!/usr/bin/env bash
# Checks the registry pages of docs/ (index.md, data-sources/, resources/,
# guides/, whatever of them exists) with the registry's own docs checker,
# `tfplugindocs validate`, against the plugin's schema as the host reports
# it (`providers schema -json`), so nothing is built with Go but the
# checker itself, once, into the cache.
#
#   scripts/check-docs.sh [build-dir]
#   QEL_TOFU                 the host (default: scripts/install-host.sh)
#   QEL_TFPLUGINDOCS_VERSION the checker's version (default below)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
version="${QEL_TFPLUGINDOCS_VERSION:-v0.25.0}"
cache="${QEL_HOST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/terraform-provider-qel}"

checker="$cache/tfplugindocs-$version/tfplugindocs"
if ! [ -x "$checker" ]; then
  command -v go >/dev/null || { echo "check-docs: the Go toolchain is needed to build tfplugindocs" >&2; exit 1; }
  GOBIN="$(dirname "$checker")" GOFLAGS= go install \
    "github.com/hashicorp/terraform-plugin-docs/cmd/tfplugindocs@$version" >&2
fi
tofu="${QEL_TOFU:-$(bash "$root/scripts/install-host.sh" | tail -n 1)}"
[ -x "$build/bin/terraform-provider-qel" ] || { echo "check-docs: build the plugin first ($build/bin)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The schema, through the host, from the built plugin (a dev override).
mkdir -p "$work/config" "$work/home"
cat >"$work/tofurc" <<HCL
provider_installation {
  dev_overrides {
    "zandor/qel" = "$build/bin"
  }
}
HCL
cat >"$work/config/main.tf" <<'HCL'
terraform {
  required_providers {
    qel = { source = "zandor/qel" }
  }
}
HCL
(cd "$work/config" && env -i PATH="$PATH" HOME="$work/home" TF_CLI_CONFIG_FILE="$work/tofurc" \
  CHECKPOINT_DISABLE=1 TF_IN_AUTOMATION=1 "$tofu" providers schema -json) >"$work/host-schema.json"
# The checker finds the schema under the provider's short name only, not
# under the host's full address (registry.opentofu.org/zandor/qel).
python3 - "$work/host-schema.json" "$work/schema.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
schemas = doc["provider_schemas"]
(address,) = [a for a in schemas if a.endswith("/zandor/qel")]
doc["provider_schemas"] = {"qel": schemas[address]}
json.dump(doc, open(sys.argv[2], "w"))
PY

# The checker reads a provider directory whose docs/ holds registry pages
# only; the project's other notes in docs/ are not registry pages.
provider="$work/terraform-provider-qel"
mkdir -p "$provider/docs"
cp "$root/docs/index.md" "$provider/docs/"
for dir in data-sources resources guides; do
  if compgen -G "$root/docs/$dir/*.md" >/dev/null; then cp -r "$root/docs/$dir" "$provider/docs/"; fi
done
echo "checking: $(cd "$provider/docs" && find . -name '*.md' | sort | tr '\n' ' ')"
"$checker" validate --provider-dir "$provider" --provider-name qel --providers-schema "$work/schema.json"
