#!/usr/bin/env bash
# Packs the built plugin as a release in the registry's naming:
#   <out-dir>/terraform-provider-qel_<version>_<os>_<arch>.zip   (holds terraform-provider-qel_v<version>)
#   <out-dir>/terraform-provider-qel_<version>_SHA256SUMS
# The version is the CMake project version of the build directory. Prints
# the path of the archive.
#
#   scripts/release-archive.sh <out-dir> [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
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
cmake --install "$build" --prefix "$stage" --strip >/dev/null

mkdir -p "$out"
out="$(cd "$out" && pwd)"
name="terraform-provider-qel_${version}_${platform}.zip"
# Python's zipfile needs no extra package; a fixed timestamp keeps the
# archive the same for the same binary.
python3 - "$stage/bin/terraform-provider-qel" "$out/$name" "terraform-provider-qel_v$version" <<'PY'
import sys, zipfile
binary, archive, member = sys.argv[1:]
info = zipfile.ZipInfo(member, date_time=(1980, 1, 1, 0, 0, 0))
info.external_attr = (0o100755 << 16)  # a regular, executable file
info.compress_type = zipfile.ZIP_DEFLATED
with open(binary, "rb") as f, zipfile.ZipFile(archive, "w") as z:
    z.writestr(info, f.read())
PY
(cd "$out" && sha256sum "$name" > "terraform-provider-qel_${version}_SHA256SUMS")
echo "$out/$name"
