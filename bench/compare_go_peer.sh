#!/usr/bin/env bash
# Our plugin side by side with a provider built on the Go plugin framework
# (terraform-provider-time v0.14.2, built from its Go module), on the same
# machine, in interleaved runs; then the JSON codec against the bare JSON
# library, and what an empty gRPC call costs each plugin. Prints each ratio
# against its goal (docs/performance.md).
#
#   bench/compare_go_peer.sh [--runs N]
#
#   QEL_BENCH_BUILD   build tree for the benchmarks (default: build-bench)
#   QEL_PEER_CACHE    where the Go peer is installed (default:
#                     ~/.cache/terraform-provider-qel/bench-peer)
#
# Without the Go toolchain the peer's columns stay empty and only our own
# figures and the codec ratios are printed. On a shared machine, pin the
# run to cores of its own (taskset -c ...) and read the load it prints.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=30
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N]" >&2; exit 2 ;;
  esac
done
build="${QEL_BENCH_BUILD:-$root/build-bench}"
cache="${QEL_PEER_CACHE:-$HOME/.cache/terraform-provider-qel/bench-peer}"
peer_version=v0.14.2
peer="$cache/$peer_version/terraform-provider-time"

QEL_BUILD_TARGETS="terraform-provider-qel bench_plugin_startup bench_grpc_call_floor rest_codec_bench" \
  bash "$root/scripts/build.sh" "$build" -DQEL_BENCH=ON >&2
ours="$build/bin/terraform-provider-qel"

if [ ! -x "$peer" ] && command -v go >/dev/null; then
  echo "building the Go peer terraform-provider-time@$peer_version into $cache" >&2
  mkdir -p "$cache/$peer_version"
  GOBIN="$cache/$peer_version" GOFLAGS=-mod=mod go install "github.com/hashicorp/terraform-provider-time@$peer_version" >&2
fi
plugins=("$ours")
[ -x "$peer" ] && plugins+=("$peer")

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_plugin_startup" --runs "$runs" "${plugins[@]}" | tee "$out/startup.txt" >&2
"$build/bench/rest_codec_bench" --benchmark_filter='/1000$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/codec.json" 2>/dev/null
"$build/bench/bench_grpc_call_floor" --calls 20000 --threads 10 "${plugins[@]}" | tee "$out/floor.txt" >&2
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$out/startup.txt" "$out/codec.json" "$ours" "$peer" "$load_before" "$load_after" "$runs" "$out/floor.txt" <<'EOF'
import json
import os
import sys

startup_file, codec_file, ours, peer, load_before, load_after, runs, floor_file = sys.argv[1:]
summary = {}
for line in open(startup_file):
    if line.startswith("summary "):
        _, binary, *fields = line.split()
        summary[binary] = {k: float(v) for k, v in (f.split("=") for f in fields if not f.startswith("protocol="))}
        summary[binary]["protocol"] = next(f.split("=")[1] for f in fields if f.startswith("protocol="))
median = {b["name"].split("_median")[0]: b["cpu_time"] for b in json.load(open(codec_file))["benchmarks"]
          if b.get("aggregate_name") == "median"}
unit = {b["name"].split("_median")[0]: b["time_unit"] for b in json.load(open(codec_file))["benchmarks"]}

def ms(name):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit[name]]
    return median[name] * scale

ours_s, peer_s = summary[ours], summary.get(peer)
rows = [
    ("process start to schema served (ms)", ours_s["schema_ms"], peer_s and peer_s["schema_ms"], 0.5),
    ("bare start to exit (ms)", ours_s["bare_ms"], peer_s and peer_s["bare_ms"], 0.5),
    ("peak RSS at schema served (MB)", ours_s["rss_kb"] / 1024, peer_s and peer_s["rss_kb"] / 1024, 0.7),
    ("serialize a 1000-host record vs bare dump (ms)", ms("BM_SerializeLargeRecord/1000"),
     ms("BM_BareJsonDump/1000"), 2.0),
    ("decode + convert vs bare parse (ms)", ms("BM_DecodeLargeReply/1000"), ms("BM_BareJsonParse/1000"), 1.5),
]
print(f"machine: {os.cpu_count()} cores, load average {load_before} before, {load_after} after")
print(f"start-up: medians of {runs} interleaved runs; codec: medians of 5 repetitions (CPU time)")
protocols = f"ours protocol {ours_s['protocol']}" + (f", peer protocol {peer_s['protocol']}" if peer_s else "")
print(f"plugins: {protocols}")
print()
print("| metric | ours | Go peer / floor | ratio | goal | met |")
print("|---|---|---|---|---|---|")
for name, mine, theirs, goal in rows:
    if theirs is None:
        print(f"| {name} | {mine:.2f} | (no Go toolchain) | | at most {goal:g} | |")
        continue
    ratio = mine / theirs
    print(f"| {name} | {mine:.2f} | {theirs:.2f} | {ratio:.2f} | at most {goal:g} | {'yes' if ratio <= goal else 'no'} |")

# The floor under every call: not a goal, the cost of the gRPC server
# itself, which bounds what a read or a plan call can cost.
floor = {}
for line in open(floor_file):
    if line.startswith("call-floor "):
        _, binary, *fields = line.split()
        floor[binary] = dict(f.split("=") for f in fields)
if ours in floor:
    mine = floor[ours]
    text = f"{float(mine['cpu_ms_per_call']):.3f} ms ({float(mine['system_ms_per_call']):.3f} system)"
    if peer in floor:
        text += f", Go peer {float(floor[peer]['cpu_ms_per_call']):.3f} ms ({float(floor[peer]['system_ms_per_call']):.3f} system)"
    print()
    print(f"empty gRPC call, plugin CPU, {mine['threads']} client threads: ours {text}")
EOF
