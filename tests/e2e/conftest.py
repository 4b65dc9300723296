"""Fixtures of the end-to-end tests: the host, the built plugin, a workspace.

Tests that need the service add a fixture here that starts qel-sim from the
build directory (harness.build_dir()) and yields its URLs for the provider
block; the workspace fixture stays as it is.
"""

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


@pytest.fixture
def configured(workspace):
    """A workspace and a provider block that configures against qel-sim.

    Yields (workspace, provider block text). Configuring needs the token
    exchange and the simulator, which this build does not have yet.
    """
    pytest.skip("configuring the provider needs qel-sim and the token exchange, not in this build yet")
