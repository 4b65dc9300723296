"""A Ctrl-C while `qel_site_recovery` waits for its activation task: the
host asks the plugin to stop, and the run ends within 2 s although the
task would take an hour."""

import harness
from harness import wait_for
from site_recovery_support import InterruptibleRun, site_recovery_block

TASK_SECONDS = 3600


sim = harness.sim_fixture(task_seconds=TASK_SECONDS)


def test_ctrl_c_during_the_activation_wait_ends_the_run_within_2s(configured, sim):
    workspace, provider = configured
    sddc_id = sim.create_sddc("sr-waits")
    workspace.write_config(provider, site_recovery_block(sddc_id))

    run = InterruptibleRun(workspace, "apply", "-no-color", "-input=false", "-auto-approve")
    try:
        # Activation requested and its task polled twice: the wait is on.
        wait_for(lambda: sum("/tasks/" in path for _, path, _, _ in sim.draas_requests(sddc_id)) >= 2,
                 "two polls of the activation task", timeout=60)
        seconds, output = run.interrupt()
    finally:
        run.kill()

    assert seconds < 2, f"the run took {seconds:.1f} s after Ctrl-C:\n{output}"
    assert "stopped by the host while waiting: Expected instance to be created but was in state" in output, output
    # The id was set before the wait: the host records the object.
    assert workspace.run("state", "list").stdout.split() == ["qel_site_recovery.x"]
