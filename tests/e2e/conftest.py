"""Fixtures of the end-to-end tests: the host, the built plugin, a
workspace, and qel-sim for tests that need the service."""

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


@pytest.fixture(scope="module")
def sim(tmp_path_factory):
    """One qel-sim for the tests of a module."""
    server = harness.Sim(tmp_path_factory.mktemp("sim"))
    yield server
    server.stop()


@pytest.fixture
def configured(workspace, sim):
    """A workspace and the text of a provider block that configures against qel-sim."""
    return workspace, sim.provider_block()
