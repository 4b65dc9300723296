"""A Ctrl-C while `qel_site_recovery` waits for its activation task: the
host asks the plugin to stop, and the run ends within 2 s although the
task would take an hour."""

import pytest

from site_recovery_support import InterruptibleRun, ServiceSim, site_recovery_block, wait_until

TASK_SECONDS = 3600


@pytest.fixture(scope="module")
def sim(tmp_path_factory):
    server = ServiceSim(tmp_path_factory.mktemp("sim"), "--task-seconds", str(TASK_SECONDS))
    yield server
    server.stop()


def test_ctrl_c_during_the_activation_wait_ends_the_run_within_2s(configured, sim):
    workspace, provider = configured
    sddc_id = sim.create_sddc("sr-waits", task_seconds=TASK_SECONDS)
    workspace.write_config(provider, site_recovery_block(sddc_id))

    run = InterruptibleRun(workspace, "apply", "-no-color", "-input=false", "-auto-approve")
    try:
        # Activation requested and its task polled twice: the wait is on.
        wait_until(lambda: sum("/tasks/" in path for _, path, _, _ in sim.draas_requests(sddc_id)) >= 2,
                   what="two polls of the activation task")
        seconds, output = run.interrupt()
    finally:
        run.kill()

    assert seconds < 2, f"the run took {seconds:.1f} s after Ctrl-C:\n{output}"
    assert "stopped by the host while waiting: Expected instance to be created but was in state" in output, output
    # The id was set before the wait: the host records the object.
    assert workspace.run("state", "list").stdout.split() == ["qel_site_recovery.x"]
