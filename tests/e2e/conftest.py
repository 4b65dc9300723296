"""Fixtures of the end-to-end tests: the host, the built plugin, a
workspace, and qel-sim for tests that need the service. A module that wants
qel-sim started otherwise declares its own: `sim = harness.sim_fixture(...)`."""

import pytest

import harness


@pytest.fixture(scope="session")
def tofu():
    return harness.tofu_path()


@pytest.fixture(scope="session")
def plugin_binary():
    binary = harness.provider_binary()
    assert binary.is_file(), f"the plugin is not built: {binary}"
    return binary


@pytest.fixture
def workspace(tmp_path, tofu, plugin_binary):
    return harness.Workspace(tmp_path / "work", tofu, plugin_binary.parent)


# One qel-sim for the tests of a module.
sim = harness.sim_fixture()


@pytest.fixture
def configured(workspace, sim):
    """A workspace and the text of a provider block that configures against qel-sim."""
    return workspace, sim.provider_block()


@pytest.fixture
def ws(workspace, sim):
    """A workspace, with qel-sim's faults of earlier tests cleared."""
    sim.admin("DELETE", "/faults")
    return workspace


@pytest.fixture
def faults(sim):
    """Sets qel-sim's faults for one test (`faults(body)`, the body of
    POST /_sim/faults); every fault is gone afterwards."""
    yield lambda body: sim.admin("POST", "/faults", body)
    sim.admin("DELETE", "/faults")
