"""The plugin binary on its own, started the way a user might by hand."""

import subprocess


def test_run_by_hand_says_it_is_a_plugin_and_exits_1(plugin_binary):
    proc = subprocess.run([str(plugin_binary)], env={"PATH": "/usr/bin:/bin"}, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30)
    assert proc.returncode == 1, proc
    assert "plugin" in (proc.stdout + proc.stderr).lower(), proc
    assert "|grpc|" not in proc.stdout, "no handshake without the host"
