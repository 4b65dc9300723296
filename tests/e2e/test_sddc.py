"""qel_sddc through the real host against qel-sim: what the service receives,
what the state holds, changes in place, import, and every way a create or
destroy can go wrong that a user meets. Tasks take under a second here."""

import json
import re

import pytest

import harness
from harness import SDDCS_PATH, wait_for
from sddc_support import ACCOUNT, SUBNET_A, SUBNET_B, account_link, resource_state, sddc_block

# Done at the wait's second poll (0.5 s after the first).
TASK_SECONDS = "0.4"


sim = harness.sim_fixture(task_seconds=TASK_SECONDS)


def write(ws, sim, attributes, extra=""):
    ws.write_config(sim.provider_block(), sddc_block(attributes, extra))


def creations(sim, since):
    return [r for r in sim.requests()[since:] if r["method"] == "POST" and r["path"] == SDDCS_PATH]


def assert_no_changes(ws):
    plan = ws.plan("-detailed-exitcode")
    assert plan.returncode == 0, str(plan)


EVERY_ATTRIBUTE = {
    "sddc_name": "e2e-full", "num_host": 3, "region": "US_WEST_2", "storage_capacity": "20TB",
    "host_instance_type": "R5_METAL", "provider_type": "AWS", "deployment_type": "MultiAZ",
    "sso_domain": "corp.example", "vpc_cidr": "10.40.0.0/16", "vxlan_subnet": "192.168.10.0/23",
    "sddc_type": "1NODE", "sddc_template_id": "template-7", "delay_account_link": True,
    "skip_creating_vxlan": False,
}
TWO_LINKS = account_link([SUBNET_B, SUBNET_A], ACCOUNT) + account_link([SUBNET_A], ACCOUNT)


def test_create_with_every_attribute(ws, sim):
    write(ws, sim, EVERY_ATTRIBUTE, TWO_LINKS)
    since = len(sim.requests())
    applied = ws.apply()
    assert applied.returncode == 0, str(applied)

    [create] = creations(sim, since)
    assert "validateOnly" not in create.get("query", {})
    assert create["body"] == {
        "name": "e2e-full", "num_hosts": 3, "region": "US_WEST_2", "provider": "AWS",
        "storage_capacity": 20004, "vpc_cidr": "10.40.0.0/16", "vxlan_subnet": "192.168.10.0/23",
        "skip_creating_vxlan": False, "sso_domain": "corp.example", "sddc_template_id": "template-7",
        "deployment_type": "MultiAZ", "host_instance_type": "R5_METAL", "sddc_type": "1NODE",
        "account_link_config": {"delay_account_link": True},
        "account_link_sddc_config": [
            {"customer_subnet_ids": [SUBNET_B, SUBNET_A], "connected_account_id": ACCOUNT},
            {"customer_subnet_ids": [SUBNET_A], "connected_account_id": ACCOUNT},
        ],
    }

    state = resource_state(ws)
    values = state["values"]
    sddc_id = values["id"]
    assert values["sddc_state"] == "READY"
    assert values["cloud_username"] == "cloudadmin@corp.example"
    assert values["hqz_url"].startswith("https://hqz.")
    assert values["grixt_reverse_proxy_url"] == f"{sim.url}/grix/reverse-proxy/api/orgs/{harness.Sim.ORG_ID}" \
                                                f"/sddcs/{sddc_id}/sks-grixt-manager"
    password = values["cloud_password"]
    assert len(password) >= 8
    assert values["sddc_type"] == "1NODE"
    assert values["cluster_id"] is None
    # Masked wherever the host displays it.
    assert password not in applied.output
    shown = ws.run("show", "-no-color")
    assert password not in shown.output and "cloud_password" in shown.output and "(sensitive value)" in shown.output

    assert_no_changes(ws)
    refreshed = ws.apply("-refresh-only")
    assert refreshed.returncode == 0, str(refreshed)
    assert password not in refreshed.output
    assert_no_changes(ws)

    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
    assert destroyed.returncode == 0, str(destroyed)
    assert sim.sddc_state(sddc_id) == "DELETED"
    assert resource_state(ws) is None


def test_data_source_reads_an_sddc_and_fails_on_an_unknown_one(ws, sim):
    """`qel_sddc` the data source, on an SDDC the resource made and on an id
    the service does not know."""
    lookup = ('data "qel_sddc" "found" {\n  sddc_id = qel_sddc.x.id\n}\n'
              'output "found" {\n  value     = data.qel_sddc.found\n  sensitive = true\n}\n')
    ws.write_config(sim.provider_block(), sddc_block({"sddc_name": "e2e-looked-up", "num_host": 2,
                                                      "region": "US_WEST_2"}), lookup)
    applied = ws.apply()
    assert applied.returncode == 0, str(applied)
    values = resource_state(ws)["values"]
    shown = ws.run("output", "-json")
    found = json.loads(shown.stdout)["found"]["value"]
    assert found["id"] == found["sddc_id"] == values["id"]
    for key in ("sddc_name", "sddc_state", "num_host", "hqz_url", "cloud_username", "cloud_password",
                "grixt_reverse_proxy_url"):
        assert found[key] == values[key], key
    assert found["region"]
    assert values["cloud_password"] not in applied.output

    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
    assert destroyed.returncode == 0, str(destroyed)

    ws.write_config(sim.provider_block(), 'data "qel_sddc" "missing" {\n  sddc_id = "no-such-sddc"\n}\n')
    failed = ws.plan()
    assert failed.returncode != 0, str(failed)
    assert "Error while getting the SDDC with ID no-such-sddc: com.zandor.plix.std.errors.not_found" in failed.output, \
        str(failed)


def host_changes(sim, since):
    return [r for r in sim.requests()[since:] if r["method"] == "POST" and r["path"].endswith("/hyxs")]


def test_create_defaults_then_change_in_place(ws, sim):
    attributes = {"sddc_name": "e2e-small", "num_host": 2, "region": "US_WEST_2"}
    write(ws, sim, attributes)
    since = len(sim.requests())
    applied = ws.apply(env={"TF_LOG": "INFO"})
    assert applied.returncode == 0, str(applied)
    [create] = creations(sim, since)
    # What a configuration without the optional attributes sends.
    assert create["body"] == {
        "name": "e2e-small", "num_hosts": 2, "region": "US_WEST_2", "provider": "AWS", "storage_capacity": 0,
        "vpc_cidr": "", "vxlan_subnet": "", "skip_creating_vxlan": True, "sso_domain": "qel.local",
        "sddc_template_id": "", "deployment_type": "SingleAZ", "host_instance_type": "",
        "account_link_config": {"delay_account_link": False},
    }
    # The wait's progress, one line per poll, at the host's INFO level.
    assert re.search(r"\[INFO\]\s+provider\.terraform-provider-qel: \[INFO\] qel_sddc create: task \S+ is \w+",
                     applied.stderr), applied.stderr[-3000:]
    sddc_id = resource_state(ws)["values"]["id"]

    def change(new_attributes, expect_hosts):
        nonlocal attributes
        attributes = {**attributes, **new_attributes}
        write(ws, sim, attributes)
        start = len(sim.requests())
        result = ws.apply()
        assert result.returncode == 0, str(result)
        changes = host_changes(sim, start)
        assert [(c["query"].get("action"), c["body"]) for c in changes] == expect_hosts
        assert resource_state(ws)["values"]["id"] == sddc_id
        assert_no_changes(ws)
        return sim.requests()[start:]

    change({"num_host": 4}, [("add", {"num_hosts": 2})])
    change({"num_host": 3}, [("remove", {"num_hosts": 1})])
    renamed = change({"sddc_name": "e2e-renamed"}, [])
    assert [r["body"] for r in renamed if r["method"] == "PATCH"] == [{"name": "e2e-renamed"}]

    both = change({"num_host": 4, "sddc_name": "e2e-both"}, [("add", {"num_hosts": 1})])
    kinds = [(r["method"], r["path"].rsplit("/", 2)[-2]) for r in both
             if r["method"] in ("POST", "PATCH") or "/tasks/" in r["path"] or r["path"].endswith(sddc_id)]
    first_patch = kinds.index(("PATCH", "sddcs"))
    assert ("POST", sddc_id) in kinds[:first_patch]            # hosts first
    assert ("GET", "tasks") in kinds[:first_patch]             # their task waited on
    assert kinds[-1] == ("GET", "sddcs")                       # then the read
    host_task = [t for t in sim.admin("GET", "/state")["tasks"] if t["task_type"] == "HOST-ADD"][-1]
    assert host_task["status"] == "FINISHED"
    values = resource_state(ws)["values"]
    assert (values["num_host"], values["sddc_name"]) == (4, "e2e-both")

    # A host change whose task fails: the name stays, the hosts stay, and the
    # next plan proposes both again.
    sim.admin("POST", "/faults", {"fail_tasks": 1})
    write(ws, sim, {**attributes, "num_host": 5, "sddc_name": "e2e-never"})
    start = len(sim.requests())
    failed = ws.apply()
    assert failed.returncode != 0
    assert "Expected Host to be updated but was in state FAILED: The HOST-ADD task failed" in failed.output, str(failed)
    assert not [r for r in sim.requests()[start:] if r["method"] == "PATCH"]
    values = resource_state(ws)["values"]
    assert (values["num_host"], values["sddc_name"]) == (4, "e2e-both")
    again = ws.plan("-detailed-exitcode")
    assert again.returncode == 2, str(again)
    assert "num_host" in again.stdout and "e2e-never" in again.stdout

    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
    assert destroyed.returncode == 0, str(destroyed)
    assert sim.sddc_state(sddc_id) == "DELETED"


# Every attribute an import recovers; the two it cannot are left to the
# host through ignore_changes, as the documentation advises.
IMPORTABLE = {
    "sddc_name": "e2e-import", "num_host": 2, "region": "US_WEST_2", "host_instance_type": "R5_METAL",
    "storage_capacity": "25TB", "provider_type": "AWS", "deployment_type": "MultiAZ", "sso_domain": "imp.example",
    "vpc_cidr": "10.50.0.0/16", "vxlan_subnet": "192.168.20.0/23", "skip_creating_vxlan": False,
    "sddc_type": "1NODE", "sddc_template_id": "template-9", "delay_account_link": True,
}
IGNORE_UNRECOVERABLE = ("  lifecycle {\n"
                        "    ignore_changes = [sddc_template_id, delay_account_link]\n"
                        "  }\n")


def test_import_then_plan_proposes_no_change(ws, sim):
    links = account_link([SUBNET_A, SUBNET_B], ACCOUNT)
    write(ws, sim, IMPORTABLE, links + IGNORE_UNRECOVERABLE)
    created = ws.apply()
    assert created.returncode == 0, str(created)
    sddc_id = resource_state(ws)["values"]["id"]
    forgotten = ws.run("state", "rm", "qel_sddc.x")
    assert forgotten.returncode == 0, str(forgotten)

    imported = ws.run("import", "-no-color", "-input=false", "qel_sddc.x", sddc_id)
    assert imported.returncode == 0, str(imported)
    values = resource_state(ws)["values"]
    assert values["sddc_name"] == "e2e-import" and values["num_host"] == 2
    assert values["storage_capacity"] == "25TB"
    assert values["sddc_template_id"] is None and values["delay_account_link"] is False
    plan = ws.plan("-detailed-exitcode")
    assert plan.returncode == 0, str(plan)

    # Without ignore_changes the attributes the record lacks plan a replacement.
    write(ws, sim, IMPORTABLE, links)
    replaced = ws.plan("-detailed-exitcode")
    assert replaced.returncode == 2 and "must be replaced" in replaced.stdout, str(replaced)
    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
    assert destroyed.returncode == 0, str(destroyed)


def test_deleted_outside_then_destroy_of_a_gone_sddc(ws, sim):
    write(ws, sim, {"sddc_name": "e2e-gone", "num_host": 1, "region": "US_WEST_2"})
    created = ws.apply()
    assert created.returncode == 0, str(created)
    sddc_id = resource_state(ws)["values"]["id"]
    sim.delete_sddc_outside(sddc_id)

    plan = ws.plan("-detailed-exitcode")
    assert plan.returncode == 2, str(plan)
    assert "qel_sddc.x will be created" in plan.stdout

    # Without a refresh the host still knows it: the service answers the
    # deletion as an invalid request, which counts as done.
    start = len(sim.requests())
    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false", "-refresh=false")
    assert destroyed.returncode == 0, str(destroyed)
    deletes = [r for r in sim.requests()[start:] if r["method"] == "DELETE"]
    assert [d["status"] for d in deletes] == [400]
    assert resource_state(ws) is None


def test_rejected_create_records_nothing(ws, sim):
    write(ws, sim, {"sddc_name": "e2e-too-big", "num_host": 17, "region": "US_WEST_2"})
    applied = ws.apply()
    assert applied.returncode != 0
    assert "Error while creating sddc e2e-too-big: com.zandor.plix.std.errors.invalid_request" in applied.output, \
        str(applied)
    assert resource_state(ws) is None


def test_failed_creation_task_fails_at_once(ws, sim):
    sim.admin("POST", "/faults", {"fail_tasks": 1, "fail_task_types": ["SDDC-PROVISION"]})
    write(ws, sim, {"sddc_name": "e2e-failing", "num_host": 1, "region": "US_WEST_2"})
    applied = ws.apply()
    assert applied.returncode != 0
    assert ("Expected instance to be created but was in state FAILED: "
            "The SDDC-PROVISION task failed (injected by qel-sim).") in applied.output, str(applied)
    # Known to the host under its id, to be replaced by the next apply.
    state = resource_state(ws)
    assert state["values"]["id"] and state.get("tainted") is True
    assert sim.sddc_state(state["values"]["id"]) == "FAILED"
    plan = ws.plan("-no-color")
    assert harness.plans_tainted_replacement(plan.stdout), str(plan)
    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
    assert destroyed.returncode == 0, str(destroyed)


def test_quickstart_creates_an_sddc_from_the_look_ups_and_destroys_it(ws, sim):
    for tf in (harness.REPO_ROOT / "examples" / "quickstart").glob("*.tf"):
        ws.write(tf.read_text(), name=tf.name)
    env = {"API_TOKEN": sim.REFRESH_TOKEN, "ORG_ID": sim.ORG_ID, "TF_VAR_qel_url": sim.url,
           "TF_VAR_dalo_url": sim.url, "TF_VAR_account_number": "123456789012", "TF_VAR_create_sddc": "true"}
    since = len(sim.requests())
    applied = ws.apply(env=env)
    assert applied.returncode == 0, str(applied)
    [create] = creations(sim, since)
    [link] = create["body"]["account_link_sddc_config"]
    assert link["connected_account_id"] == ACCOUNT and link["customer_subnet_ids"][0].startswith("subnet-")
    shown = ws.run("output", "-json", env=env)
    outputs = {k: v["value"] for k, v in json.loads(shown.stdout).items()}
    sddc_id = resource_state(ws, "qel_sddc.example[0]")["values"]["id"]
    assert outputs["sddc_hqz_url"].startswith("https://hqz.")
    assert outputs["sddc_grixt_reverse_proxy_url"].endswith(f"/sddcs/{sddc_id}/sks-grixt-manager")
    destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false", env=env)
    assert destroyed.returncode == 0, str(destroyed)
    assert sim.sddc_state(sddc_id) == "DELETED"


def destroy(ws):
    return ws.run("destroy", "-no-color", "-auto-approve", "-input=false")


# The read at the end of an apply misses the SDDC: a replica that lags
# behind answers "not found" (and the list that would confirm it cannot be
# read either), or a record still in state DELETED.
NOT_FOUND = {"request_faults": [{"method": "GET", "path": f"{SDDCS_PATH}/*", "status": 404},
                                {"method": "GET", "path": SDDCS_PATH, "status": 404}]}
DELETED = {"sddc_read_faults": [{"state": "DELETED"}]}
LAGGING_READS = {"create-not-found": ("create", NOT_FOUND), "create-deleted": ("create", DELETED),
                 "update-not-found": ("update", NOT_FOUND)}


@pytest.mark.parametrize("phase,fault", LAGGING_READS.values(), ids=LAGGING_READS.keys())
def test_apply_whose_last_read_misses_the_sddc_keeps_it(ws, sim, phase, fault):
    attributes = {"sddc_name": "e2e-lagging", "num_host": 1, "region": "US_WEST_2"}
    write(ws, sim, attributes)
    args = []
    if phase == "update":
        created = ws.apply()
        assert created.returncode == 0, str(created)
        write(ws, sim, {**attributes, "sddc_name": "e2e-lagging-renamed"})
        args = ["-refresh=false"]  # the update's own read is the only one
    sim.admin("POST", "/faults", fault)
    applied = ws.apply(*args)
    assert applied.returncode != 0
    assert "inconsistent result" not in applied.output, str(applied)
    assert "Error while getting the SDDC with ID" in applied.output, str(applied)
    # Recorded, to be replaced or destroyed: nothing lives on unknown to state.
    state = resource_state(ws)
    assert state is not None, str(applied)
    assert state.get("tainted") is (True if phase == "create" else None), state
    sddc_id = state["values"]["id"]
    assert sim.sddc_state(sddc_id) == "READY"
    destroyed = destroy(ws)
    assert destroyed.returncode == 0, str(destroyed)
    assert sim.sddc_state(sddc_id) == "DELETED"


def live_sddcs(sim):
    return {s["id"] for s in sim.admin("GET", "/state").get("sddcs", []) if s.get("state") != "DELETED"}


def sddc_lists(sim, since):
    return [r for r in sim.requests()[since:] if r["method"] == "GET" and r["path"] == SDDCS_PATH]


# One "not found" on the SDDC's own read, which the list of SDDCs does not
# bear out: a refresh keeps the SDDC, and the end of a create or update
# takes the listed record, so no plan proposes to create it a second time.
@pytest.mark.parametrize("phase", ["refresh", "create", "update"])
def test_a_single_not_found_does_not_lose_the_sddc(ws, sim, phase):
    attributes = {"sddc_name": "e2e-once-missing", "num_host": 1, "region": "US_WEST_2"}
    write(ws, sim, attributes)
    one_miss = {"request_faults": [{"method": "GET", "path": f"{SDDCS_PATH}/*", "status": 404}]}
    before = live_sddcs(sim)
    args = []
    if phase == "create":
        sim.admin("POST", "/faults", one_miss)
    else:
        created = ws.apply()
        assert created.returncode == 0, str(created)
        sim.admin("POST", "/faults", one_miss)
        if phase == "refresh":
            args = ["-refresh-only"]
        else:
            write(ws, sim, {**attributes, "sddc_name": "e2e-once-missing-renamed"})
            args = ["-refresh=false"]  # the update's own read is the one missed
    since = len(sim.requests())
    applied = ws.apply(*args)
    assert applied.returncode == 0, str(applied)
    state = resource_state(ws)
    assert state is not None and state.get("tainted") is None, state
    sddc_id = state["values"]["id"]
    assert state["values"]["sddc_state"] == "READY"
    assert_no_changes(ws)
    assert live_sddcs(sim) - before == {sddc_id}  # one SDDC made, not two
    # The miss was the injected one, and the list was asked once about it.
    misses = [r for r in sim.requests()[since:] if r["method"] == "GET" and r["status"] == 404]
    assert len(misses) == 1, misses
    assert len(sddc_lists(sim, since)) == 1
    destroyed = destroy(ws)
    assert destroyed.returncode == 0, str(destroyed)
    assert sim.sddc_state(sddc_id) == "DELETED"


# One "not found" on a refresh while the list of SDDCs cannot be read to
# bear it out: the refresh fails and says so, the state keeps the SDDC as it
# was, and once the service answers again nothing is planned: no second SDDC.
def test_a_not_found_the_list_cannot_confirm_fails_the_refresh_and_keeps_the_sddc(ws, sim):
    write(ws, sim, {"sddc_name": "e2e-unconfirmed", "num_host": 1, "region": "US_WEST_2"})
    created = ws.apply()
    assert created.returncode == 0, str(created)
    before = resource_state(ws)
    sim.admin("POST", "/faults", {"request_faults": [
        {"method": "GET", "path": f"{SDDCS_PATH}/*", "status": 404, "count": 1},
        {"method": "GET", "path": SDDCS_PATH, "status": 403, "count": 0}]})
    refreshed = ws.apply("-refresh-only")
    assert refreshed.returncode != 0, str(refreshed)
    assert "Error while getting the SDDC with ID" in refreshed.output, str(refreshed)
    after = resource_state(ws)
    assert after is not None and after.get("tainted") is None, after
    assert after["values"] == before["values"]
    sim.admin("DELETE", "/faults")
    assert_no_changes(ws)
    destroyed = destroy(ws)
    assert destroyed.returncode == 0, str(destroyed)
    assert sim.sddc_state(before["values"]["id"]) == "DELETED"


def test_a_read_answered_with_another_sddcs_record_changes_nothing(ws, sim):
    write(ws, sim, {"sddc_name": "e2e-mine", "num_host": 1, "region": "US_WEST_2"})
    created = ws.apply()
    assert created.returncode == 0, str(created)
    mine = resource_state(ws)["values"]["id"]
    task = sim.call("POST", SDDCS_PATH, {"name": "e2e-theirs", "num_hosts": 1, "region": "US_WEST_2",
                                         "provider": "AWS"})
    theirs = task["resource_id"]
    wait_for(lambda: sim.sddc_state(theirs) == "READY", "the other SDDC was not made")

    sim.admin("POST", "/faults", {"sddc_read_faults": [{"sddc": mine, "record_of": theirs}]})
    refreshed = ws.apply("-refresh-only")
    assert refreshed.returncode != 0
    assert f'the service answered with the record of SDDC "{theirs}"' in refreshed.output, str(refreshed)
    assert resource_state(ws)["values"]["id"] == mine
    # The next read is answered with the SDDC's own record again.
    assert_no_changes(ws)
    destroyed = destroy(ws)
    assert destroyed.returncode == 0, str(destroyed)
    assert (sim.sddc_state(mine), sim.sddc_state(theirs)) == ("DELETED", "READY")
