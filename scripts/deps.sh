#!/usr/bin/env bash
# Installs the Debian packages a task needs. Idempotent: does nothing when
# every package is already installed.
#
#   scripts/deps.sh [group...]     default: every group (scripts/test.sh)
#   build   the plugin and qel-sim (scripts/quickstart.sh needs only this)
#   test    the unit and end-to-end tests (GoogleTest, the zoneinfo files)
#   fuzz    the fuzz targets (scripts/fuzz.sh)
#   bench   the benchmarks in bench/
set -euo pipefail

build=(
  g++ cmake ninja-build pkg-config
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  libmsgpack-cxx-dev
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libssl-dev openssl
  libhowardhinnant-date-dev
  libcpp-httplib-dev
  python3 curl ca-certificates
)
test=(libgtest-dev libgmock-dev googletest tzdata)
# clang 16 is the first Debian clang that compiles our C++23; libFuzzer and
# the sanitizers' runtimes are in libclang-rt-16-dev.
fuzz=(clang-16 libclang-rt-16-dev)
bench=(libbenchmark-dev)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build test fuzz bench)
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    build) packages+=("${build[@]}") ;;
    test) packages+=("${build[@]}" "${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    bench) packages+=("${build[@]}" "${bench[@]}") ;;
    *) echo "usage: scripts/deps.sh [build|test|fuzz|bench]..." >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
read -r -a missing <<<"$(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')"

echo "deps: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
