"""The plugin binary on its own, started the way a user might by hand."""

import os
import signal
import subprocess
import tempfile


def test_run_by_hand_says_it_is_a_plugin_and_exits_1(plugin_binary):
    proc = subprocess.run([str(plugin_binary)], env={"PATH": "/usr/bin:/bin"}, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30)
    assert proc.returncode == 1, proc
    assert "plugin" in (proc.stdout + proc.stderr).lower(), proc
    assert "|grpc|" not in proc.stdout, "no handshake without the host"


def test_socket_goes_where_the_host_says(plugin_binary):
    """PLUGIN_UNIX_SOCKET_DIR, which hosts may set for Go plugins, wins
    over TMPDIR. Both are short: a socket path holds at most 108 bytes."""
    with tempfile.TemporaryDirectory(dir="/tmp", prefix="qel-tmp-") as tmp, \
            tempfile.TemporaryDirectory(dir="/tmp", prefix="qel-sock-") as socket_dir:
        socket_in(plugin_binary, tmp, socket_dir)


def socket_in(plugin_binary, tmp, socket_dir):
    env = {"PATH": "/usr/bin:/bin", "TMPDIR": tmp, "PLUGIN_UNIX_SOCKET_DIR": socket_dir,
           "TF_PLUGIN_MAGIC_COOKIE": "d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2",
           "PLUGIN_PROTOCOL_VERSIONS": "5"}
    proc = subprocess.Popen([str(plugin_binary)], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    try:
        line = proc.stdout.readline().strip()
        fields = line.split("|")
        assert fields[2] == "unix", line
        assert os.path.dirname(os.path.dirname(fields[3])) == str(socket_dir), line
        assert os.path.exists(fields[3]), line
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=15)
        proc.stdout.close()
