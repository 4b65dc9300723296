"""Plans that keep what the user did not ask to change, through the real
host against qel-sim: a failed rename after a finished host change, an
import or a service's own choice where the configuration leaves an
attribute out, a storage capacity that is unknown until apply, and the
plan of a new site recovery suffix. One simulator for the module; tasks
take under a second."""

import re

import pytest

import harness
from harness import SDDCS_PATH
from sddc_support import resource_state, sddc_block

MINIMAL = {"sddc_name": "a", "num_host": 3, "region": "US_WEST_2"}


sim = harness.sim_fixture(task_seconds=0.4)


@pytest.fixture
def ws(ws):
    """The shared workspace, destroyed afterwards."""
    yield ws
    ws.run("destroy", "-no-color", "-auto-approve", "-input=false")


def write(ws, sim, attributes, extra="", more=""):
    ws.write_config(sim.provider_block(), sddc_block(attributes, extra), more)


def apply_ok(ws):
    result = ws.apply()
    assert result.returncode == 0, str(result)
    return result


def assert_no_changes(ws):
    plan = ws.plan("-detailed-exitcode")
    assert plan.returncode == 0, str(plan)


def assert_no_replacement(plan):
    assert "must be replaced" not in plan.stdout and "forces replacement" not in plan.stdout, str(plan)


def test_failed_rename_after_a_host_change_plans_no_replacement(ws, sim):
    write(ws, sim, MINIMAL)
    apply_ok(ws)
    sddc_id = resource_state(ws)["values"]["id"]
    # The hosts are added; the rename's PATCH is refused once.
    sim.admin("POST", "/faults", {"request_faults": [
        {"method": "PATCH", "path": f"{SDDCS_PATH}/*", "status": 400, "count": 1}]})
    write(ws, sim, {**MINIMAL, "num_host": 4, "sddc_name": "b"})
    failed = ws.apply()
    assert failed.returncode != 0 and "Error while updating sddc's name" in failed.output, str(failed)

    values = resource_state(ws)["values"]
    assert (values["num_host"], values["sddc_name"], values["id"]) == (4, "a", sddc_id)
    plan = ws.plan("-detailed-exitcode")
    assert plan.returncode == 2, str(plan)
    assert_no_replacement(plan)
    assert '~ sddc_name' in plan.stdout and "num_host" not in plan.stdout, str(plan)
    apply_ok(ws)
    assert_no_changes(ws)


def test_import_with_only_name_hosts_and_region_plans_no_changes(ws, sim):
    write(ws, sim, MINIMAL)
    apply_ok(ws)
    sddc_id = resource_state(ws)["values"]["id"]
    assert ws.run("state", "rm", "qel_sddc.x").returncode == 0

    imported = ws.run("import", "-no-color", "-input=false", "qel_sddc.x", sddc_id)
    assert imported.returncode == 0, str(imported)
    values = resource_state(ws)["values"]
    # What the service chose is recovered, and kept while the configuration
    # leaves it out.
    assert (values["vpc_cidr"], values["host_instance_type"]) == ("10.2.0.0/16", "I3_METAL")
    assert_no_changes(ws)

    # Set, it is compared as before: another range replaces the SDDC.
    write(ws, sim, {**MINIMAL, "vpc_cidr": "10.9.0.0/16"})
    replaced = ws.plan("-detailed-exitcode")
    assert replaced.returncode == 2 and "forces replacement" in replaced.stdout, str(replaced)


def test_a_type_the_service_reports_for_an_sddc_created_without_one_plans_no_changes(ws, sim):
    sim.admin("POST", "/faults", {"default_sddc_type": "1NODE"})
    write(ws, sim, MINIMAL)
    apply_ok(ws)
    assert resource_state(ws)["values"]["sddc_type"] == "1NODE"
    assert_no_changes(ws)


CAPACITY_FROM_ANOTHER_RESOURCE = """
resource "terraform_data" "capacity" {
  input = %s
}
"""


@pytest.mark.parametrize("instance_type,error", [
    ("R5_METAL", None),
    ("I3_METAL", 'storage_capacity is not supported for host_instance_type "I3_METAL"'),
], ids=["r5_valid_once_known", "i3_refused_once_known"])
def test_capacity_unknown_at_plan_is_judged_at_apply(ws, sim, instance_type, error):
    attributes = {**MINIMAL, "host_instance_type": instance_type}
    block = sddc_block(attributes).replace(
        "}\n", "  storage_capacity = terraform_data.capacity.output\n}\n", 1)
    ws.write_config(sim.provider_block(), block, CAPACITY_FROM_ANOTHER_RESOURCE % harness.hcl_string("15TB"))
    plan = ws.plan()
    assert plan.returncode == 0, str(plan)
    assert re.search(r"\+ storage_capacity\s+= \(known after apply\)", plan.stdout), str(plan)

    since = len(sim.requests())
    applied = ws.apply()
    creates = [r for r in sim.requests()[since:] if r["method"] == "POST" and r["path"] == SDDCS_PATH]
    if error is None:
        assert applied.returncode == 0, str(applied)
        assert [c["body"]["storage_capacity"] for c in creates] == [15003]
        assert_no_changes(ws)
    else:
        assert applied.returncode != 0 and error in applied.output, str(applied)
        # Shown at the attribute's line, before anything is created.
        assert "storage_capacity = terraform_data.capacity.output" in applied.stderr, str(applied)
        assert creates == []


def site_recovery(suffix):
    return ('resource "qel_site_recovery" "dr" {\n'
            '  sddc_id                   = qel_sddc.x.id\n'
            f'  wabe_extension_key_suffix = {harness.hcl_string(suffix)}\n'
            '}\n')


def test_a_new_suffix_plans_new_nodes_and_warns_at_the_suffix(ws, sim):
    write(ws, sim, MINIMAL, more=site_recovery("dr1"))
    apply_ok(ws)
    assert_no_changes(ws)

    write(ws, sim, MINIMAL, more=site_recovery("dr2"))
    plan = ws.plan()
    assert plan.returncode == 0, str(plan)
    # The update makes a new site recovery: what describes it is not known
    # until then (the apply itself pauses 15 minutes, so it is not run here).
    for attribute in ("wabe_node", "jpq_node", "site_recovery_state"):
        assert re.search(rf"~ {attribute}\s+= (\{{[^}}]*\}}|\S+) -> \(known after apply\)", plan.stdout), \
            (attribute, str(plan))
    warning = ("Warning: changing it switches site recovery off for about 15 minutes and activates it again\n\n"
               '  with qel_site_recovery.dr,\n')
    assert warning in plan.stderr + plan.stdout, str(plan)
    assert 'wabe_extension_key_suffix = "dr2"\n' in plan.output.split(warning, 1)[1], str(plan)
    assert_no_replacement(plan)

    # Back to the suffix it has: nothing to change, and no warning.
    write(ws, sim, MINIMAL, more=site_recovery("dr1"))
    unchanged = ws.plan("-detailed-exitcode")
    assert unchanged.returncode == 0 and "Warning: changing it" not in unchanged.output, str(unchanged)
