"""Running the real host against the built provider in a throw-away directory.

A Workspace is one working directory with its own CLI config (a dev override
that points the host at the directory of the built plugin), its own HOME and
an environment that carries nothing from the caller's shell except PATH: no
ambient API_TOKEN, ORG_ID or TF_* variables unless a test passes them.
"""

import json
import os
import pathlib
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

    def providers_schema(self, env=None):
        result = self.run("providers", "schema", "-json", env=env)
        if result.returncode != 0:
            raise AssertionError(f"providers schema failed:\n{result}")
        return json.loads(result.stdout)


def sim_binary():
    return build_dir() / "sim" / "qel-sim"


class Sim:
    """A qel-sim process on a free local port, plain HTTP, for one test set."""

    REFRESH_TOKEN = "e2e-refresh-token"
    ORG_ID = "e2e-org"

    def __init__(self, directory, *extra_args):
        self.dir = pathlib.Path(directory)
        self.dir.mkdir(parents=True, exist_ok=True)
        binary = sim_binary()
        if not binary.is_file():
            raise RuntimeError(f"qel-sim is not built: {binary}")
        port_file = self.dir / "port"
        self.log = open(self.dir / "qel-sim.log", "w")
        self.proc = subprocess.Popen(
            [str(binary), "--port", "0", "--port-file", str(port_file),
             "--refresh-token", self.REFRESH_TOKEN, "--org-id", self.ORG_ID, *extra_args],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not (port_file.exists() and port_file.read_text().strip()):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"qel-sim did not start; see {self.dir / 'qel-sim.log'}")
            time.sleep(0.05)
        self.url = f"http://127.0.0.1:{int(port_file.read_text().strip())}"

    def provider_block(self, **overrides):
        """A provider block that configures against this simulator."""
        settings = {"refresh_token": self.REFRESH_TOKEN, "org_id": self.ORG_ID,
                    "qel_url": self.url, "dalo_url": self.url}
        settings.update(overrides)
        return provider_block(**settings)

    def access_token(self):
        """An access token from the simulator's console, as another client gets one."""
        form = urllib.parse.urlencode({"refresh_token": self.REFRESH_TOKEN}).encode()
        request = urllib.request.Request(
            self.url + "/dalo/gateway/am/api/auth/api-tokens/authorize", data=form, method="POST",
            headers={"Content-Type": "application/x-www-form-urlencoded"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.loads(reply.read())["access_token"]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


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
