"""Looking at a host's plugin processes through /proc, for the bench scripts."""

import os
import pathlib
import threading

CLK_TCK = os.sysconf("SC_CLK_TCK")


def plugin_children(parent_pid, name_prefix="terraform-provi"):
    """Live children of `parent_pid` whose command name starts with the prefix."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == parent_pid and comm.startswith(name_prefix):
            found.append(int(entry.name))
    return found


def peak_rss_kb(pid):
    """VmHWM of a process, or None once it is gone."""
    try:
        for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_seconds(pid):
    """User and system time of a process so far, its ended threads included."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


class PeakMemoryWatch:
    """Follows the plugins a host process starts, keeping each one's peak
    resident memory and CPU time as last seen before it ended."""

    def __init__(self, host_pid, interval=0.02):
        self.host_pid = host_pid
        self.interval = interval
        self.peaks = {}  # pid -> kB
        self.cpu = {}  # pid -> seconds
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _run(self):
        while not self._stop.wait(self.interval):
            for pid in plugin_children(self.host_pid):
                kb = peak_rss_kb(pid)
                if kb is not None:
                    self.peaks[pid] = max(kb, self.peaks.get(pid, 0))
                seconds = cpu_seconds(pid)
                if seconds is not None:
                    self.cpu[pid] = seconds

    def highest_kb(self):
        return max(self.peaks.values(), default=0)

    def cpu_seconds(self):
        """CPU time of all the plugins together (to the last look at each)."""
        return sum(self.cpu.values())
