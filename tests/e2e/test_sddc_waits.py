"""The qel_sddc waits when they outlast something: a short timeout, the
user's Ctrl-C, an access token that expires while it polls, an outage of
the service; a creation or deletion whose reply never comes; what the next
apply does after a create or host change cut short; and a destroy the
service refuses or that meets a deletion under way. Tasks here take ten
minutes of the simulator's clock, which the tests move on when they want a
task to end."""

import contextlib
import time

import pytest

import harness
from harness import SDDCS_PATH, wait_for
from sddc_support import interrupt, resource_state, sddc_block, start_apply, task_polls

TASK_SECONDS = 600


# The records are kept in a file, for the restart.
sim = harness.sim_fixture(task_seconds=TASK_SECONDS, state=True)


def write(ws, sim, name, extra="", hosts=1):
    ws.write_config(sim.provider_block(),
                    sddc_block({"sddc_name": name, "num_host": hosts, "region": "US_WEST_2"}, extra))


def timeouts_block(**timeouts):
    return "  timeouts {\n" + "".join(f'    {k} = "{v}"\n' for k, v in timeouts.items()) + "  }\n"


def finish(proc, timeout=60):
    out, err = proc.communicate(timeout=timeout)
    return proc.returncode, out + err


# Each failed call reaches the wait itself, not only the HTTP client's own
# retries.
NO_CLIENT_RETRIES = {"QEL_HTTP_RETRY_ATTEMPTS": "1"}


@contextlib.contextmanager
def apply_waiting_on_its_task(workspace, sim, env=None):
    """A `tofu apply` running in the background, once its create wait has
    polled the task; killed if the test leaves it running."""
    since = len(sim.requests())
    proc = start_apply(workspace, env=env)
    try:
        wait_for(lambda: task_polls(sim, since), "the create wait never polled its task")
        yield proc, since
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()


def test_create_outliving_its_timeout_stays_tainted_under_its_id(workspace, sim):
    write(workspace, sim, "e2e-slow", '  timeouts {\n    create = "3s"\n  }\n')
    started = time.monotonic()
    applied = workspace.apply()
    elapsed = time.monotonic() - started
    assert applied.returncode != 0
    assert "Expected instance to be created but was in state STARTED" in applied.output, str(applied)
    assert elapsed < 30
    state = resource_state(workspace)
    assert state.get("tainted") is True
    assert sim.sddc_state(state["values"]["id"]) == "DEPLOYING"


def test_ctrl_c_during_the_create_wait(workspace, sim):
    write(workspace, sim, "e2e-interrupted")
    with apply_waiting_on_its_task(workspace, sim) as (proc, _):
        interrupt(proc)
        stopped_at = time.monotonic()
        code, output = finish(proc)
        ended_after = time.monotonic() - stopped_at
    assert code != 0
    assert ended_after < 2.0, f"the host run took {ended_after:.2f} s to end after Ctrl-C"
    assert "stopped by the host while waiting" in output, output
    state = resource_state(workspace)
    sddc_id = state["values"]["id"]
    assert sddc_id and state.get("tainted") is True
    assert sim.sddc_state(sddc_id) == "DEPLOYING"


def test_access_token_expiring_during_the_create_wait_is_renewed(workspace, sim):
    write(workspace, sim, "e2e-renewed")
    with apply_waiting_on_its_task(workspace, sim) as (proc, since):
        sim.admin("POST", "/tokens/expire")
        # A poll refused for its token, then polls accepted again.
        refused = lambda: [p for p in task_polls(sim, since) if p["status"] == 401]
        wait_for(refused, "no poll met the expired token")
        after_refusal = lambda: [p for p in task_polls(sim, since)[task_polls(sim, since).index(refused()[0]):]
                                 if p["status"] == 200]
        wait_for(after_refusal, "polling did not go on after the renewal")
        sim.admin("POST", "/clock/advance", {"seconds": TASK_SECONDS})
        code, output = finish(proc)
    assert code == 0, output
    values = resource_state(workspace)["values"]
    assert values["sddc_state"] == "READY"
    assert values["cloud_username"] == "cloudadmin@qel.local"


@contextlib.contextmanager
def running(ws, *args):
    """`tofu apply ARGS` in the background; killed if the test leaves it running."""
    proc = start_apply(ws, *args)
    try:
        yield proc
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()


def advance(sim):
    sim.admin("POST", "/clock/advance", {"seconds": TASK_SECONDS})


def apply_while_a_task_runs(ws, sim, *args):
    """An apply that waits on a task, with the clock moved on once it polls."""
    since = len(sim.requests())
    with running(ws, *args) as proc:
        wait_for(lambda: task_polls(sim, since), "the apply never polled a task")
        advance(sim)
        return finish(proc)


def stopped_apply(ws, sim, stop):
    """An apply cut short while it waits on its task: by its timeout, or by
    Ctrl-C once it polls."""
    if stop == "timeout":
        result = ws.apply()
        return result.returncode, result.output
    since = len(sim.requests())
    with running(ws) as proc:
        wait_for(lambda: task_polls(sim, since), "the apply never polled its task")
        interrupt(proc)
        return finish(proc)


def sim_sddc(sim, sddc_id):
    return next(s for s in sim.admin("GET", "/state")["sddcs"] if s["id"] == sddc_id)


def requests_of(sim, since, method, path_end):
    return [r for r in sim.requests()[since:] if r["method"] == method and r["path"].endswith(path_end)]


def assert_no_changes(ws):
    plan = ws.plan("-detailed-exitcode")
    assert plan.returncode == 0, str(plan)


def create_ready(ws, sim, name, extra=""):
    write(ws, sim, name, extra)
    code, output = apply_while_a_task_runs(ws, sim)
    assert code == 0, output
    return resource_state(ws)["values"]["id"]


@pytest.mark.parametrize("stop", ["timeout", "ctrl-c"])
def test_untaint_after_a_stopped_create_waits_for_the_creation(ws, sim, stop):
    name = f"e2e-untaint-{stop}"
    write(ws, sim, name, timeouts_block(create="1s") if stop == "timeout" else "")
    since = len(sim.requests())
    code, output = stopped_apply(ws, sim, stop)
    assert code != 0
    state = resource_state(ws)
    sddc_id = state["values"]["id"]
    assert state.get("tainted") is True
    # What to do, with what the provider knows of the resource (the host
    # wraps the detail's lines).
    advice = " ".join(output.split())
    assert f'The service goes on creating SDDC "{name}" (id {sddc_id})' in advice, output
    assert "run `tofu untaint qel_sddc.<NAME>`" in advice, output

    untainted = ws.run("untaint", "-no-color", "qel_sddc.x")
    assert untainted.returncode == 0, str(untainted)
    plan = ws.plan()
    assert "qel_sddc.x will be updated in-place" in plan.stdout, str(plan)
    assert "num_host" in plan.stdout and "must be replaced" not in plan.stdout

    code, output = apply_while_a_task_runs(ws, sim)
    assert code == 0, output
    assert sim.sddc_state(sddc_id) == "READY"
    state = resource_state(ws)
    assert (state["values"]["id"], state["values"]["num_host"]) == (sddc_id, 1)
    assert state.get("tainted") is not True
    # The one SDDC, waited for: none deleted, none created again, no host added.
    assert len(requests_of(sim, since, "POST", SDDCS_PATH)) == 1
    assert not [r for r in sim.requests()[since:] if r["method"] == "DELETE" or r["path"].endswith("/hyxs")]
    assert_no_changes(ws)
    # An update keeps the computed values it planned; the next refresh has
    # the finished SDDC's.
    refreshed = ws.apply("-refresh-only")
    assert refreshed.returncode == 0, str(refreshed)
    assert resource_state(ws)["values"]["sddc_state"] == "READY"


# How the host change from 1 to 2 hosts is cut short, and what its task does
# afterwards: finishes before the next apply, fails, or still runs when the
# next apply comes.
HOST_CHANGE_CASES = [("timeout", "finishes"), ("ctrl-c", "fails"), ("ctrl-c", "still-running")]


@pytest.mark.parametrize("stop,later", HOST_CHANGE_CASES)
def test_a_stopped_host_change_is_not_sent_again(ws, sim, stop, later):
    name = f"e2e-hosts-{stop}-{later}"
    timeouts = timeouts_block(update="1s") if stop == "timeout" else ""
    sddc_id = create_ready(ws, sim, name, timeouts)
    if later == "fails":
        sim.admin("POST", "/faults", {"fail_tasks": 1, "fail_task_types": ["HOST-ADD"]})
    write(ws, sim, name, timeouts, hosts=2)
    code, output = stopped_apply(ws, sim, stop)
    assert code != 0
    assert "The service goes on with the host change" in " ".join(output.split()), output
    # The state claims no host the SDDC does not have yet.
    assert resource_state(ws)["values"]["num_host"] == 1

    since = len(sim.requests())
    if later == "still-running":
        code, output = apply_while_a_task_runs(ws, sim)
        assert code == 0, output
    else:
        advance(sim)
    expected_hosts = 1 if later == "fails" else 2
    assert len(sim_sddc(sim, sddc_id)["hosts"]) == expected_hosts
    if later == "fails":
        plan = ws.plan("-detailed-exitcode")
        assert plan.returncode == 2 and "num_host" in plan.stdout, str(plan)
        assert resource_state(ws)["values"]["num_host"] == 1
        return
    if later == "finishes":
        applied = ws.apply()
        assert applied.returncode == 0, str(applied)
    assert not requests_of(sim, since, "POST", "/hyxs")
    assert len(sim_sddc(sim, sddc_id)["hosts"]) == 2
    assert resource_state(ws)["values"]["num_host"] == 2
    assert_no_changes(ws)


REFUSAL = "SDDC cannot be deleted while site recovery is activated"


@pytest.mark.parametrize("case", ["refused", "deletion-under-way", "deletion-under-way-fails"])
def test_destroy_the_service_refuses(ws, sim, case):
    sddc_id = create_ready(ws, sim, f"e2e-refused-{case}")
    if case == "refused":
        sim.admin("POST", "/faults", {"request_faults": [
            {"method": "DELETE", "path": f"{SDDCS_PATH}/{sddc_id}", "status": 400, "message": REFUSAL}]})
        destroyed = ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
        assert destroyed.returncode != 0
        assert (f"Error while deleting sddc {sddc_id}: com.zandor.plix.std.errors.invalid_request [{REFUSAL}]"
                in destroyed.output), str(destroyed)
        assert resource_state(ws)["values"]["id"] == sddc_id
        assert sim.sddc_state(sddc_id) == "READY"
        return

    # Another client's deletion runs when the destroy comes.
    if case == "deletion-under-way-fails":
        sim.admin("POST", "/faults", {"fail_tasks": 1, "fail_task_types": ["SDDC-DELETE"]})
    sim.call("DELETE", f"{SDDCS_PATH}/{sddc_id}")
    assert sim.sddc_state(sddc_id) == "DELETING"
    since = len(sim.requests())
    with running(ws, "-destroy") as proc:
        refused = lambda: requests_of(sim, since, "DELETE", sddc_id)
        wait_for(refused, "the destroy sent no deletion")
        assert [r["status"] for r in refused()] == [400]
        # The destroy reads the SDDC after the refusal, and waits.
        looked = lambda: requests_of(sim, since + sim.requests()[since:].index(refused()[0]), "GET", sddc_id)
        wait_for(looked, "the destroy did not look at the SDDC after the refusal")
        advance(sim)
        code, output = finish(proc)
    if case == "deletion-under-way":
        assert code == 0, output
        assert sim.sddc_state(sddc_id) == "DELETED"
        assert resource_state(ws) is None
    else:
        assert code != 0
        assert (f"Error while deleting sddc {sddc_id}: the deletion under way ended with the SDDC in state READY"
                in output), output
        assert resource_state(ws)["values"]["id"] == sddc_id
        assert sim.sddc_state(sddc_id) == "READY"


def restart_for_a_few_seconds(sim):
    sim.restart(down_seconds=2.5)
    sim.admin("POST", "/clock/advance", {"seconds": TASK_SECONDS})


def fail_three_polls(sim):
    sim.admin("POST", "/faults", {"request_faults": [
        {"method": "GET", "path": "/qel/api/orgs/*/tasks/*", "status": 503, "count": 3}]})
    sim.admin("POST", "/clock/advance", {"seconds": TASK_SECONDS})


def fail_the_read_after_the_task(sim):
    sim.admin("POST", "/faults", {"request_faults": [
        {"method": "GET", "path": "/qel/api/orgs/*/sddcs/*", "status": 500, "count": 1}]})
    sim.admin("POST", "/clock/advance", {"seconds": TASK_SECONDS})


@pytest.mark.parametrize("outage, met", [
    (restart_for_a_few_seconds, lambda polls, reads: any(p["status"] == 401 for p in polls)),
    (fail_three_polls, lambda polls, reads: sum(p["status"] == 503 for p in polls) == 3),
    (fail_the_read_after_the_task, lambda polls, reads: any(r["status"] == 500 for r in reads)),
], ids=["service restart", "503 on task polls", "500 on the read after the task"])
def test_the_create_wait_rides_out_an_outage(workspace, sim, outage, met):
    name = "e2e-outage-" + outage.__name__.replace("_", "-")
    sim.admin("DELETE", "/faults")  # nothing left over from another case
    write(workspace, sim, name)
    with apply_waiting_on_its_task(workspace, sim, env=NO_CLIENT_RETRIES) as (proc, since):
        outage(sim)
        code, output = finish(proc)
    assert code == 0, output
    state = resource_state(workspace)
    assert not state.get("tainted"), state
    assert state["values"]["sddc_state"] == "READY"
    requests = sim.requests()[since:]
    polls = [r for r in requests if r["method"] == "GET" and "/tasks/" in r["path"]]
    reads = [r for r in requests if r["method"] == "GET" and r["path"].endswith("/sddcs/" + state["values"]["id"])]
    assert met(polls, reads), "the outage was not met"


def created_sddcs(sim, name):
    return [s for s in sim.admin("GET", "/state").get("sddcs", []) if s.get("name") == name]


@pytest.mark.parametrize("cut_off", ["request timeout", "ctrl-c"])
def test_a_creation_whose_reply_is_late_is_not_lost(workspace, sim, cut_off):
    """The service creates the SDDC and its reply comes late: past the
    request's own time limit, or after the user's Ctrl-C."""
    name = "e2e-late-reply-" + cut_off.replace(" ", "-")
    sim.admin("DELETE", "/faults")
    write(workspace, sim, name)
    sim.admin("POST", "/faults", {"reply_delays": [
        {"method": "POST", "path": "/qel/api/orgs/*/sddcs", "ms": 3000, "count": 1}]})
    if cut_off == "request timeout":
        applied = workspace.apply(env={"QEL_HTTP_REQUEST_TIMEOUT": "1"})
        assert applied.returncode != 0
        assert (f"the service may have created SDDC {name}; look it up and import it" in applied.output), str(applied)
        assert "invalid_request" not in applied.output
        assert len(created_sddcs(sim, name)) == 1
        return
    since = len(sim.requests())
    proc = start_apply(workspace)
    try:
        wait_for(lambda: any(r["method"] == "POST" and r["path"] == SDDCS_PATH for r in sim.requests()[since:]),
                 "the creation was not sent")
        interrupt(proc)
        code, output = finish(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    assert code != 0
    assert "stopped by the host while waiting" in output, output
    # The reply was awaited: the SDDC is recorded under its id, tainted.
    state = resource_state(workspace)
    assert state and state.get("tainted") is True, output
    assert [s["id"] for s in created_sddcs(sim, name)] == [state["values"]["id"]]


def test_a_deletion_whose_reply_is_lost_keeps_the_sddc_in_the_state(workspace, sim):
    """The service starts deleting and its reply comes past the request's
    time limit: the destroy fails saying so, and the SDDC stays recorded."""
    sim.admin("DELETE", "/faults")
    write(workspace, sim, "e2e-lost-delete")
    with apply_waiting_on_its_task(workspace, sim) as (proc, _):
        sim.admin("POST", "/clock/advance", {"seconds": TASK_SECONDS})
        code, output = finish(proc)
    assert code == 0, output
    sddc_id = resource_state(workspace)["values"]["id"]
    sim.admin("POST", "/faults", {"reply_delays": [
        {"method": "DELETE", "path": f"{SDDCS_PATH}/{sddc_id}", "ms": 3000, "count": 1}]})
    destroyed = workspace.run("destroy", "-no-color", "-auto-approve", env={"QEL_HTTP_REQUEST_TIMEOUT": "1"})
    assert destroyed.returncode != 0, str(destroyed)
    assert "the service may have carried out the deletion" in destroyed.output, str(destroyed)
    assert resource_state(workspace)["values"]["id"] == sddc_id
