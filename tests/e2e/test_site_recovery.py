"""`qel_site_recovery` and `qel_wabe_node` through the real host against
qel-sim: activation with and without a suffix, both node maps, nodes added
and removed, clean plans after apply, destroy order, a token that expires
during activation, a failed activation task, site recovery switched off
behind the host's back, import, a complete change of the suffix (its
15-minute pause skipped by the test-only clock warp) and a Ctrl-C during
the update's pause.

The SDDC each test works on is made through the simulator's API, so these
tests do not depend on the `qel_sddc` resource."""

import itertools
import time

import pytest

import harness
from harness import wait_for
from site_recovery_support import InterruptibleRun, plan_is_clean, site_recovery_block, state_of, wabe_node_block

_names = itertools.count(1)


# Tasks end at the first poll: no test waits for simulated work.
sim = harness.sim_fixture(task_seconds=0)


@pytest.fixture
def sddc_id(sim):
    return sim.create_sddc(f"sr-e2e-{next(_names)}")


def apply_ok(workspace, *args):
    result = workspace.apply(*args)
    assert result.returncode == 0, str(result)
    return result


def activations(sim, sddc_id):
    return [body for method, path, _, body in sim.draas_requests(sddc_id)
            if method == "POST" and path.endswith("/site-recovery")]


@pytest.mark.parametrize("suffix,wabe_host", [(None, "wabe-main.qel.local"), ("dr1", "wabe-dr1.qel.local")],
                         ids=["without_suffix", "with_suffix"])
def test_activation_reads_both_maps_and_plans_clean(configured, sim, sddc_id, suffix, wabe_host):
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id, suffix))

    apply_ok(workspace)

    # The suffix is always sent, the empty one too.
    assert activations(sim, sddc_id) == [{"wabe_extension_key_suffix": suffix or ""}]
    values = state_of(workspace)["qel_site_recovery.x"]
    assert values["id"] == sddc_id
    assert values["site_recovery_state"] == "ACTIVATED"
    assert values["user_name"] == "sim-user@qel.example"
    assert values["wabe_node"]["host_name"] == wabe_host
    assert set(values["wabe_node"]) == {"id", "ip_address", "host_name", "state", "type", "vm_moref_id"}
    assert values["wabe_node"]["type"] == "WABE"
    assert values["jpq_node"]["hostname"] == "jpq-1.qel.local"
    assert set(values["jpq_node"]) == {"id", "ip_address", "hostname", "state", "type", "vm_moref_id"}
    assert values["jpq_node"]["type"] == "JPQ"
    clean, result = plan_is_clean(workspace)
    assert clean, str(result)


def test_node_added_removed_and_destroy_in_dependency_order(configured, sim, sddc_id):
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id), wabe_node_block("n2"))
    apply_ok(workspace)

    state = state_of(workspace)
    node = state["qel_wabe_node.n"]
    assert node["wabe_instance"]["host_name"] == "wabe-n2.qel.local"
    assert node["id"] == node["wabe_instance"]["id"]
    # The site recovery's own node is still the first one with a hyphen.
    assert state["qel_site_recovery.x"]["wabe_node"]["host_name"] == "wabe-main.qel.local"
    assert sim.wabe_nodes(sddc_id) == ["wabe-main.qel.local", "wabe-n2.qel.local"]
    clean, result = plan_is_clean(workspace)
    assert clean, str(result)

    # A second node, then the first one removed again.
    workspace.write_config(provider, site_recovery_block(sddc_id), wabe_node_block("n2"),
                           wabe_node_block("n3", name="m"))
    apply_ok(workspace)
    workspace.write_config(provider, site_recovery_block(sddc_id), wabe_node_block("n3", name="m"))
    apply_ok(workspace)
    assert sim.wabe_nodes(sddc_id) == ["wabe-main.qel.local", "wabe-n3.qel.local"]
    removals = [path for method, path, _, _ in sim.draas_requests(sddc_id) if method == "DELETE"]
    assert removals == [f"/sddcs/{sddc_id}/site-recovery/wabe-nodes/{node['id']}"]
    clean, result = plan_is_clean(workspace)
    assert clean, str(result)

    since = len(sim.requests())
    result = workspace.run("destroy", "-no-color", "-input=false", "-auto-approve")
    assert result.returncode == 0, str(result)
    deletes = [path for method, path, _, _ in sim.draas_requests(sddc_id, since) if method == "DELETE"]
    assert len(deletes) == 2 and "/wabe-nodes/" in deletes[0] and deletes[1].endswith("/site-recovery"), deletes
    assert state_of(workspace) == {}


def test_token_expired_during_activation_is_renewed(configured, sim, sddc_id, faults):
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id))
    # The first task poll meets an expired token.
    faults({"request_faults": [{"method": "GET", "path": "/qel/draas/api/orgs/*/tasks/*", "status": 401,
                                "count": 1}]})
    since = len(sim.requests())

    apply_ok(workspace)

    polls = [status for method, path, status, _ in sim.draas_requests(sddc_id, since) if "/tasks/" in path]
    assert polls[:2] == [401, 200], polls
    assert state_of(workspace)["qel_site_recovery.x"]["site_recovery_state"] == "ACTIVATED"


def test_failed_activation_task_fails_the_apply(configured, sim, sddc_id, faults):
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id))
    faults({"fail_tasks": 1, "fail_task_types": ["SITE-RECOVERY-ACTIVATE"]})

    result = workspace.apply()

    assert result.returncode != 0
    assert "Expected instance to be created but was in state FAILED" in result.output, str(result)
    # The id was set before the wait: the host keeps the object, tainted.
    listed = workspace.run("state", "list")
    assert listed.stdout.split() == ["qel_site_recovery.x"], str(listed)
    plan = workspace.plan()
    assert harness.plans_tainted_replacement(plan.output), str(plan)


def switch_off(sim, sddc_id, state):
    sim.deactivate_site_recovery(sddc_id)


def remove_node(sim, sddc_id, state):
    sim.remove_wabe_node(sddc_id, state["qel_wabe_node.n"]["id"])


# What was removed behind the host's back, the configuration, the warning
# each forgotten object gives, what the next plan proposes to create, and
# what the destroy then still switches off.
REMOVED_OUTSIDE = {
    "site_recovery": (switch_off, False, ["Site recovery for SDDC with ID {sddc} not found"], 1, []),
    "site_recovery_with_its_node": (switch_off, True, ["Site recovery for SDDC with ID {sddc} not found",
                                                       "WABE information for SDDC with ID {sddc} not found"], 2, []),
    "node": (remove_node, True, ["WABE node {node} of SDDC {sddc} not found"], 1, ["/site-recovery"]),
}


@pytest.mark.parametrize("case", REMOVED_OUTSIDE, ids=list(REMOVED_OUTSIDE))
def test_removed_outside_is_forgotten_then_created_again_or_destroyed(configured, sim, sddc_id, case):
    remove, with_node, warnings, to_add, deletes = REMOVED_OUTSIDE[case]
    workspace, provider = configured
    blocks = [site_recovery_block(sddc_id)] + ([wabe_node_block("n2")] if with_node else [])
    workspace.write_config(provider, *blocks)
    apply_ok(workspace)

    state = state_of(workspace)
    node_id = state["qel_wabe_node.n"]["id"] if with_node else None
    remove(sim, sddc_id, state)
    plan = workspace.plan()

    # The refresh forgets what is gone and says why; the plan makes it again.
    assert plan.returncode == 0, str(plan)
    for warning in warnings:
        assert f"Warning: {warning.format(sddc=sddc_id, node=node_id)}" in plan.output, str(plan)
    assert f"Plan: {to_add} to add, 0 to change, 0 to destroy." in plan.output, str(plan)
    # Destroy switches off only what is still there, and succeeds.
    since = len(sim.requests())
    destroyed = workspace.run("destroy", "-no-color", "-input=false", "-auto-approve")
    assert destroyed.returncode == 0, str(destroyed)
    sent = [path for method, path, _, _ in sim.draas_requests(sddc_id, since) if method == "DELETE"]
    assert sent == [f"/sddcs/{sddc_id}{tail}" for tail in deletes], sent
    assert state_of(workspace) == {}


# The configured suffix, the import id (from the SDDC id), and whether the
# first plan changes the suffix in state only (an import by SDDC id alone:
# the host gives the import no configuration), with the node it names.
IMPORTS = {
    "sddc_id_without_suffix": (None, "{sddc}", False, "wabe-main.qel.local"),
    "sddc_id_and_suffix": ("dr1", "{sddc},dr1", False, "wabe-dr1.qel.local"),
    "sddc_id_adopting_the_configured_suffix": ("dr1", "{sddc}", True, "wabe-dr1.qel.local"),
}


@pytest.mark.parametrize("case", IMPORTS, ids=list(IMPORTS))
def test_import_then_apply_switches_nothing_off(configured, sim, sddc_id, case):
    suffix, import_id, adopts, wabe_host = IMPORTS[case]
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id, suffix))
    apply_ok(workspace)
    assert workspace.run("state", "rm", "qel_site_recovery.x").returncode == 0

    imported = workspace.run("import", "-no-color", "-input=false", "qel_site_recovery.x",
                             import_id.format(sddc=sddc_id))

    assert imported.returncode == 0, str(imported)
    values = state_of(workspace)["qel_site_recovery.x"]
    assert values["id"] == values["sddc_id"] == sddc_id, values
    assert values["jpq_node"]["hostname"] == "jpq-1.qel.local"
    if adopts:
        plan = workspace.plan()
        assert "Warning: The suffix is adopted, not activated" in plan.output, str(plan)
        # Not the warning of a real change of the suffix: nothing is switched off.
        assert "switches site recovery off" not in plan.output, str(plan)
        assert "Plan: 0 to add, 1 to change, 0 to destroy." in plan.output, str(plan)
        since = len(sim.requests())
        apply_ok(workspace)
        sent = [(method, path) for method, path, _, _ in sim.draas_requests(sddc_id, since) if method != "GET"]
        assert sent == [], sent
    clean, result = plan_is_clean(workspace)
    assert clean, str(result)
    values = state_of(workspace)["qel_site_recovery.x"]
    assert values["wabe_extension_key_suffix"] == suffix, values
    assert values["wabe_node"]["host_name"] == wabe_host, values


# The import id of the node (from the SDDC id and the node's id); None: the
# import succeeds, else the start of its error.
NODE_IMPORTS = {
    "sddc_suffix_and_node": ("{sddc},n2,{node}", None),
    "sddc_and_suffix": ("{sddc},n2", None),
    "node_id_alone": ("{node}", 'Cannot import qel_wabe_node with id "{node}"'),
}


@pytest.mark.parametrize("case", NODE_IMPORTS, ids=list(NODE_IMPORTS))
def test_wabe_node_import(configured, sim, sddc_id, case):
    import_id, error = NODE_IMPORTS[case]
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id), wabe_node_block("n2"))
    apply_ok(workspace)
    node = state_of(workspace)["qel_wabe_node.n"]
    assert workspace.run("state", "rm", "qel_wabe_node.n").returncode == 0

    imported = workspace.run("import", "-no-color", "-input=false", "qel_wabe_node.n",
                             import_id.format(sddc=sddc_id, node=node["id"]))

    if error:
        assert imported.returncode != 0, str(imported)
        assert error.format(node=node["id"]) in imported.output, str(imported)
        return
    assert imported.returncode == 0, str(imported)
    assert state_of(workspace)["qel_wabe_node.n"] == node
    clean, result = plan_is_clean(workspace)
    assert clean, str(result)


# Each resource's create with the read that ends it answering "not found"
# once (a lagging replica), and the configuration applied before it.
CREATE_READS = {
    "site_recovery": (False, "Site recovery for SDDC with ID {sddc} not found", "qel_site_recovery.x"),
    "wabe_node": (True, "WABE information for SDDC with ID {sddc} not found", "qel_wabe_node.n"),
}


@pytest.mark.parametrize("case", CREATE_READS, ids=list(CREATE_READS))
def test_create_whose_read_finds_nothing_keeps_the_object_tainted(configured, sim, sddc_id, faults, case):
    node_first, message, address = CREATE_READS[case]
    workspace, provider = configured
    if node_first:
        workspace.write_config(provider, site_recovery_block(sddc_id))
        apply_ok(workspace)
    workspace.write_config(provider, site_recovery_block(sddc_id), *([wabe_node_block("n2")] if node_first else []))
    faults({"request_faults": [{"method": "GET", "path": f"/qel/draas/api/orgs/*/sddcs/{sddc_id}/site-recovery",
                                "status": 404, "count": 1}]})

    # No refresh: the create's own read is the one that meets the fault.
    result = workspace.apply("-refresh=false")

    assert result.returncode != 0, str(result)
    assert f"Error: {message.format(sddc=sddc_id)}" in result.output, str(result)
    assert address in workspace.run("state", "list").stdout.split()
    # The object exists: the next plan replaces the tainted one.
    plan = workspace.plan()
    assert harness.plans_tainted_replacement(plan.output), str(plan)


def test_ctrl_c_during_the_reactivation_pause_ends_the_run_within_2s(configured, sim, sddc_id):
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id, "dr1"))
    apply_ok(workspace)
    workspace.write_config(provider, site_recovery_block(sddc_id, "dr2"))
    since = len(sim.requests())

    run = InterruptibleRun(workspace, "apply", "-no-color", "-input=false", "-auto-approve")
    try:
        # Deactivated and its task seen finished: the update now pauses.
        wait_for(lambda: any(status == 200 and "/tasks/" in path
                             for _, path, status, _ in sim.draas_requests(sddc_id, since)),
                 "the deactivation task poll", timeout=60)
        time.sleep(0.5)
        seconds, output = run.interrupt()
    finally:
        run.kill()

    assert seconds < 2, f"the run took {seconds:.1f} s after Ctrl-C:\n{output}"
    assert "stopped by the host while waiting" in output, output
    # Nothing was activated again: site recovery is off. The host keeps its
    # prior state after a failed update; the next refresh forgets it with a
    # warning, and the next apply activates it with the new suffix.
    assert not [1 for method, path, _, _ in sim.draas_requests(sddc_id, since) if method == "POST"]
    result = workspace.apply()
    assert result.returncode == 0, str(result)
    assert f"Warning: Site recovery for SDDC with ID {sddc_id} not found" in result.output, str(result)
    assert activations(sim, sddc_id)[-1] == {"wabe_extension_key_suffix": "dr2"}
    assert state_of(workspace)["qel_site_recovery.x"]["wabe_node"]["host_name"] == "wabe-dr2.qel.local"


def test_suffix_change_deactivates_pauses_and_activates_with_the_new_suffix(configured, sim, sddc_id, tmp_path):
    workspace, provider = configured
    workspace.write_config(provider, site_recovery_block(sddc_id, "dr1"))
    apply_ok(workspace)
    before = state_of(workspace)["qel_site_recovery.x"]
    workspace.write_config(provider, site_recovery_block(sddc_id, "dr2"))
    since = len(sim.requests())
    warp_log = tmp_path / "clock-warp.log"

    # The 15-minute pause is skipped by the clock warp, not waited out.
    started = time.monotonic()
    result = workspace.apply(env=harness.clock_warp_env(warp_log))
    took = time.monotonic() - started

    assert result.returncode == 0, str(result)
    assert took < 60, f"the update took {took:.0f} s"
    assert "skipped a wait of 900 s" in warp_log.read_text(), warp_log.read_text()
    calls = [(method, path.rsplit("/", 1)[-1]) for method, path, status, _ in sim.draas_requests(sddc_id, since)
             if "/tasks/" not in path and method != "GET"]
    assert calls == [("DELETE", "site-recovery"), ("POST", "site-recovery")], calls
    assert activations(sim, sddc_id)[-1] == {"wabe_extension_key_suffix": "dr2"}
    after = state_of(workspace)["qel_site_recovery.x"]
    assert after["wabe_extension_key_suffix"] == "dr2"
    assert after["site_recovery_state"] == "ACTIVATED"
    assert after["wabe_node"]["host_name"] == "wabe-dr2.qel.local"
    # The nodes are made again, with new ids.
    assert after["wabe_node"]["id"] != before["wabe_node"]["id"]
    clean, plan = plan_is_clean(workspace)
    assert clean, str(plan)
