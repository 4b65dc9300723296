"""One Ctrl-C ends a run promptly while a call to the service hangs: the
stop reaches the call in flight (here the token exchange of the configure
step, held up by qel-sim's latency far beyond the test). Some hosts send
their stop only once the configure returns; the plugin then takes the
Ctrl-C it receives with the host's process group as that stop."""

import os
import signal
import subprocess
import time

import harness

LATENCY_MS = 30000  # the run would wait this long without the stop


def test_ctrl_c_during_a_hung_call_ends_the_run_within_two_seconds(tmp_path, workspace):
    sim = harness.Sim(tmp_path / "sim", "--latency-ms", str(LATENCY_MS))
    try:
        workspace.write_config(sim.provider_block(), 'data "qel_org" "this" {}\n')
        env = dict(workspace.base_env)
        proc = subprocess.Popen(
            [workspace.tofu_bin, "plan", "-no-color", "-input=false"], cwd=workspace.dir, env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            start_new_session=True)
        try:
            time.sleep(5)  # the plugin is configuring, its token exchange held up
            assert proc.poll() is None, "the run ended before the interrupt"
            interrupted = time.monotonic()
            os.killpg(proc.pid, signal.SIGINT)  # what a Ctrl-C in a terminal does
            stdout, stderr = proc.communicate(timeout=LATENCY_MS / 1000)
            took = time.monotonic() - interrupted
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
        output = stdout + stderr
        assert took < 2.0, f"the run took {took:.1f} s after the interrupt:\n{output}"
        assert proc.returncode != 0
        assert "the call was cancelled" in output, output
        # Who cancelled it, after the transport's words.
        assert "(cancelled by the host: the run was interrupted or stopped)" in output, output
    finally:
        sim.stop()
