"""What the site-recovery end-to-end modules share: a qel-sim with a request
log, its service API called directly (SDDCs made outside the host, site
recovery switched off behind its back), and a host run that can be
interrupted like a user's Ctrl-C."""

import json
import os
import signal
import subprocess
import time
import urllib.request

import harness

ORG = harness.Sim.ORG_ID


class ServiceSim(harness.Sim):
    """qel-sim with a request log, its admin endpoint and its service API."""

    def __init__(self, directory, *extra_args):
        directory.mkdir(parents=True, exist_ok=True)
        self.request_log = directory / "requests.jsonl"
        super().__init__(directory, "--request-log", str(self.request_log), *extra_args)

    def call(self, method, path, body=None, token=None):
        data = None if body is None else json.dumps(body).encode()
        headers = {"Content-Type": "application/json"}
        if token:
            headers["dalo-auth-token"] = token
        request = urllib.request.Request(self.url + path, data=data, method=method, headers=headers)
        with urllib.request.urlopen(request, timeout=10) as reply:
            text = reply.read().decode()
            return json.loads(text) if text else None

    def admin(self, method, path, body=None):
        return self.call(method, path, body)


    def wait_task(self, api, task_id, token):
        """Polls a task of the API under `api` ("/qel/api" or "/qel/draas/api") until it ends."""
        for _ in range(200):
            task = self.call("GET", f"{api}/orgs/{ORG}/tasks/{task_id}", token=token)
            if task["status"] in ("FINISHED", "FAILED", "CANCELED"):
                return task
            time.sleep(0.05)
        raise AssertionError(f"task {task_id} did not end")

    def create_sddc(self, name, task_seconds=0):
        """A READY SDDC made through the service API; its id. With tasks that
        take `task_seconds`, the simulator's clock is moved on past it."""
        token = self.access_token()
        task = self.call("POST", f"/qel/api/orgs/{ORG}/sddcs",
                         {"name": name, "region": "US_WEST_2", "provider": "AWS", "num_hosts": 1}, token=token)
        if task_seconds:
            self.admin("POST", "/_sim/clock/advance", {"seconds": task_seconds + 1})
        assert self.wait_task("/qel/api", task["id"], token)["status"] == "FINISHED"
        return task["resource_id"]

    def deactivate_site_recovery(self, sddc_id):
        """Switches site recovery off behind the host's back."""
        token = self.access_token()
        task = self.call("DELETE", f"/qel/draas/api/orgs/{ORG}/sddcs/{sddc_id}/site-recovery", token=token)
        assert self.wait_task("/qel/draas/api", task["id"], token)["status"] == "FINISHED"

    def remove_wabe_node(self, sddc_id, node_id):
        """Removes one recovery-manager node behind the host's back."""
        token = self.access_token()
        task = self.call("DELETE", f"/qel/draas/api/orgs/{ORG}/sddcs/{sddc_id}/site-recovery/wabe-nodes/{node_id}",
                         token=token)
        assert self.wait_task("/qel/draas/api", task["id"], token)["status"] == "FINISHED"

    def wabe_nodes(self, sddc_id):
        """Host names of the SDDC's recovery-manager nodes, as the service lists them."""
        record = self.call("GET", f"/qel/draas/api/orgs/{ORG}/sddcs/{sddc_id}/site-recovery",
                           token=self.access_token())
        return [n["hostname"] for n in record["wabe_nodes"]]

    def requests(self):
        return harness.read_request_log(self.request_log)

    def draas_requests(self, sddc_id, since=0):
        """(method, path tail, status) of the disaster-recovery calls about one SDDC and of task polls."""
        out = []
        for r in self.requests()[since:]:
            path = r["path"]
            if "/draas/" in path and (sddc_id in path or "/tasks/" in path):
                out.append((r["method"], path.split("/draas/api/orgs/" + ORG)[1], r["status"], r.get("body")))
        return out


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
    result = workspace.run("show", "-json")
    assert result.returncode == 0, str(result)
    values = json.loads(result.stdout).get("values") or {}
    resources = values.get("root_module", {}).get("resources", [])
    return {r["address"]: r["values"] for r in resources}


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


def wait_until(predicate, timeout=60, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")
