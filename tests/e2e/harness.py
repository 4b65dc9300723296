"""Running the real host against the built provider in a throw-away directory,
and qel-sim beside it.

A Workspace is one working directory with its own CLI config (a dev override
that points the host at the directory of the built plugin), its own HOME and
an environment that carries nothing from the caller's shell except PATH: no
ambient API_TOKEN, ORG_ID or TF_* variables unless a test passes them.
A Sim is one qel-sim process and everything the tests ask of it.
"""

import json
import os
import pathlib
import ssl
import subprocess
import time
import urllib.parse
import urllib.request
from dataclasses import dataclass

REPO_ROOT = pathlib.Path(__file__).resolve().parents[2]
PROVIDER_SOURCE = "zandor/qel"
# Seconds one host command may take before the test fails.
COMMAND_TIMEOUT = 180


def tofu_path():
    """The pinned host: QEL_TOFU when set, else the cached install."""
    path = os.environ.get("QEL_TOFU")
    if path:
        return path
    out = subprocess.run(
        ["bash", str(REPO_ROOT / "scripts" / "install-host.sh")],
        check=True, capture_output=True, text=True)
    return out.stdout.strip().splitlines()[-1]


def provider_binary():
    """The built plugin, as CTest passes it in."""
    path = os.environ.get("QEL_PROVIDER_BINARY")
    if not path:
        raise RuntimeError("QEL_PROVIDER_BINARY is not set; run the tests through CTest")
    return pathlib.Path(path)


def build_dir():
    return pathlib.Path(os.environ.get("QEL_BUILD_DIR", provider_binary().parent.parent))


def hcl_string(value):
    """A quoted HCL string literal holding `value` exactly."""
    return json.dumps(value).replace("${", "$${").replace("%{", "%%{")


def hcl_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return str(value)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(hcl_value(v) for v in value) + "]"
    return hcl_string(value)


def hcl_block(header, attributes):
    """A block such as `resource "qel_sddc" "x" { ... }` from a dict."""
    lines = [header + " {"]
    for key, value in attributes.items():
        lines.append(f"  {key} = {hcl_value(value)}")
    lines.append("}")
    return "\n".join(lines) + "\n"


REQUIRED_PROVIDERS = (
    'terraform {\n'
    '  required_providers {\n'
    f'    qel = {{ source = "{PROVIDER_SOURCE}" }}\n'
    '  }\n'
    '}\n')


def provider_block(**settings):
    """`provider "qel" { ... }` with the given settings (none: an empty block)."""
    return hcl_block('provider "qel"', settings)


@dataclass
class Result:
    returncode: int
    stdout: str
    stderr: str

    @property
    def output(self):
        return self.stdout + self.stderr

    def __str__(self):
        return f"exit {self.returncode}\n--- stdout\n{self.stdout}\n--- stderr\n{self.stderr}"


class Workspace:
    def __init__(self, directory, tofu, plugin_dir):
        self.dir = pathlib.Path(directory)
        self.dir.mkdir(parents=True, exist_ok=True)
        self.tofu_bin = tofu
        home = self.dir / ".home"
        home.mkdir(exist_ok=True)
        self.cli_config = self.dir / ".tofurc"
        self.cli_config.write_text(
            "provider_installation {\n"
            "  dev_overrides {\n"
            f"    {hcl_string(PROVIDER_SOURCE)} = {hcl_string(str(plugin_dir))}\n"
            "  }\n"
            "  direct {}\n"
            "}\n")
        self.base_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "TMPDIR": os.environ.get("TMPDIR", "/tmp"),
            "TF_CLI_CONFIG_FILE": str(self.cli_config),
            "TF_IN_AUTOMATION": "1",
            "CHECKPOINT_DISABLE": "1",
        }
        # QEL_E2E_TF_LOG=DEBUG (or TRACE) passes a host log level through, with
        # the log written beside the configuration.
        log_level = os.environ.get("QEL_E2E_TF_LOG")
        if log_level:
            self.base_env["TF_LOG"] = log_level
            self.base_env["TF_LOG_PATH"] = str(self.dir / "tofu.log")

    def write(self, text, name="main.tf"):
        (self.dir / name).write_text(text)

    def write_config(self, *blocks):
        """main.tf: the provider requirement followed by the given blocks."""
        self.write(REQUIRED_PROVIDERS + "".join(blocks))

    def run(self, *args, env=None):
        """Runs `tofu <args>` here; `env` adds variables to the isolated base."""
        full_env = dict(self.base_env)
        full_env.update(env or {})
        proc = subprocess.run(
            [self.tofu_bin, *args], cwd=self.dir, env=full_env, stdin=subprocess.DEVNULL,
            capture_output=True, text=True, timeout=COMMAND_TIMEOUT)
        return Result(proc.returncode, proc.stdout, proc.stderr)

    def validate(self, env=None):
        return self.run("validate", "-no-color", env=env)

    def plan(self, *args, env=None):
        return self.run("plan", "-no-color", "-input=false", *args, env=env)

    def apply(self, *args, env=None):
        return self.run("apply", "-no-color", "-input=false", "-auto-approve", *args, env=env)

    def resources(self):
        """The managed resources of the host's state (address, name, values,
        tainted, ...), from `tofu show -json`."""
        shown = self.run("show", "-json")
        assert shown.returncode == 0, str(shown)
        values = json.loads(shown.stdout).get("values") or {}
        return values.get("root_module", {}).get("resources", [])

    def providers_schema(self, env=None):
        result = self.run("providers", "schema", "-json", env=env)
        if result.returncode != 0:
            raise AssertionError(f"providers schema failed:\n{result}")
        return json.loads(result.stdout)


def sim_binary():
    return build_dir() / "sim" / "qel-sim"


# The organisation and refresh token every simulator here is started with.
ORG_ID = "e2e-org"
REFRESH_TOKEN = "e2e-refresh-token"
SDDCS_PATH = f"/qel/api/orgs/{ORG_ID}/sddcs"
# A public IP's path at an SDDC's network manager, and the last segment of
# the SDDC's reverse-proxy URL, which the manager's own URL leaves out.
ADDRESSES = "/cloud-service/api/v1/infra/public-ips"
MANAGER_SEGMENT = "/sks-grixt-manager"


class Sim:
    """A qel-sim process on a free local port for one test set, and what the
    tests do with it: its service API (`call`, with an access token), its
    admin endpoint under /_sim (`admin`: faults, the clock, the records), its
    request log (`requests`), a restart with its state, and the SDDCs, site
    recovery and public IPs a test sets up or removes behind the host's back.

    `task_seconds`: how long a task takes (0: it ends at the next request).
    `seed`: the records to start from, as a dict. `tls`: HTTPS with a
    certificate of its own (`cert`). `state`: the records are kept in a file,
    so that `restart` brings them back. `token_max_calls`: how many calls an
    access token is good for. `extra_args` go to qel-sim as they are."""

    REFRESH_TOKEN = REFRESH_TOKEN
    ORG_ID = ORG_ID

    def __init__(self, directory, *extra_args, task_seconds=None, seed=None, tls=False, state=False,
                 token_max_calls=None):
        self.dir = pathlib.Path(directory)
        self.dir.mkdir(parents=True, exist_ok=True)
        binary = sim_binary()
        if not binary.is_file():
            raise RuntimeError(f"qel-sim is not built: {binary}")
        self.request_log = self.dir / "requests.jsonl"
        self.task_seconds = float(task_seconds or 0)
        args = ["--request-log", str(self.request_log)]
        if task_seconds is not None:
            args += ["--task-seconds", str(task_seconds)]
        if seed is not None:
            seed_file = self.dir / "seed.json"
            seed_file.write_text(json.dumps(seed))
            args += ["--seed", str(seed_file)]
        self.cert = self.dir / "qel-sim-cert.pem" if tls else None
        if tls:
            args += ["--tls", "--cert-out", str(self.cert)]
        if state:
            args += ["--state", str(self.dir / "state.json")]
        if token_max_calls is not None:
            args += ["--token-max-calls", str(token_max_calls)]
        self.port_file = self.dir / "port"
        self.log = open(self.dir / "qel-sim.log", "w")
        self.proc = subprocess.Popen(
            [str(binary), "--port", "0", "--port-file", str(self.port_file),
             "--refresh-token", self.REFRESH_TOKEN, "--org-id", self.ORG_ID, *args, *extra_args],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            wait_for(self._listening, f"qel-sim did not start; see {self.dir / 'qel-sim.log'}", timeout=20)
        except AssertionError as error:
            self.stop()
            raise RuntimeError(str(error)) from None
        scheme = "https" if tls else "http"
        self.url = f"{scheme}://127.0.0.1:{int(self.port_file.read_text().strip())}"
        self._context = ssl.create_default_context(cafile=str(self.cert)) if tls else None

    def _listening(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"qel-sim exited with {self.proc.returncode}; see {self.dir / 'qel-sim.log'}")
        return self.port_file.exists() and self.port_file.read_text().strip()

    def provider_block(self, **overrides):
        """A provider block that configures against this simulator."""
        settings = {"refresh_token": self.REFRESH_TOKEN, "org_id": self.ORG_ID,
                    "qel_url": self.url, "dalo_url": self.url}
        settings.update(overrides)
        return provider_block(**settings)

    def _send(self, method, url, data=None, headers=None):
        """One request; the decoded JSON reply, None when it is empty."""
        request = urllib.request.Request(url, data=data, method=method, headers=headers or {})
        with urllib.request.urlopen(request, timeout=10, context=self._context) as reply:
            text = reply.read()
        return json.loads(text) if text else None

    def access_token(self):
        """An access token from the simulator's console, as another client gets one."""
        form = urllib.parse.urlencode({"refresh_token": self.REFRESH_TOKEN}).encode()
        reply = self._send("POST", self.url + "/dalo/gateway/am/api/auth/api-tokens/authorize", form,
                           {"Content-Type": "application/x-www-form-urlencoded"})
        return reply["access_token"]

    def call(self, method, path_or_url, body=None, token=None):
        """One call of the service's API, as another client makes it: with
        `token`, or a fresh access token. A path is taken on the simulator's URL."""
        headers = {"dalo-auth-token": token or self.access_token(), "Content-Type": "application/json"}
        url = path_or_url if path_or_url.startswith("http") else self.url + path_or_url
        return self._send(method, url, None if body is None else json.dumps(body).encode(), headers)

    def admin(self, method, path, body=None):
        """One call of the admin endpoint: `path` under /_sim ("/faults",
        "/clock/advance", "/state", "/tokens/expire")."""
        return self._send(method, self.url + "/_sim" + path, None if body is None else json.dumps(body).encode(),
                          {"Content-Type": "application/json"})

    def requests(self, since=0):
        """What the simulator received (method, path, query, status, body), from request `since` on."""
        return read_request_log(self.request_log)[since:]

    def requests_to(self, path_suffix, since=0):
        return [r for r in self.requests(since) if r["path"].endswith(path_suffix)]

    def draas_requests(self, sddc_id, since=0):
        """(method, path tail, status, body) of the disaster-recovery calls about one SDDC and of task polls."""
        out = []
        for r in self.requests(since):
            path = r["path"]
            if "/draas/" in path and (sddc_id in path or "/tasks/" in path):
                out.append((r["method"], path.split("/draas/api/orgs/" + self.ORG_ID)[1], r["status"], r.get("body")))
        return out

    def restart(self, down_seconds):
        """Stops the simulator (it saves its state, which needs `state`),
        keeps it down for `down_seconds` and starts it again on the same port
        from that state, as a service restart looks to its clients."""
        port = self.url.rsplit(":", 1)[1]
        args = list(self.proc.args)
        args[args.index("--port") + 1] = port
        self.proc.terminate()
        self.proc.wait(timeout=10)
        time.sleep(down_seconds)
        self.port_file.unlink(missing_ok=True)
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(self._listening, "qel-sim did not start again")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def wait_task(self, api, task_id, token=None):
        """Polls a task of the API under `api` ("/qel/api" or "/qel/draas/api") until it ends."""
        token = token or self.access_token()
        for _ in range(200):
            task = self.call("GET", f"{api}/orgs/{self.ORG_ID}/tasks/{task_id}", token=token)
            if task["status"] in ("FINISHED", "FAILED", "CANCELED"):
                return task
            time.sleep(0.05)
        raise AssertionError(f"task {task_id} did not end")

    def create_sddc(self, name, task_seconds=None):
        """A READY SDDC made through the service API; its id. The simulator's
        clock is moved on past the task (`task_seconds`, else the simulator's own)."""
        token = self.access_token()
        task = self.call("POST", SDDCS_PATH,
                         {"name": name, "region": "US_WEST_2", "provider": "AWS", "num_hosts": 1}, token=token)
        seconds = self.task_seconds if task_seconds is None else task_seconds
        if seconds:
            self.admin("POST", "/clock/advance", {"seconds": seconds + 1})
        assert self.wait_task("/qel/api", task["id"], token)["status"] == "FINISHED"
        return task["resource_id"]

    def sddc_state(self, sddc_id):
        """The SDDC's state in the simulator's records (DELETED ones included), or None."""
        for sddc in self.admin("GET", "/state").get("sddcs", []):
            if sddc["id"] == sddc_id:
                return sddc.get("state")
        return None

    def delete_sddc_outside(self, sddc_id):
        """Deletes an SDDC the way another client would, and waits until it is gone."""
        task = self.call("DELETE", f"{SDDCS_PATH}/{sddc_id}")
        wait_for(lambda: self.sddc_state(sddc_id) == "DELETED", f"task {task['id']} did not delete the SDDC")

    def deactivate_site_recovery(self, sddc_id):
        """Switches site recovery off behind the host's back."""
        token = self.access_token()
        task = self.call("DELETE", f"/qel/draas/api/orgs/{self.ORG_ID}/sddcs/{sddc_id}/site-recovery", token=token)
        assert self.wait_task("/qel/draas/api", task["id"], token)["status"] == "FINISHED"

    def remove_wabe_node(self, sddc_id, node_id):
        """Removes one recovery-manager node behind the host's back."""
        token = self.access_token()
        path = f"/qel/draas/api/orgs/{self.ORG_ID}/sddcs/{sddc_id}/site-recovery/wabe-nodes/{node_id}"
        task = self.call("DELETE", path, token=token)
        assert self.wait_task("/qel/draas/api", task["id"], token)["status"] == "FINISHED"

    def wabe_nodes(self, sddc_id):
        """Host names of the SDDC's recovery-manager nodes, as the service lists them."""
        record = self.call("GET", f"/qel/draas/api/orgs/{self.ORG_ID}/sddcs/{sddc_id}/site-recovery")
        return [n["hostname"] for n in record["wabe_nodes"]]

    def addresses(self, proxy_url):
        """The SDDC's public IPs by id, as its network manager lists them."""
        listed = self.call("GET", proxy_url.replace(MANAGER_SEGMENT, "") + ADDRESSES)
        return {a["id"]: a for a in listed.get("results", [])}


def sim_fixture(*extra_args, **options):
    """A module's `sim` fixture: one qel-sim with these options (see `Sim`)
    for all the tests of the module. `sim = harness.sim_fixture(task_seconds=0)`."""
    import pytest  # here, so that the benchmarks use this module without it

    @pytest.fixture(scope="module")
    def sim(tmp_path_factory):
        server = Sim(tmp_path_factory.mktemp("sim"), *extra_args, **options)
        yield server
        server.stop()
    return sim


def request_fault(method, path, status, count=0):
    """The faults that answer `count` requests (0: every one) on `path` with `status`."""
    return {"request_faults": [{"method": method, "path": path, "status": status, "count": count}]}


def wait_for(condition, what, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.05)


def host_registry(tofu):
    """The registry host name the host resolves `zandor/qel` against."""
    out = subprocess.run([tofu, "version"], capture_output=True, text=True, timeout=COMMAND_TIMEOUT,
                         env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "CHECKPOINT_DISABLE": "1"})
    return "registry.terraform.io" if out.stdout.startswith("Terraform") else "registry.opentofu.org"


def project_version():
    """The CMake project version of the build, the version a release carries."""
    for line in (build_dir() / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
            return line.split("=", 1)[1]
    raise RuntimeError("no project version in the build's CMakeCache.txt")


# How a plan names the replacement of a tainted object: OpenTofu's wording,
# then Terraform's.
TAINTED_REPLACEMENT = ("is tainted, so it must be replaced", "is tainted, so must be replaced")


def plans_tainted_replacement(output):
    """Whether a plan's output replaces a tainted object, in any host's words."""
    return any(wording in output for wording in TAINTED_REPLACEMENT)


def read_request_log(path):
    """The requests qel-sim logged in `path`, one JSON object per line. The
    simulator may be writing a line while it is read: only whole lines count."""
    if not path.exists():
        return []
    text = path.read_text()
    whole = text[:text.rfind("\n") + 1]
    return [json.loads(line) for line in whole.splitlines() if line.strip()]


def clock_warp_env(log_file=None):
    """Environment for a host run whose plugin skips its long fixed pauses:
    the test-only clock warp (tests/e2e/clock_warp) preloaded. The host
    inherits it but keeps its clock; only the plugin's is warped."""
    library = pathlib.Path(os.environ.get("QEL_CLOCK_WARP")
                           or build_dir() / "tests" / "e2e" / "clock_warp" / "libqel_clock_warp.so")
    if not library.is_file():
        raise RuntimeError(f"the clock warp is not built: {library} (build the qel_clock_warp target)")
    env = {"LD_PRELOAD": str(library)}
    if log_file is not None:
        env["QEL_CLOCK_WARP_LOG_FILE"] = str(log_file)
    return env
