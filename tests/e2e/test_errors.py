"""Mistakes a user makes, as the host shows them: which step stops, the
diagnostic's summary and detail, and the attribute it points at. Every
case keeps the text the provider has always given and checks what follows
it: the service's own words, the address and cause of a transport
failure, the setting that governs it."""

import os
import re
import subprocess
import tempfile
import time

import pytest

import harness

ORG = harness.ORG_ID
ORG_LOOKUP = 'data "qel_org" "o" {}\n'
# A port nobody listens on.
CLOSED = "http://127.0.0.1:9"
SDDC_17_HOSTS = harness.hcl_block('resource "qel_sddc" "x"', {"sddc_name": "case", "num_host": 17, "region": "US_WEST_2"})
SDDC_PLAN = harness.hcl_block('resource "qel_sddc" "x"', {"sddc_name": "plan-only", "num_host": 1, "region": "US_WEST_2"})
TOO_LONG_DIR = "/tmp/" + "d" * 80


def public_ip(url):
    return harness.hcl_block('resource "qel_public_ip" "x"', {"grixt_reverse_proxy_url": url, "display_name": "n"})


# (id, step, provider settings over the simulator's, resource blocks,
#  environment, simulator faults, expected texts in order, texts that must not appear)
# A case's texts follow each other in the host's output: the summary, then
# the source line of the attribute it is about, then the detail.
CASES = [
    # URLs are checked at validate, before anything is sent.
    ("url_without_scheme", "validate", {"qel_url": "127.0.0.1:8990"}, ORG_LOOKUP, {}, None,
     ['Error: expected qel_url to be an http or https URL such as "https://host.example.com", got '
      '"127.0.0.1:8990": it has no scheme', 'qel_url = "127.0.0.1:8990"'], ["Binding type"]),
    ("url_with_user_information", "validate", {"dalo_url": "https://me:pw@console.example.com"}, ORG_LOOKUP, {}, None,
     ["Error: expected dalo_url to be an http or https URL", "it holds user information",
      'dalo_url = "https://me:pw@console.example.com"'], []),
    ("reverse_proxy_url_scheme", "validate", {}, public_ip("ftp://proxy.example.com"), {}, None,
     ['Error: expected grixt_reverse_proxy_url to be an http or https URL', 'its scheme is "ftp"',
      'grixt_reverse_proxy_url = "ftp://proxy.example.com"'], []),
    # Tokens in clear to another machine: a warning, at configure for the
    # provider's URLs and at plan for the reverse proxy; the plan goes on.
    ("service_url_in_clear", "plan", {"qel_url": "http://qel.example.com"}, SDDC_PLAN, {}, None,
     ["Plan: 1 to add", "Warning: qel_url is a plain http:// URL", 'qel_url = "http://qel.example.com"',
      "the refresh token and the access tokens would travel in clear"], []),
    ("reverse_proxy_url_in_clear", "plan", {}, public_ip("http://proxy.example.com"), {}, None,
     ["Plan: 1 to add", "Warning: grixt_reverse_proxy_url is a plain http:// URL",
      'grixt_reverse_proxy_url = "http://proxy.example.com"'], []),
    ("loopback_in_clear_stays_quiet", "plan", {}, SDDC_PLAN + public_ip("http://127.0.0.1:1"), {}, None,
     ["Plan: 2 to add"], ["plain http://"]),
    # The service's own words after the standard error.
    ("service_refuses_the_request", "apply", {}, SDDC_17_HOSTS, {}, None,
     ["Error: Error while creating sddc case: com.zandor.plix.std.errors.invalid_request "
      "[sddc_config.num_hosts must be from 1 to 16]", 'resource "qel_sddc" "x"'], []),
    ("wrong_organisation", "plan", {"org_id": "other-org"}, ORG_LOOKUP, {}, None,
     ["Error: Error while reading org information for other-org: com.zandor.plix.std.errors.not_found "
      "[Organization other-org not found.]"], []),
    # Transport failures: which address, what happened, which setting.
    ("service_port_closed", "plan", {"qel_url": CLOSED}, ORG_LOOKUP, {}, None,
     [f"Error: Error while reading org information for {ORG}: com.zandor.plix.std.errors.service_unavailable "
      f'[Service not available; GET "{CLOSED}/qel/api/orgs/{ORG}": connection refused] '
      "(the address comes from qel_url)"], []),
    ("console_port_closed", "plan", {"dalo_url": CLOSED}, ORG_LOOKUP, {}, None,
     [f'Error: Error creating connector : POST "{CLOSED}/dalo/gateway/am/api/auth/api-tokens/authorize": '
      "connection refused (the address comes from dalo_url) "], []),
    ("console_slower_than_the_time_limit", "plan", {}, ORG_LOOKUP, {"QEL_HTTP_REQUEST_TIMEOUT": "1"},
     {"latency_ms": 2500},
     ['Error: Error creating connector : POST "', '/dalo/gateway/am/api/auth/api-tokens/authorize": '
      "timed out after 1 s without a reply (the request time limit) "
      "(QEL_HTTP_REQUEST_TIMEOUT sets the request time limit)"], []),
    ("reply_larger_than_the_limit", "plan", {},
     'data "qel_customer_subnets" "s" {\n  region = "US_WEST_2"\n}\n', {"QEL_HTTP_MAX_REPLY_BYTES": "1024"}, None,
     ["Error: Error while reading subnets IDs from org", "the reply is larger than 1024 bytes (the reply size limit)",
      "(QEL_HTTP_MAX_REPLY_BYTES sets the reply size limit)"],
     # The URL is named without its query.
     ["?forceRefresh", "region=US_WEST_2"]),
    # A plugin that cannot start says why in the host's own error.
    ("socket_dir_missing", "validate", {}, ORG_LOOKUP, {"PLUGIN_UNIX_SOCKET_DIR": "/nonexistent-qel-socket-dir"}, None,
     ["Unrecognized remote plugin message: the plugin cannot start: cannot create a directory for the plugin's socket in",
      "No such file or directory"], []),
    ("socket_dir_relative", "validate", {}, ORG_LOOKUP, {"PLUGIN_UNIX_SOCKET_DIR": "sockets"}, None,
     ["the plugin cannot start: PLUGIN_UNIX_SOCKET_DIR \"sockets\" is not an absolute path"], []),
    ("socket_dir_too_long", "validate", {}, ORG_LOOKUP, {"PLUGIN_UNIX_SOCKET_DIR": TOO_LONG_DIR}, None,
     ["the plugin cannot start: PLUGIN_UNIX_SOCKET_DIR", "bytes long"], []),
    ("tmpdir_missing", "validate", {}, ORG_LOOKUP, {"TMPDIR": "/nonexistent-qel-tmp"}, None,
     ["the plugin cannot start: cannot create a directory for the plugin's socket in \"/nonexistent-qel-tmp\""], []),
]


def fold(text):
    return re.sub(r"\s+", " ", text)


def assert_in_order(output, texts):
    at = 0
    for text in texts:
        found = output.find(text, at)
        assert found >= 0, f"{text!r} not found after offset {at} in:\n{output}"
        at = found + len(text)


@pytest.mark.parametrize("step,settings,blocks,env,faults,expected,absent", [c[1:] for c in CASES],
                         ids=[c[0] for c in CASES])
def test_mistake(workspace, sim, step, settings, blocks, env, faults, expected, absent):
    workspace.write_config(sim.provider_block(**settings), blocks)
    if faults:
        sim.admin("POST", "/faults", faults)
    try:
        # One try: a transient-failure retry would only add time.
        run = {"validate": workspace.validate, "plan": workspace.plan, "apply": workspace.apply}[step]
        result = run(env={"QEL_HTTP_RETRY_ATTEMPTS": "1", **env})
    finally:
        if faults:
            sim.admin("DELETE", "/faults")
    # The host wraps a detail at its width: texts are compared with every
    # run of blanks and line breaks folded into one blank.
    output = fold(result.output)
    expected = [fold(e) for e in expected]
    # Only the cases that reach a plan succeed (with their warnings).
    planned = expected[0].startswith("Plan:")
    assert (result.returncode == 0) == planned, str(result)
    assert_in_order(output, expected)
    for text in absent:
        assert text not in result.output, str(result)


def test_provider_arguments_say_what_stands_in(workspace):
    workspace.write_config(harness.provider_block())
    block = next(iter(workspace.providers_schema()["provider_schemas"].values()))["provider"]["block"]
    assert "API_TOKEN" in block["attributes"]["refresh_token"]["description"]
    assert "ORG_ID" in block["attributes"]["org_id"]["description"]


def test_a_killed_host_leaves_no_socket_directory(workspace, sim):
    """The host killed in the middle of a create: its plugin notices, ends,
    and removes its socket directory (a short one: a socket path holds at
    most 107 bytes)."""
    with tempfile.TemporaryDirectory(dir="/tmp", prefix="qel-sock-") as socket_dir:
        kill_host_during_create(workspace, sim, socket_dir)


def kill_host_during_create(workspace, sim, socket_dir):
    workspace.write_config(sim.provider_block(), harness.hcl_block(
        'resource "qel_sddc" "x"', {"sddc_name": "killed-host", "num_host": 1, "region": "US_WEST_2"}))
    env = {**workspace.base_env, "PLUGIN_UNIX_SOCKET_DIR": str(socket_dir)}
    proc = subprocess.Popen([workspace.tofu_bin, "apply", "-no-color", "-input=false", "-auto-approve"],
                            cwd=workspace.dir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    try:
        seen = []
        for line in proc.stdout:  # the create has begun: the plugin waits on its task
            seen.append(line)
            if "Creating..." in line:
                break
        plugins = subprocess.run(["pgrep", "-P", str(proc.pid)], capture_output=True, text=True).stdout.split()
        assert plugins and os.listdir(socket_dir), "no plugin running with its socket:\n" + "".join(seen)
    finally:
        proc.kill()
        proc.wait()
        proc.stdout.close()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and (os.listdir(socket_dir) or any(running(p) for p in plugins)):
        time.sleep(0.1)
    assert not os.listdir(socket_dir), os.listdir(socket_dir)
    assert not any(running(p) for p in plugins), plugins


def running(pid):
    """Whether the process exists and has not ended (a zombie has)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False
