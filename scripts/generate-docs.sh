#!/usr/bin/env bash
# Renders the resource and data-source pages of docs/ with the registry's
# docs tool, `tfplugindocs generate`: the prose from templates/, the
# examples from examples/resources/ and examples/data-sources/, the
# attribute lists from the built plugin's schema as the host reports it.
# docs/index.md is written by hand and left alone. Run it after changing a
# schema, a template or an example, and commit the result;
# scripts/check-docs.sh fails while the committed pages differ from it.
#
#   scripts/generate-docs.sh [build-dir] [out-dir]   (out-dir default: docs)
#   QEL_TOFU   the host (default: scripts/install-host.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs}"
tool="$(bash "$root/scripts/tfplugindocs.sh")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash "$root/scripts/provider-schema.sh" "$build" "$work/schema.json"

# The tool works on a provider directory; it writes a default index page
# unless it finds one, so the hand-written one goes in as a plain file.
provider="$work/terraform-provider-qel"
mkdir -p "$provider"
cp -r "$root/templates" "$provider/templates"
cp -r "$root/examples" "$provider/examples"
cp "$root/docs/index.md" "$provider/templates/index.md"
(cd "$provider" && "$tool" generate --provider-name qel --rendered-provider-name qel \
  --providers-schema "$work/schema.json" >"$work/generate.log" 2>&1) ||
  { cat "$work/generate.log" >&2; exit 1; }

mkdir -p "$out"
for dir in resources data-sources; do
  rm -rf "${out:?}/$dir"
  cp -r "$provider/docs/$dir" "$out/$dir"
done
