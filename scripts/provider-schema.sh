#!/usr/bin/env bash
# Writes the plugin's schema as the host reports it (`providers schema
# -json`, through a dev override on the built plugin) in the form the docs
# tool reads: under the provider's short name "qel".
#
#   scripts/provider-schema.sh <build-dir> <out.json>
#   QEL_TOFU   the host (default: scripts/install-host.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?provider-schema: name the build directory}"
out="${2:?provider-schema: name the output file}"
build="$(cd "$build" && pwd)"  # the host reads the override from elsewhere
[ -x "$build/bin/terraform-provider-qel" ] || { echo "provider-schema: build the plugin first ($build/bin)" >&2; exit 1; }
tofu="${QEL_TOFU:-$(bash "$root/scripts/install-host.sh" | tail -n 1)}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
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
# The tool finds the schema under the provider's short name only, not
# under the host's full address (registry.opentofu.org/zandor/qel).
python3 - "$work/host-schema.json" "$out" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
schemas = doc["provider_schemas"]
(address,) = [a for a in schemas if a.endswith("/zandor/qel")]
doc["provider_schemas"] = {"qel": schemas[address]}
json.dump(doc, open(sys.argv[2], "w"))
PY
