"""Debug mode: the plugin started by hand with -debug serves without a host,
prints the TF_REATTACH_PROVIDERS value, and a host started with it uses
that running process (the mirror it could install from is empty)."""

import json
import os
import pathlib
import shlex
import signal
import subprocess
import time

import pytest

import harness

EXPORT = "export TF_REATTACH_PROVIDERS="


class DebugPlugin:
    """The plugin started with -debug, as a person under a debugger would."""

    def __init__(self, binary, directory):
        self.stderr = open(directory / "plugin-stderr.log", "w+")
        self.proc = subprocess.Popen(
            [str(binary), "-debug"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.stderr,
            text=True, env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                            "TMPDIR": os.environ.get("TMPDIR", "/tmp")})
        self.banner = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            line = self.proc.stdout.readline()
            if not line:
                break
            self.banner.append(line)
            if line.strip().startswith(EXPORT):
                self.reattach = shlex.split(line.strip()[len("export "):])[0].split("=", 1)[1]
                return
        self.stop()
        raise AssertionError("no TF_REATTACH_PROVIDERS line from the plugin:\n" + "".join(self.banner))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.stderr.close()
        return self.proc.returncode


@pytest.fixture
def debug_plugin(plugin_binary, tmp_path):
    plugin = DebugPlugin(plugin_binary, tmp_path)
    yield plugin
    plugin.stop()


def test_host_uses_the_running_plugin_until_it_is_interrupted(debug_plugin, workspace, sim, tofu, tmp_path):
    value = json.loads(debug_plugin.reattach)
    registry = harness.host_registry(tofu)
    entry = value[f"{registry}/zandor/qel"]
    assert entry["Pid"] == debug_plugin.proc.pid
    assert entry["Test"] is True and entry["ProtocolVersion"] == 5
    socket = pathlib.Path(entry["Addr"]["String"])
    assert socket.exists(), socket

    # Nothing to install from: the host can only have the provider by
    # reattaching to the process.
    empty = tmp_path / "empty-mirror"
    empty.mkdir()
    workspace.cli_config.write_text(
        "provider_installation {\n"
        f"  filesystem_mirror {{ path = {harness.hcl_string(str(empty))} }}\n"
        "}\n")
    workspace.write_config(
        sim.provider_block(),
        'data "qel_org" "this" {}\n'
        'output "org_name" { value = data.qel_org.this.display_name }\n')
    env = {"TF_REATTACH_PROVIDERS": debug_plugin.reattach}

    plan = workspace.plan(env=env)
    assert plan.returncode == 0, plan
    apply = workspace.apply(env=env)
    assert apply.returncode == 0, apply
    assert 'org_name = "QEL Simulator Organization"' in apply.stdout, apply
    assert "development overrides" not in apply.output.lower(), apply
    # Several host commands, one process: the host never ends it.
    assert debug_plugin.proc.poll() is None

    assert debug_plugin.stop() == 0
    assert not socket.exists() and not socket.parent.exists(), "the socket directory is left behind"
    after = workspace.plan(env=env)
    assert after.returncode != 0, "the host still reached a plugin that has stopped"
