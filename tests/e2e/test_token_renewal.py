"""Access tokens that stop working in the middle of a run. Every token here
is good for one call only, so each read, wait, creation, host change,
deactivation and deletion meets an expired token: each renews it once and
goes on, instead of failing with the unauthenticated error."""

import harness
from sddc_support import sddc_block
from site_recovery_support import state_of


sim = harness.sim_fixture(task_seconds=0, token_max_calls=1)


def config(sim, hosts):
    return (sim.provider_block()
            + sddc_block({"sddc_name": "e2e-renewing", "num_host": hosts, "region": "US_WEST_2"})
            + 'resource "qel_site_recovery" "x" {\n  sddc_id = qel_sddc.x.id\n}\n')


def refused_then_served(sim, since):
    """Whether calls since `since` met an expired token and calls went on after it."""
    statuses = [r["status"] for r in sim.requests()[since:]]
    return 401 in statuses and any(s < 400 for s in statuses[statuses.index(401):])


def test_every_call_renews_an_expired_token_once(workspace, sim):
    steps = [
        ("create", lambda: workspace.apply()),
        ("host change", lambda: workspace.apply()),
        ("read", lambda: workspace.plan()),
        ("deactivation and deletion", lambda: workspace.run("destroy", "-no-color", "-auto-approve")),
    ]
    for name, run in steps:
        workspace.write_config(config(sim, 2 if name != "create" else 1))
        since = len(sim.requests())
        result = run()
        assert result.returncode == 0, f"{name}:\n{result}"
        assert "unauthenticated" not in result.output, f"{name}:\n{result}"
        assert refused_then_served(sim, since), f"{name}: no call met an expired token"
        if name == "host change":
            assert state_of(workspace)["qel_sddc.x"]["num_host"] == 2
    assert state_of(workspace) == {}
