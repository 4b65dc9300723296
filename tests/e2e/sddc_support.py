"""What the qel_sddc end-to-end modules share: configurations of the
resource, reading the host's state, and a host run interrupted like a
user's Ctrl-C. The simulator is `harness.Sim`."""

import os
import signal
import subprocess

import harness

ORG = harness.ORG_ID
# The default seed's connected account and two of its subnets.
ACCOUNT = "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d"
SUBNET_A = "subnet-0a1b2c3d4e5f60001"
SUBNET_B = "subnet-0a1b2c3d4e5f60002"


def sddc_block(attributes, extra=""):
    """`resource "qel_sddc" "x"` with the attributes and any nested blocks as text."""
    block = harness.hcl_block('resource "qel_sddc" "x"', attributes)
    return block[:-2] + extra + "}\n"


def account_link(subnets, account):
    return ("  account_link_sddc_config {\n"
            f"    customer_subnet_ids = {harness.hcl_value(subnets)}\n"
            f"    connected_account_id = {harness.hcl_string(account)}\n"
            "  }\n")


def resource_state(workspace, address="qel_sddc.x"):
    """The resource's instance in the host's state (values, tainted), or None."""
    return next((r for r in workspace.resources() if r["address"] == address), None)


def start_apply(workspace, *args, env=None):
    """`tofu apply` in a process group of its own, as a terminal runs it."""
    full_env = dict(workspace.base_env)
    full_env.update(env or {})
    return subprocess.Popen(
        [workspace.tofu_bin, "apply", "-no-color", "-input=false", "-auto-approve", *args],
        cwd=workspace.dir, env=full_env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, text=True, start_new_session=True)


def interrupt(proc):
    """Ctrl-C at a terminal: SIGINT to the whole process group."""
    os.killpg(proc.pid, signal.SIGINT)


def task_polls(sim, since=0):
    return [r for r in sim.requests(since) if r["method"] == "GET" and "/tasks/" in r["path"]]
