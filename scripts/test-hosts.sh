#!/usr/bin/env bash
# Runs the end-to-end tests against every host we claim to support, prints
# a table of host by result, and writes that table into docs/compatibility.md
# (between its "Last run" heading and the notes below the table). Not part
# of the test command.
#
# It needs a full build with the end-to-end tests (`bash scripts/build.sh
# build -DQEL_WERROR=ON`, as scripts/test.sh makes it; the quickstart's
# tree has no tests) and builds each host once into the cache
# (scripts/install-host.sh, which fetches a Go when the one on PATH is too
# old): about 2 to 3 minutes a host the first time, then seconds. Each
# host's end-to-end run takes a few minutes more.
#
# Exits 1 when any host failed a test or could not be built.
#
#   scripts/test-hosts.sh [build-dir]
#   QEL_HOSTS      blank-separated hosts to run instead of the default list,
#                  each "tofu@<version>", "tofu@newest" or "terraform@<version>"
#   QEL_E2E_JOBS   end-to-end tests run side by side for each host (ctest -j;
#                  default 6): fewer on a small machine, where the tests'
#                  timing assertions suffer from too many at once
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cd "$root"

ctest --test-dir "$build" -N -L e2e 2>/dev/null | grep -q 'Total Tests: [1-9]' || {
  echo "test-hosts: $build has no end-to-end tests; build it with the tests first (bash scripts/build.sh $build -DQEL_WERROR=ON)" >&2
  exit 1
}

read -r -a hosts <<<"${QEL_HOSTS:-tofu@v1.6.0 tofu@v1.10.10 tofu@newest terraform@v1.5.7}"

newest_tofu() {
  (cd "${TMPDIR:-/tmp}" && GOFLAGS= go list -m -versions github.com/opentofu/opentofu) |
    tr ' ' '\n' | grep -E '^v[0-9]+\.[0-9]+\.[0-9]+$' | sort -V | tail -n 1
}

logs="$build/host-matrix"
mkdir -p "$logs"
results=()
failed=0
pinned="$(sed -n 's/.*QEL_TOFU_VERSION:-\(v[0-9.]*\)}.*/\1/p' scripts/install-host.sh | head -n 1)"
for entry in "${hosts[@]}"; do
  host="${entry%@*}"
  version="${entry#*@}"
  note=""
  if [ "$version" = newest ]; then
    version="$(newest_tofu)"
    note=" (newest the Go module proxy serves)"
  fi
  [ "$host" = tofu ] && [ "$version" = "$pinned" ] && note=" (pinned)"
  case "$host" in
    tofu) label="OpenTofu $version$note" ;;
    terraform) label="Terraform $version$note" ;;
    *) label="$host $version$note" ;;
  esac
  log="$logs/$host-$version.log"
  echo "== $host $version (log: $log)"
  if ! bin="$(bash scripts/install-host.sh "$host" "$version" 2>"$log.build")"; then
    echo "test-hosts: $host $version was not built: $(tail -n 1 "$log.build")" >&2
    results+=("$label|not built (its log: host-matrix/$host-$version.log.build)")
    failed=1
    continue
  fi
  if QEL_TOFU="$bin" ctest --test-dir "$build" -L e2e -j "${QEL_E2E_JOBS:-6}" --output-on-failure >"$log" 2>&1; then
    # "100% tests passed, 0 tests failed out of 33"
    total="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | head -n 1)"
    results+=("$label|passed ($total of $total)")
  else
    results+=("$label|FAILED ($(grep -E 'tests passed|tests failed' "$log" | head -n 1))")
    failed=1
  fi
done

table="$(
  echo "| host | end-to-end tests |"
  echo "|---|---|"
  for r in "${results[@]}"; do echo "| ${r%%|*} | ${r#*|} |"; done
)"
echo
echo "$table"

# docs/compatibility.md: the heading of the last run and its table are
# replaced; the notes after the table stay as they are.
doc=docs/compatibility.md
python3 - "$doc" "$(date -u +%Y-%m-%d)" "${QEL_E2E_JOBS:+QEL_E2E_JOBS=$QEL_E2E_JOBS }scripts/test-hosts.sh" "$table" <<'PY'
import re, sys
path, day, command, table = sys.argv[1:]
text = open(path).read()
heading = f"## Last run ({day}, `{command}`)"
block = re.compile(r"^## Last run[^\n]*\n\n(?:\|[^\n]*\n)+", re.M)
if block.search(text):
    text = block.sub(lambda _: heading + "\n\n" + table + "\n", text, count=1)
else:
    text = text.rstrip("\n") + "\n\n" + heading + "\n\n" + table + "\n"
open(path, "w").write(text)
PY
echo "test-hosts: the table is in $doc"
exit "$failed"
