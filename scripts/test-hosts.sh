#!/usr/bin/env bash
# Runs the end-to-end tests against every host we claim to support and
# prints a table of host by result. Each host is built once into the cache
# (scripts/install-host.sh) and reused afterwards. Not part of the test
# command: the first run builds four hosts, minutes each.
#
#   scripts/test-hosts.sh [build-dir]
#   QEL_HOSTS  blank-separated hosts to run instead of the default list,
#              each "tofu@<version>", "tofu@newest" or "terraform@<version>"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cd "$root"

read -r -a hosts <<<"${QEL_HOSTS:-tofu@v1.6.0 tofu@v1.10.10 tofu@newest terraform@v1.5.7}"

newest_tofu() {
  (cd "${TMPDIR:-/tmp}" && GOFLAGS= go list -m -versions github.com/opentofu/opentofu) |
    tr ' ' '\n' | grep -E '^v[0-9]+\.[0-9]+\.[0-9]+$' | sort -V | tail -n 1
}

logs="$build/host-matrix"
mkdir -p "$logs"
results=()
for entry in "${hosts[@]}"; do
  host="${entry%@*}"
  version="${entry#*@}"
  [ "$version" = newest ] && version="$(newest_tofu)"
  log="$logs/$host-$version.log"
  echo "== $host $version (log: $log)"
  if ! bin="$(bash scripts/install-host.sh "$host" "$version" 2>"$log.build")"; then
    results+=("$host $version|not built (see $log.build)")
    continue
  fi
  if QEL_TOFU="$bin" ctest --test-dir "$build" -L e2e -j "${QEL_E2E_JOBS:-6}" --output-on-failure >"$log" 2>&1; then
    results+=("$host $version|passed: $(grep -E 'tests passed' "$log" | head -n 1)")
  else
    results+=("$host $version|FAILED: $(grep -E 'tests passed|tests failed' "$log" | head -n 1)")
  fi
done

echo
echo "| host | end-to-end tests |"
echo "|---|---|"
for r in "${results[@]}"; do echo "| ${r%%|*} | ${r#*|} |"; done
