#!/usr/bin/env python3
"""The plugin's CPU per ReadResource and per PlanResourceChange, next to a bare HTTP GET.

Seeds --sddcs SDDCs (default 1000) in qel-sim through the real host, as two
resource blocks of half as many each, so that the state matches; then runs,
interleaved over --rounds, `plan -refresh-only` and `plan -refresh=false` at
two sizes: the first block alone (`-target`) and both. Each plugin process
the host starts runs under a small launcher that takes the process's exact
CPU time (user and system, from wait4) when it ends; the CPU of all the
plugins of one command, at the larger size less at the smaller, divided by
the difference in resources, is the marginal cost of one call (the start,
configuration and schema calls of each command cancel out). In the same run
one `curl` process GETs the same SDDC reply --gets times over one kept-alive
connection; its CPU per GET is the floor a read is compared with.

    bench/per_call.py [--sddcs 1000] [--rounds 3] [--parallelism 10] [--gets 2000] [--against BINARY] [--perf DIR] [--callgrind DIR]

`--against` measures another plugin binary (an older build, a trial) in the
same run: the same workspace, simulator and load, its commands interleaved
with ours.

The plugin and qel-sim come from the build tree QEL_BENCH_BUILD (default
build-release/, which should be a Release build); the host from QEL_TOFU (or
scripts/install-host.sh). The last line reads

    per-call: read_ms=X plan_ms=Y curl_get_ms=Z

(milliseconds of CPU, plain numbers) for comparing commits.
"""

import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

REPO = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402  (the end-to-end tests' host and simulator drivers)

SDDCS_PATH = f"/qel/api/orgs/{harness.Sim.ORG_ID}/sddcs"

# Runs the plugin the file `chosen` names as its child and appends "<cpu
# seconds> <peak RSS kB> <system seconds>" to the record file when it ends.
# Signals the host sends go on to the plugin.
LAUNCHER = """#!/usr/bin/python3 -S
import os, signal, sys
chosen, record, perf, callgrind = {chosen!r}, {record!r}, {perf!r}, {callgrind!r}
with open(chosen) as f:
    real = f.read().strip()
pid = os.fork()
if pid == 0:
    if perf:
        out = os.path.join(perf, "plugin-" + str(os.getpid()) + ".data")
        os.execvp("perf", ["perf", "record", "-q", "-F", "4000", "-g", "-o", out, "--", real] + sys.argv[1:])
    if callgrind:
        out = os.path.join(callgrind, "plugin-" + str(os.getpid()) + ".out")
        os.execvp("valgrind", ["valgrind", "-q", "--tool=callgrind", "--callgrind-out-file=" + out, real]
                  + sys.argv[1:])
    os.execv(real, [real] + sys.argv[1:])
for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(sig, lambda s, _f: os.kill(pid, s))
while True:
    try:
        _, status, usage = os.wait4(pid, 0)
        break
    except InterruptedError:
        continue
with open(record, "a") as out:
    out.write(f"{{usage.ru_utime + usage.ru_stime:.6f}} {{usage.ru_maxrss}} {{usage.ru_stime:.6f}}\\n")
code = os.waitstatus_to_exitcode(status)
os._exit(code if code >= 0 else 128 - code)
"""


def config(sim, half):
    blocks = []
    for name in ("a", "b"):
        blocks.append(f'resource "qel_sddc" "{name}" {{\n'
                      f'  count              = {half}\n'
                      f'  sddc_name          = "per-call-{name}-${{count.index}}"\n'
                      '  num_host           = 1\n'
                      '  region             = "US_WEST_2"\n'
                      '  host_instance_type = "I3_METAL"\n'
                      '}\n')
    return harness.REQUIRED_PROVIDERS + sim.provider_block() + "".join(blocks)


class Result:
    """One plugin's marginal costs per round and its peak memory per size."""

    def __init__(self, name):
        self.name = name
        self.marginal = {"read": [], "plan": []}
        self.marginal_system = {"read": [], "plan": []}
        self.peaks = {}


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


class Plugins:
    """The launcher directory the host takes the plugin from, and what it recorded."""

    def __init__(self, directory, real, perf=None, callgrind=None):
        directory.mkdir(parents=True, exist_ok=True)
        self.dir = directory
        self.record = directory / "cpu.txt"
        self.chosen = directory / "chosen"
        self.use(real)
        launcher = directory / "terraform-provider-qel"
        launcher.write_text(
            LAUNCHER.format(chosen=str(self.chosen), record=str(self.record), perf=perf and str(perf),
                            callgrind=callgrind and str(callgrind)))
        launcher.chmod(0o755)

    def use(self, real):
        """The plugin binary the next commands start."""
        self.chosen.write_text(str(real))

    def take(self):
        """(CPU seconds of every plugin since the last take, their count, the highest peak RSS in kB,
        the system part of their CPU seconds)."""
        lines = self.record.read_text().split("\n") if self.record.exists() else []
        self.record.write_text("")
        runs = [tuple(float(x) for x in line.split()) for line in lines if line.strip()]
        return sum(r[0] for r in runs), len(runs), max((r[1] for r in runs), default=0), sum(r[2] for r in runs)


def run_host(work, plugins, *args):
    """Runs tofu; (its wall seconds, the plugins' CPU seconds, their count, their highest peak RSS in kB,
    the system part of their CPU seconds)."""
    plugins.take()
    started = time.monotonic()
    done = subprocess.run([work.tofu_bin, *args], cwd=work.dir, env=dict(work.base_env), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=3600)
    took = time.monotonic() - started
    if done.returncode != 0:
        sys.exit(f"tofu {' '.join(args)} failed:\n{done.stderr[-3000:]}")
    cpu, count, peak, system = plugins.take()
    return took, cpu, count, peak, system


def sim_state(sim):
    with urllib.request.urlopen(sim.url + "/_sim/state", timeout=10) as reply:
        return json.loads(reply.read())


def curl_cpu_per_get(sim, sddc_id, gets, directory):
    """CPU milliseconds per GET of one curl process fetching the SDDC `gets` times, and the reply's size."""
    url = f"{sim.url}{SDDCS_PATH}/{sddc_id}"
    token = sim.access_token()
    body = directory / "reply.json"
    subprocess.run(["curl", "-sS", "-f", "-o", str(body), "-H", f"dalo-auth-token: {token}", url], check=True)
    curl_config = directory / "curl.cfg"
    curl_config.write_text(f'header = "dalo-auth-token: {token}"\n' +
                           "".join(f'url = "{url}"\noutput = "/dev/null"\n' for _ in range(gets)))
    proc = subprocess.Popen(["curl", "-sS", "-f", "-K", str(curl_config)], stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"curl failed with {proc.returncode}")
    return (usage.ru_utime + usage.ru_stime) * 1000 / gets, body.stat().st_size


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sddcs", type=int, default=1000, help="SDDCs in state at the larger size (even)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--parallelism", type=int, default=10)
    parser.add_argument("--gets", type=int, default=2000, help="GETs of the curl process")
    parser.add_argument("--against", action="append", default=[], metavar="BINARY",
                        help="another plugin binary to measure in the same run, interleaved (repeatable)")
    parser.add_argument("--perf", metavar="DIR",
                        help="record each plugin with `perf record -g` into DIR (its CPU figures then include perf's)")
    parser.add_argument("--callgrind", metavar="DIR",
                        help="run each plugin under `valgrind --tool=callgrind` into DIR, for instruction counts "
                             "(its CPU figures are then valgrind's; use a few SDDCs)")
    args = parser.parse_args()
    half = args.sddcs // 2

    build = pathlib.Path(os.environ.get("QEL_BENCH_BUILD", REPO / "build-release")).resolve()
    real = build / "bin" / "terraform-provider-qel"
    if not real.is_file():
        sys.exit(f"no plugin at {real}: build the Release tree QEL_BENCH_BUILD names")
    os.environ["QEL_BUILD_DIR"] = str(build)
    os.environ["QEL_PROVIDER_BINARY"] = str(real)
    print(f"plugin {real}; load average {load()} at start")
    results = {real: Result("ours")}
    for i, other in enumerate(args.against):
        results[pathlib.Path(other).resolve()] = Result(f"against[{i}]")
        print(f"against[{i}]: {pathlib.Path(other).resolve()}")

    with tempfile.TemporaryDirectory(prefix="per-call-") as tmp:
        tmp = pathlib.Path(tmp)
        plugins = Plugins(tmp / "plugins", real, args.perf and pathlib.Path(args.perf).resolve(),
                          args.callgrind and pathlib.Path(args.callgrind).resolve())
        sim = harness.Sim(tmp / "sim", "--task-seconds", "0")
        try:
            work = harness.Workspace(tmp / "work", harness.tofu_path(), plugins.dir)
            work.write(config(sim, half))
            took, *_ = run_host(work, plugins, "apply", "-no-color", "-input=false", "-auto-approve",
                                     "-parallelism=50")
            print(f"{2 * half} SDDCs created in {took:.1f} s")

            common = ["-no-color", "-input=false", f"-parallelism={args.parallelism}"]
            kinds = {"read": ["plan", "-refresh-only", *common], "plan": ["plan", "-refresh=false", *common]}
            sizes = {half: ["-target=qel_sddc.a"], 2 * half: []}
            for round_no in range(args.rounds):
                for kind, command in kinds.items():
                    for binary, result in results.items():
                        plugins.use(binary)
                        cpu, system = {}, {}
                        for size, target in sizes.items():
                            took, cpu[size], count, peak, system[size] = run_host(work, plugins, *command, *target)
                            result.peaks[size] = max(result.peaks.get(size, 0), peak)
                            print(f"round {round_no + 1} {result.name}: {kind:<4} {size:>5} SDDCs: wall {took:6.2f} s, "
                                  f"{count} plugin processes, CPU {cpu[size]:.3f} s ({system[size]:.3f} s system), "
                                  f"peak RSS {peak / 1024:.1f} MB, load {load()}")
                        per_call = (cpu[2 * half] - cpu[half]) * 1000 / half
                        per_call_system = (system[2 * half] - system[half]) * 1000 / half
                        result.marginal[kind].append(per_call)
                        result.marginal_system[kind].append(per_call_system)
                        print(f"round {round_no + 1} {result.name}: {kind:<4} marginal: {per_call:.3f} ms per resource "
                              f"({per_call_system:.3f} ms system)")

            sddc_id = next(s["id"] for s in sim_state(sim)["sddcs"] if s.get("state") != "DELETED")
            curl_ms, size = curl_cpu_per_get(sim, sddc_id, args.gets, tmp)
            print(f"curl: {args.gets} GETs of a {size}-byte SDDC reply in one process, {curl_ms:.3f} ms CPU each")
        finally:
            sim.stop()

    print()
    print(f"medians over {args.rounds} rounds, {half} and {2 * half} SDDCs, -parallelism={args.parallelism}, "
          f"load average {load()} at the end")
    for result in results.values():
        read_ms = statistics.median(result.marginal["read"])
        plan_ms = statistics.median(result.marginal["plan"])
        print(f"{result.name}: plugin peak RSS {result.peaks[half] / 1024:.1f} MB at {half}, "
              f"{result.peaks[2 * half] / 1024:.1f} MB at {2 * half}")
        print(f"{result.name}: read {read_ms:.3f} ms per ReadResource "
              f"({statistics.median(result.marginal_system['read']):.3f} ms system), "
              f"{read_ms / curl_ms:.2f} times a curl GET (goal: at most 0.75 ms and 4 times)")
        print(f"{result.name}: plan {plan_ms:.3f} ms per PlanResourceChange "
              f"({statistics.median(result.marginal_system['plan']):.3f} ms system) (goal: at most 0.3 ms)")
    ours = results[real]
    print(f"per-call: read_ms={statistics.median(ours.marginal['read']):.3f} "
          f"plan_ms={statistics.median(ours.marginal['plan']):.3f} curl_get_ms={curl_ms:.3f}")


if __name__ == "__main__":
    main()
