#!/usr/bin/env bash
# Lays out a filesystem mirror of the built plugin that OpenTofu and
# Terraform install from without a registry:
#   <mirror>/registry.opentofu.org/zandor/qel/<version>/<os>_<arch>/terraform-provider-qel_v<version>
#   <mirror>/registry.terraform.io/zandor/qel/<version>/<os>_<arch>/terraform-provider-qel_v<version>
# With --packed the release archive itself goes to
# <mirror>/<host>/zandor/qel/ instead (the host's packed layout). The files
# come from the release archive, checked against its SHA256SUMS, so the
# mirror holds exactly what a release ships.
#
#   scripts/mirror.sh [--packed] <mirror-dir> [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
packed=0
if [ "${1:-}" = --packed ]; then
  packed=1
  shift
fi
mirror="${1:?usage: mirror.sh [--packed] <mirror-dir> [build-dir]}"
build="${2:-$root/build}"

dist="$(mktemp -d)"
trap 'rm -rf "$dist"' EXIT
archive="$(bash "$root/scripts/release-archive.sh" "$dist" "$build")"
(cd "$dist" && sha256sum --quiet -c ./*_SHA256SUMS)

# terraform-provider-qel_<version>_<os>_<arch>.zip
stem="$(basename "$archive" .zip)"
platform="${stem#terraform-provider-qel_*_}"
version="${stem#terraform-provider-qel_}"
version="${version%_"$platform"}"

for host in registry.opentofu.org registry.terraform.io; do
  dir="$mirror/$host/zandor/qel"
  if [ "$packed" = 1 ]; then
    mkdir -p "$dir"
    cp "$archive" "$dir/"
  else
    rm -rf "${dir:?}/$version/$platform"
    mkdir -p "$dir/$version/$platform"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$archive" "$dir/$version/$platform"
    chmod 0755 "$dir/$version/$platform/terraform-provider-qel_v$version"
  fi
done
echo "$mirror"
