"""The qel_sddc creation wait when it outlasts something: a short create
timeout, the user's Ctrl-C, an access token that expires while it polls.
Tasks here take ten minutes of the simulator's clock, which the tests move
on when they want a task done."""

import contextlib
import time

import pytest

from sddc_support import LoggedSim, interrupt, resource_state, sddc_block, start_apply, task_polls, wait_for

TASK_SECONDS = 600


@pytest.fixture(scope="module")
def sim(tmp_path_factory):
    server = LoggedSim(tmp_path_factory.mktemp("sim"), "--task-seconds", str(TASK_SECONDS))
    yield server
    server.stop()


def write(ws, sim, name, extra=""):
    ws.write_config(sim.provider_block(),
                    sddc_block({"sddc_name": name, "num_host": 1, "region": "US_WEST_2"}, extra))


def finish(proc, timeout=60):
    out, err = proc.communicate(timeout=timeout)
    return proc.returncode, out + err


@contextlib.contextmanager
def apply_waiting_on_its_task(workspace, sim):
    """A `tofu apply` running in the background, once its create wait has
    polled the task; killed if the test leaves it running."""
    since = len(sim.requests())
    proc = start_apply(workspace)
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
