"""Installing the provider the way a user without a registry does: from a
filesystem mirror made by scripts/mirror.sh, with the network unreachable
and no dev override, then applying a data source against qel-sim."""

import base64
import hashlib
import json
import re
import shutil
import socket
import subprocess

import pytest

import harness

DEV_OVERRIDE_WARNING = "development overrides"


def closed_local_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def offline_env():
    """Every proxy variable points at a closed port, so any request the host
    tried to send would fail instead of reaching a registry; only qel-sim on
    the loopback address stays reachable, for the provider."""
    proxy = f"http://127.0.0.1:{closed_local_port()}"
    env = {name: proxy for name in ("HTTPS_PROXY", "HTTP_PROXY", "https_proxy", "http_proxy")}
    env.update({"NO_PROXY": "127.0.0.1", "no_proxy": "127.0.0.1"})
    return env


def package_hash(files):
    """The host's "h1:" hash of an unpacked package: SHA-256 of the sorted
    lines "<sha256 of file>  <name>"."""
    summary = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in sorted(files.items()))
    return "h1:" + base64.b64encode(hashlib.sha256(summary.encode()).digest()).decode()


def make_mirror(directory, *options):
    subprocess.run(["bash", str(harness.REPO_ROOT / "scripts" / "mirror.sh"), *options, str(directory),
                    str(harness.build_dir())], check=True, capture_output=True, text=True, timeout=300)
    return directory


@pytest.fixture(scope="module")
def mirrors(tmp_path_factory):
    base = tmp_path_factory.mktemp("mirrors")
    return {"unpacked": make_mirror(base / "unpacked"), "packed": make_mirror(base / "packed", "--packed")}


def use_mirror(workspace, mirror):
    """A CLI config that installs zandor/qel from `mirror` only: no dev
    override and no direct installation."""
    workspace.cli_config.write_text(
        "provider_installation {\n"
        "  filesystem_mirror {\n"
        f"    path    = {harness.hcl_string(str(mirror))}\n"
        f"    include = [{harness.hcl_string(harness.PROVIDER_SOURCE)}]\n"
        "  }\n"
        "}\n")


def unpacked_binary(mirror, registry, version):
    return mirror / registry / "zandor" / "qel" / version / "linux_amd64" / f"terraform-provider-qel_v{version}"


def locked_hashes(workspace, registry):
    lock = (workspace.dir / ".terraform.lock.hcl").read_text()
    block = re.search(r'provider "' + re.escape(registry) + r'/zandor/qel" \{(.*?)\n\}', lock, re.S)
    assert block, lock
    return block.group(1), re.findall(r'"(h1:[^"]+)"', block.group(1))


@pytest.mark.parametrize("layout", ["unpacked", "packed"])
def test_init_offline_from_mirror_then_apply(layout, mirrors, workspace, sim, tofu):
    registry = harness.host_registry(tofu)
    version = harness.project_version()
    use_mirror(workspace, mirrors[layout])
    workspace.write_config(
        sim.provider_block(),
        'data "qel_org" "this" {}\n'
        'output "org" { value = data.qel_org.this }\n')
    env = offline_env()

    init = workspace.run("init", "-no-color", "-input=false", env=env)
    assert init.returncode == 0, init
    assert f"Installed zandor/qel v{version}" in init.output, init
    assert DEV_OVERRIDE_WARNING not in init.output.lower(), init

    # The lock file pins the version and the package's own hash, the same
    # for both layouts since the zip holds exactly the unpacked file.
    body, hashes = locked_hashes(workspace, registry)
    assert f'version = "{version}"' in body, body
    binary = unpacked_binary(mirrors["unpacked"], registry, version).read_bytes()
    assert package_hash({f"terraform-provider-qel_v{version}": binary}) in hashes, body

    apply = workspace.apply(env=env)
    assert apply.returncode == 0, apply
    assert DEV_OVERRIDE_WARNING not in apply.output.lower(), apply
    output = workspace.run("output", "-json", env=env)
    org = json.loads(output.stdout)["org"]["value"]
    assert org["id"] == harness.Sim.ORG_ID
    assert org["display_name"] == "QEL Simulator Organization", org


def test_init_refuses_a_mirrored_binary_that_no_longer_matches_the_lock(workspace, tmp_path, tofu):
    registry = harness.host_registry(tofu)
    version = harness.project_version()
    mirror = make_mirror(tmp_path / "mirror")
    use_mirror(workspace, mirror)
    workspace.write_config()
    env = offline_env()
    first = workspace.run("init", "-no-color", "-input=false", env=env)
    assert first.returncode == 0, first

    with open(unpacked_binary(mirror, registry, version), "ab") as f:
        f.write(b"\0")
    # A fresh install from the mirror, checked against the lock kept.
    shutil.rmtree(workspace.dir / ".terraform")
    again = workspace.run("init", "-no-color", "-input=false", env=env)
    assert again.returncode != 0, again
    assert "checksum" in again.output.lower(), again
