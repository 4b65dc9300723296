"""The chain a user writes: `qel_sddc`, `qel_site_recovery` on it and a
`qel_wabe_node` on that, in one configuration, through the real host
against qel-sim: created in order, a clean plan, destroyed in reverse.

It needs the SDDC resource's handlers; a build without them is detected by
trying to create an SDDC, and the test is then skipped."""

import pytest

import harness
from site_recovery_support import plan_is_clean, state_of, wabe_node_block

SDDC = harness.hcl_block('resource "qel_sddc" "s"', {"sddc_name": "chain", "num_host": 1, "region": "US_WEST_2"})
NOT_AVAILABLE = "qel_sddc create is not available in this build yet"


sim = harness.sim_fixture(task_seconds=0)


@pytest.fixture(scope="module")
def sddc_resource_available(tmp_path_factory, tofu, plugin_binary, sim):
    """Creates one SDDC through the host; skips when this build cannot."""
    workspace = harness.Workspace(tmp_path_factory.mktemp("probe"), tofu, plugin_binary.parent)
    workspace.write_config(sim.provider_block(), SDDC)
    result = workspace.apply()
    if NOT_AVAILABLE in result.output:
        pytest.skip("the qel_sddc resource's handlers are not in this build yet")
    assert result.returncode == 0, str(result)
    destroyed = workspace.run("destroy", "-no-color", "-input=false", "-auto-approve")
    assert destroyed.returncode == 0, str(destroyed)


def chain():
    return SDDC + 'resource "qel_site_recovery" "x" {\n  sddc_id = qel_sddc.s.id\n}\n' + wabe_node_block("n2")


def test_sddc_site_recovery_and_node_in_one_configuration(sddc_resource_available, configured, sim):
    workspace, provider = configured
    workspace.write_config(provider, chain())

    result = workspace.apply()

    assert result.returncode == 0, str(result)
    state = state_of(workspace)
    sddc_id = state["qel_sddc.s"]["id"]
    assert state["qel_site_recovery.x"]["sddc_id"] == sddc_id
    assert state["qel_site_recovery.x"]["jpq_node"]["hostname"].startswith("jpq-")
    assert state["qel_wabe_node.n"]["wabe_instance"]["host_name"].startswith("wabe-n2.")
    clean, plan = plan_is_clean(workspace)
    assert clean, str(plan)

    since = len(sim.requests())
    destroyed = workspace.run("destroy", "-no-color", "-input=false", "-auto-approve")
    assert destroyed.returncode == 0, str(destroyed)
    deletes = [r["path"] for r in sim.requests()[since:] if r["method"] == "DELETE"]
    assert len(deletes) == 3, deletes
    assert "/wabe-nodes/" in deletes[0]
    assert deletes[1].endswith("/site-recovery")
    assert deletes[2].endswith(f"/sddcs/{sddc_id}")
