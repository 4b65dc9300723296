"""What the qel_sddc end-to-end modules share: a qel-sim with a request log
and its admin endpoint, configurations of the resource, and reading the
host's state."""

import json
import os
import signal
import subprocess
import time
import urllib.request

import harness

ORG = harness.Sim.ORG_ID
# The default seed's connected account and two of its subnets.
ACCOUNT = "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d"
SUBNET_A = "subnet-0a1b2c3d4e5f60001"
SUBNET_B = "subnet-0a1b2c3d4e5f60002"
SDDCS_PATH = f"/qel/api/orgs/{ORG}/sddcs"


class LoggedSim(harness.Sim):
    """qel-sim with a request log, reachable through its admin endpoint."""

    def __init__(self, directory, *extra_args):
        directory.mkdir(parents=True, exist_ok=True)
        self.request_log = directory / "requests.jsonl"
        super().__init__(directory, "--request-log", str(self.request_log), *extra_args)

    def call(self, method, path, body=None, headers=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json", **(headers or {})})
        with urllib.request.urlopen(request, timeout=10) as reply:
            text = reply.read().decode()
            return json.loads(text) if text else None

    def admin(self, method, path, body=None):
        return self.call(method, "/_sim" + path, body)


    def delete_sddc_outside(self, sddc_id):
        """Deletes an SDDC the way another client would, and waits until it is gone."""
        task = self.call("DELETE", f"{SDDCS_PATH}/{sddc_id}", headers={"dalo-auth-token": self.access_token()})
        wait_for(lambda: self.sddc_state(sddc_id) == "DELETED", f"task {task['id']} did not delete the SDDC")

    def sddc_state(self, sddc_id):
        for sddc in self.admin("GET", "/state").get("sddcs", []):
            if sddc["id"] == sddc_id:
                return sddc.get("state")
        return None

    def restart(self, down_seconds):
        """Stops the simulator (it saves its state, which needs `--state`),
        keeps it down for `down_seconds` and starts it again on the same port
        from that state, as a service restart looks to its clients."""
        port = self.url.rsplit(":", 1)[1]
        args = list(self.proc.args)
        args[args.index("--port") + 1] = port
        self.proc.terminate()
        self.proc.wait(timeout=10)
        time.sleep(down_seconds)
        port_file = self.dir / "port"
        port_file.unlink(missing_ok=True)
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(lambda: port_file.exists() and port_file.read_text().strip(), "qel-sim did not start again")

    def requests(self):
        return harness.read_request_log(self.request_log)

def wait_for(condition, what, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.05)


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
    shown = workspace.run("show", "-json")
    assert shown.returncode == 0, str(shown)
    doc = json.loads(shown.stdout)
    for resource in doc.get("values", {}).get("root_module", {}).get("resources", []):
        if resource["address"] == address:
            return resource
    return None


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
    return [r for r in sim.requests()[since:] if r["method"] == "GET" and "/tasks/" in r["path"]]
