"""What the site-recovery end-to-end modules share: configurations of the
two resources, reading the host's state, and a host run that can be
interrupted like a user's Ctrl-C. The simulator, with the SDDCs it makes
outside the host and site recovery switched off behind its back, is
`harness.Sim`."""

import os
import signal
import subprocess
import time

import harness


def site_recovery_block(sddc_id, suffix=None, name="x"):
    attributes = {"sddc_id": sddc_id}
    if suffix is not None:
        attributes["wabe_extension_key_suffix"] = suffix
    return harness.hcl_block(f'resource "qel_site_recovery" "{name}"', attributes)


def wabe_node_block(suffix, name="n", site_recovery="x"):
    return (f'resource "qel_wabe_node" "{name}" {{\n'
            f'  sddc_id = qel_site_recovery.{site_recovery}.sddc_id\n'
            f'  wabe_node_extension_key_suffix = {harness.hcl_string(suffix)}\n'
            '}\n')


def state_of(workspace):
    """Resource address -> attribute values, from `tofu show -json`."""
    return {r["address"]: r["values"] for r in workspace.resources()}


def plan_is_clean(workspace):
    result = workspace.plan("-detailed-exitcode")
    return result.returncode == 0, result


class InterruptibleRun:
    """`tofu <args>` in its own process group, as a terminal runs it, so that
    an interrupt reaches the host and the plugin together."""

    def __init__(self, workspace, *args):
        env = dict(workspace.base_env)
        self.proc = subprocess.Popen(
            [workspace.tofu_bin, *args], cwd=workspace.dir, env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)

    def interrupt(self):
        """One Ctrl-C; the seconds until the host has exited, and its output."""
        started = time.monotonic()
        os.killpg(self.proc.pid, signal.SIGINT)
        try:
            output, _ = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            output, _ = self.proc.communicate()
            return float("inf"), output
        return time.monotonic() - started, output

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.communicate()
