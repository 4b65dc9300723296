#!/usr/bin/env python3
"""Refreshing many SDDCs through the real host, one at a time and ten at once.

qel-sim (tasks end at once) gets --sddcs SDDCs through `tofu apply`; then
every API reply is held for --latency-ms and `tofu plan -refresh-only` runs
at -parallelism=1 and at -parallelism=10, --rounds times each, interleaved.
For each run it prints the command's wall time, the read window (from the
first SDDC read the simulator logged to the last, plus one reply's
latency: the part that parallelism can shrink) and the plugin's peak
resident memory, then the ratios of the medians.

    bench/scale_refresh.py [--sddcs 100] [--latency-ms 50] [--rounds 2] [--plugin BINARY] [--build-dir DIR]

The host comes from QEL_TOFU (or scripts/install-host.sh); qel-sim from the
build directory (default: build/).
"""

import argparse
import datetime
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

REPO = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "bench"))
import harness  # noqa: E402  (the end-to-end tests' host and simulator drivers)
from proc_watch import PeakMemoryWatch  # noqa: E402

SDDC_READ = re.compile(r"^/qel/api/orgs/[^/]+/sddcs/[^/]+$")


def config(sim, count):
    return (sim.provider_block() +
            'resource "qel_sddc" "s" {\n'
            f'  count              = {count}\n'
            '  sddc_name          = "scale-${count.index}"\n'
            '  num_host           = 1\n'
            '  region             = "US_WEST_2"\n'
            '  host_instance_type = "I3_METAL"\n'
            '}\n')


def run_host(work, *args):
    """Runs tofu; (exit code, stderr, wall seconds, the plugins' highest peak RSS in kB, their CPU seconds)."""
    started = time.monotonic()
    host = subprocess.Popen([work.tofu_bin, *args], cwd=work.dir, env=dict(work.base_env),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    with PeakMemoryWatch(host.pid) as watch:
        _, stderr = host.communicate(timeout=3600)
    return host.returncode, stderr, time.monotonic() - started, watch.highest_kb(), watch.cpu_seconds()


def log_time(entry):
    return datetime.datetime.strptime(entry["time"], "%Y-%m-%dT%H:%M:%S.%fZ")


def read_window(requests, latency_ms):
    reads = [r for r in requests if r["method"] == "GET" and SDDC_READ.match(r["path"])]
    if not reads:
        return 0.0, 0
    first, last = min(map(log_time, reads)), max(map(log_time, reads))
    return (last - first).total_seconds() + latency_ms / 1000, len(reads)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sddcs", type=int, default=100)
    parser.add_argument("--latency-ms", type=int, default=50)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--plugin", help="plugin binary (default: <build-dir>/bin/terraform-provider-qel)")
    parser.add_argument("--build-dir", default=str(REPO / "build"))
    args = parser.parse_args()

    plugin = pathlib.Path(args.plugin or pathlib.Path(args.build_dir) / "bin" / "terraform-provider-qel").resolve()
    os.environ["QEL_PROVIDER_BINARY"] = str(plugin)
    os.environ["QEL_BUILD_DIR"] = str(pathlib.Path(args.build_dir).resolve())
    with tempfile.TemporaryDirectory(prefix="scale-refresh-") as tmp:
        sim = harness.Sim(pathlib.Path(tmp) / "sim", task_seconds=0)
        try:
            work = harness.Workspace(pathlib.Path(tmp) / "work", harness.tofu_path(), plugin.parent)
            work.write(harness.REQUIRED_PROVIDERS + config(sim, args.sddcs))
            code, stderr, took, _, _ = run_host(work, "apply", "-no-color", "-input=false", "-auto-approve",
                                             "-parallelism=50")
            if code != 0:
                sys.exit(f"creating {args.sddcs} SDDCs failed:\n{stderr[-3000:]}")
            print(f"{args.sddcs} SDDCs created in {took:.1f} s; qel-sim now holds every reply {args.latency_ms} ms")
            sim.admin("POST", "/faults", {"latency_ms": args.latency_ms})

            results = {1: [], 10: []}
            for _ in range(args.rounds):
                for parallelism in results:
                    logged = len(sim.requests())
                    code, stderr, took, peak_kb, cpu = run_host(work, "plan", "-refresh-only", "-no-color",
                                                           "-input=false", f"-parallelism={parallelism}")
                    if code != 0:
                        sys.exit(f"refresh at -parallelism={parallelism} failed:\n{stderr[-3000:]}")
                    window, reads = read_window(sim.requests()[logged:], args.latency_ms)
                    results[parallelism].append((took, window, peak_kb))
                    print(f"-parallelism={parallelism:<3} wall {took:6.2f} s   read window {window:6.2f} s "
                          f"({reads} reads)   plugin peak RSS {peak_kb / 1024:.1f} MB, CPU {cpu:.2f} s")
        finally:
            sim.stop()

    def med(p, i):
        return statistics.median(r[i] for r in results[p])

    print()
    print(f"medians over {args.rounds} rounds, {args.sddcs} SDDCs, {args.latency_ms} ms latency, "
          f"load average {' '.join(open('/proc/loadavg').read().split()[:3])}")
    print(f"wall:        p1 {med(1, 0):.2f} s  p10 {med(10, 0):.2f} s  ratio {med(10, 0) / med(1, 0):.3f}")
    print(f"read window: p1 {med(1, 1):.2f} s  p10 {med(10, 1):.2f} s  ratio {med(10, 1) / med(1, 1):.3f} "
          "(goal: at most 0.125)")
    print(f"plugin peak RSS: {max(r[2] for rs in results.values() for r in rs) / 1024:.1f} MB")


if __name__ == "__main__":
    main()
