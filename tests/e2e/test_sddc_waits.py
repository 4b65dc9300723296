"""The qel_sddc creation wait when it outlasts something: a short create
timeout, the user's Ctrl-C, an access token that expires while it polls, an
outage of the service; and a creation whose reply never comes.
Tasks here take ten minutes of the simulator's clock, which the tests move
on when they want a task done."""

import contextlib
import time

import pytest

from sddc_support import (SDDCS_PATH, LoggedSim, interrupt, resource_state, sddc_block, start_apply, task_polls,
                          wait_for)

TASK_SECONDS = 600


@pytest.fixture(scope="module")
def sim(tmp_path_factory):
    directory = tmp_path_factory.mktemp("sim")
    server = LoggedSim(directory, "--task-seconds", str(TASK_SECONDS), "--state", str(directory / "state.json"))
    yield server
    server.stop()


def write(ws, sim, name, extra=""):
    ws.write_config(sim.provider_block(),
                    sddc_block({"sddc_name": name, "num_host": 1, "region": "US_WEST_2"}, extra))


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
