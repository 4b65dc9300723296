#!/usr/bin/env python3
"""Wake-ups of a plugin whose handler waits on the service.

The real host plans a configuration with one data source against qel-sim,
which holds every API reply for --latency-ms. While the plugin waits (the
token exchange of its configure step, then the read), this counts for
--seconds the context switches of each of its threads (voluntary and not,
from /proc/<pid>/task/*/status) and its CPU time, and prints them by thread
name. A thread blocked on the HTTP socket shows its transport's own timer;
every other thread should stay at zero.

    bench/idle_wakeups.py [--plugin BINARY] [--build-dir DIR] [--latency-ms N] [--seconds S]

The host comes from QEL_TOFU (or scripts/install-host.sh); qel-sim from the
build directory (default: the one holding the plugin's bin/ directory).
"""

import argparse
import collections
import os
import pathlib
import subprocess
import sys
import tempfile
import time

REPO = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(REPO / "bench"))
import harness  # noqa: E402  (the end-to-end tests' host and simulator drivers)
from proc_watch import plugin_children  # noqa: E402

def thread_switches(pid):
    """{tid: (name, voluntary + nonvoluntary switches)} of a process now."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            name = pathlib.Path(f"/proc/{pid}/task/{tid}/comm").read_text().strip()
            status = pathlib.Path(f"/proc/{pid}/task/{tid}/status").read_text()
        except OSError:
            continue  # ended meanwhile
        count = 0
        for line in status.splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                count += int(line.split()[1])
        out[tid] = (name, count)
    return out


def cpu_seconds(pid):
    """CPU time of the live threads, in nanoseconds' precision (schedstat)."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(pathlib.Path(f"/proc/{pid}/task/{tid}/schedstat").read_text().split()[0])
        except OSError:
            continue
    return total / 1e9


def measure(pid, seconds):
    before, cpu_before = thread_switches(pid), cpu_seconds(pid)
    time.sleep(seconds)
    after, cpu_after = thread_switches(pid), cpu_seconds(pid)
    by_name = collections.defaultdict(lambda: [0, 0])  # name -> [threads, switches]
    for tid, (name, count) in after.items():
        by_name[name][0] += 1
        by_name[name][1] += count - before.get(tid, (name, 0))[1]
    return by_name, len(after), cpu_after - cpu_before


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--plugin", help="plugin binary (default: <build-dir>/bin/terraform-provider-qel)")
    parser.add_argument("--build-dir", default=str(REPO / "build"))
    parser.add_argument("--latency-ms", type=int, default=8000)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--strace", metavar="FILE",
                        help="after the count, trace the plugin's waits for as long again into FILE")
    args = parser.parse_args()
    if args.latency_ms / 1000 < args.seconds * (2 if args.strace else 1) + 2:
        parser.error("--latency-ms must exceed the measured window (twice with --strace) by two seconds")

    plugin = pathlib.Path(args.plugin or pathlib.Path(args.build_dir) / "bin" / "terraform-provider-qel").resolve()
    os.environ["QEL_PROVIDER_BINARY"] = str(plugin)
    os.environ["QEL_BUILD_DIR"] = str(pathlib.Path(args.build_dir).resolve())
    with tempfile.TemporaryDirectory(prefix="idle-wakeups-") as tmp:
        sim = harness.Sim(pathlib.Path(tmp) / "sim", "--latency-ms", str(args.latency_ms))
        try:
            work = harness.Workspace(pathlib.Path(tmp) / "work", harness.tofu_path(), plugin.parent)
            work.write_config(sim.provider_block(), 'data "qel_org" "this" {}\n')
            env = dict(work.base_env)
            host = subprocess.Popen([work.tofu_bin, "plan", "-no-color", "-input=false"], cwd=work.dir, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            # The host first starts the plugin for its schema alone; the one
            # that lives on is the one waiting on the service.
            pid, seen_since = None, None
            deadline = time.monotonic() + 60
            while pid is None and time.monotonic() < deadline and host.poll() is None:
                children = plugin_children(host.pid)
                if children and seen_since and seen_since[0] == children[0] and time.monotonic() - seen_since[1] > 1.5:
                    pid = children[0]
                elif children and (not seen_since or seen_since[0] != children[0]):
                    seen_since = (children[0], time.monotonic())
                time.sleep(0.05)
            if pid is None:
                host.kill()
                sys.exit("no plugin process stayed up long enough: " + host.communicate()[1].decode()[-2000:])
            by_name, threads, cpu = measure(pid, args.seconds)
            if args.strace:
                subprocess.run(["timeout", str(args.seconds), "strace", "-f", "-tt", "-o", args.strace,
                                "-e", "trace=futex,epoll_wait,epoll_pwait,poll,ppoll,nanosleep,clock_nanosleep",
                                "-p", str(pid)], stderr=subprocess.DEVNULL)
            host.wait(timeout=args.latency_ms / 1000 * 3 + 60)
        finally:
            sim.stop()

    total = sum(switches for _, switches in by_name.values())
    print(f"plugin: {plugin}")
    print(f"window: {args.seconds:g} s while a handler waits (qel-sim latency {args.latency_ms} ms)")
    print(f"threads: {threads}   CPU: {cpu * 1000 / args.seconds:.2f} ms/s   "
          f"wake-ups: {total} ({total / args.seconds:.1f}/s)")
    for name, (count, switches) in sorted(by_name.items(), key=lambda item: -item[1][1]):
        print(f"  {name:<20} threads {count:>3}   wake-ups {switches:>5} ({switches / args.seconds:.1f}/s)")


if __name__ == "__main__":
    main()
