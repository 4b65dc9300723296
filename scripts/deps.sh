#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: does nothing when every package is already installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  libmsgpack-cxx-dev
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libssl-dev openssl
  libhowardhinnant-date-dev tzdata
  libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 curl ca-certificates
  # the fuzz targets (scripts/fuzz.sh): clang 16 is the first Debian clang
  # that compiles our C++23; libFuzzer and the sanitizers' runtimes are in
  # libclang-rt-16-dev
  clang-16 libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
