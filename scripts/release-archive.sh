#!/usr/bin/env bash
# Packs the built plugin as a release in the registry's naming, and the
# simulator in an archive of its own:
#   <out-dir>/terraform-provider-qel_<version>_<os>_<arch>.zip   (holds terraform-provider-qel_v<version>)
#   <out-dir>/terraform-provider-qel_<version>_SHA256SUMS
#   <out-dir>/qel-sim_<version>_<os>_<arch>.zip                  (holds qel-sim; when it is built)
#   <out-dir>/qel-sim_<version>_SHA256SUMS
# The version is the CMake project version of the build directory. Prints
# the path of the plugin's archive.
#
# A release runs on any Linux of its architecture, so the plugin may need
# nothing of the machine but the C library (glibc 2.34 or later, with
# libgcc_s, which glibc's own package needs), OpenSSL 3 and libcurl 4
# (loaded when the plugin first calls out): a binary that needs any other
# shared library, or a newer glibc symbol, is refused.
#
#   scripts/release-archive.sh <out-dir> [build-dir]
#   scripts/release-archive.sh --check <binary>    the library check alone
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# check_libraries <binary>: prints what the binary needs and fails when it
# needs more than a release may.
check_libraries() {
  local binary="$1" needed versions bad=()
  needed="$(LC_ALL=C readelf -d -W "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')"
  versions="$(LC_ALL=C readelf -V -W "$binary" | sed -n 's/.*Name: \([^ ]*\).*/\1/p' | sort -uV)"
  echo "release-archive: $(basename "$binary") needs: $(echo $needed)" >&2
  echo "release-archive: symbol versions: $(echo "$versions" | grep -E '^GLIBC_' | tail -n 1) (newest glibc), $(echo "$versions" | grep -vE '^(GLIBC|GCC)_' | tr '\n' ' ')" >&2
  local lib
  for lib in $needed; do
    case "$lib" in
      libc.so.6 | libm.so.6 | libpthread.so.0 | libdl.so.2 | librt.so.1 | ld-linux-x86-64.so.2 | ld-linux-aarch64.so.1) ;;
      libgcc_s.so.1) ;;
      libssl.so.3 | libcrypto.so.3 | libcurl.so.4) ;;
      *) bad+=("$lib") ;;
    esac
  done
  local v
  while read -r v; do
    [ -n "$v" ] || continue
    case "$v" in
      GLIBC_*)
        # The newest of the two sorts first when it is newer than 2.34.
        [ "$(printf '%s\n' "${v#GLIBC_}" 2.34 | sort -V | tail -n 1)" = 2.34 ] || bad+=("$v")
        ;;
      GCC_* | OPENSSL_3.* | CURL_OPENSSL_4) ;;
      *) bad+=("$v") ;;
    esac
  done <<<"$versions"
  if [ ${#bad[@]} -gt 0 ]; then
    echo "release-archive: refused: $binary needs ${bad[*]}, beyond what a release may need (the C library 2.34, OpenSSL 3, libcurl 4); link it statically (cmake/QelPluginLink.cmake)" >&2
    return 1
  fi
  echo "release-archive: library check passed" >&2
}

if [ "${1:-}" = --check ]; then
  check_libraries "${2:?usage: release-archive.sh --check <binary>}"
  exit
fi

out="${1:?usage: release-archive.sh <out-dir> [build-dir]}"
build="${2:-$root/build}"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "release-archive: no project version in $build/CMakeCache.txt" >&2; exit 1; }
case "$(uname -m)" in
  x86_64) arch=amd64 ;;
  aarch64) arch=arm64 ;;
  *) arch="$(uname -m)" ;;
esac
platform="$(uname -s | tr '[:upper:]' '[:lower:]')_$arch"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" --strip --component provider >/dev/null
check_libraries "$stage/bin/terraform-provider-qel"

mkdir -p "$out"
out="$(cd "$out" && pwd)"

# pack <binary> <archive> <member>: one executable file in a zip. Python's
# zipfile needs no extra package; a fixed timestamp keeps the archive the
# same for the same binary.
pack() {
  python3 - "$@" <<'PY'
import sys, zipfile
binary, archive, member = sys.argv[1:]
info = zipfile.ZipInfo(member, date_time=(1980, 1, 1, 0, 0, 0))
info.external_attr = (0o100755 << 16)  # a regular, executable file
info.compress_type = zipfile.ZIP_DEFLATED
with open(binary, "rb") as f, zipfile.ZipFile(archive, "w") as z:
    z.writestr(info, f.read())
PY
}

name="terraform-provider-qel_${version}_${platform}.zip"
pack "$stage/bin/terraform-provider-qel" "$out/$name" "terraform-provider-qel_v$version"
(cd "$out" && sha256sum "$name" >"terraform-provider-qel_${version}_SHA256SUMS")

# The simulator, for running the quickstart's loop from a release; a tree
# that built only the plugin has none to ship.
if [ -x "$build/sim/qel-sim" ]; then
  cmake --install "$build" --prefix "$stage" --strip --component qel-sim >/dev/null
  sim="qel-sim_${version}_${platform}.zip"
  pack "$stage/bin/qel-sim" "$out/$sim" qel-sim
  (cd "$out" && sha256sum "$sim" >"qel-sim_${version}_SHA256SUMS")
else
  echo "release-archive: $build/sim/qel-sim is not built; no qel-sim archive" >&2
fi
echo "$out/$name"
