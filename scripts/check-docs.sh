#!/usr/bin/env bash
# Checks the registry pages of docs/: the resource and data-source pages
# must be what scripts/generate-docs.sh renders from templates/, examples/
# and the plugin's schema (so docs and schema never drift apart), and all
# pages (index.md, data-sources/, resources/, guides/, whatever of them
# exists) must pass the registry's own checker, `tfplugindocs validate`,
# against the schema as the host reports it (`providers schema -json`).
# Nothing is built with Go but the tool itself, once, into the cache.
#
#   scripts/check-docs.sh [build-dir]
#   QEL_TOFU                 the host (default: scripts/install-host.sh)
#   QEL_TFPLUGINDOCS_VERSION the tool's version (scripts/tfplugindocs.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
checker="$(bash "$root/scripts/tfplugindocs.sh")"
QEL_TOFU="${QEL_TOFU:-$(bash "$root/scripts/install-host.sh" | tail -n 1)}"
export QEL_TOFU

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "generating the resource and data-source pages afresh"
bash "$root/scripts/generate-docs.sh" "$build" "$work/generated"
stale=0
for dir in resources data-sources; do
  diff -ruN "$root/docs/$dir" "$work/generated/$dir" >>"$work/stale.diff" || stale=1
done
if [ "$stale" -ne 0 ]; then
  cat "$work/stale.diff" >&2
  echo "check-docs: docs/resources or docs/data-sources differ from what the templates, examples and schema give;" \
    "run scripts/generate-docs.sh and commit the result" >&2
  exit 1
fi

bash "$root/scripts/provider-schema.sh" "$build" "$work/schema.json"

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
