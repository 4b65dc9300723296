"""Random lifecycles of qel_sddc through the real host against one qel-sim,
with a fault injected into some steps, and the promises that must hold after
every step whatever the fault:

(a) a plan never replaces an SDDC unless it is tainted (the generator never
    changes an argument that forces a replacement);
(b) every SDDC the simulator holds for the sequence is in the state, or the
    step's error named it as possibly created (the test then imports it, as
    the error tells the user to);
(c) the state matches the simulator: name, hosts and state after a
    successful apply or import as it left the state, and hosts and state
    (what a refresh writes; it does not read the name back) after a
    refresh-only apply and after any step as the next plan's refresh reads
    them;
(d) nothing is carried out twice: at most one creation and one host change
    accepted per SDDC and step, and the SDDC's host count once its tasks are
    done is either what it had before the step or what the configuration asks;
(e) the plugin never crashed, no host command got stuck, and an apply
    interrupted by Ctrl-C (after a few of its requests) ended within
    INTERRUPT_BOUND seconds.

A sequence is a list of steps generated from a seed; each step is a change
of the configuration (or a refresh, or an import into a fresh state) and the
fault that hits it. The module runs sequences for QEL_LIFECYCLE_SECONDS
(default 60) from QEL_LIFECYCLE_SEED (default random; printed). A failing
sequence is shrunk (steps dropped one at a time while it still fails) and
printed with its seed before the test fails; FOUND holds the shrunk
sequences found so far, replayed as fixed cases.
scripts/lifecycle-fuzz.sh runs it longer.

Tasks take 0.4 s of the simulator's clock; after each step the clock is
moved on an hour so that whatever a step left running has ended."""

import json
import os
import random
import subprocess
import time

import pytest

import harness
from harness import SDDCS_PATH
from sddc_support import interrupt, start_apply

TASK_SECONDS = "0.4"
SLOTS = ("a", "b")
HOST_COUNTS = (1, 2, 3, 4)
SECONDS = float(os.environ.get("QEL_LIFECYCLE_SECONDS", "60"))
SEQUENCE_LENGTH = int(os.environ.get("QEL_LIFECYCLE_STEPS", "8"))
# Shrinking re-runs a failing sequence once per step it tries to drop.
SHRINK_SECONDS = float(os.environ.get("QEL_LIFECYCLE_SHRINK_SECONDS", "300"))

# Where an injected refusal or lost reply lands: (method, path pattern).
PATHS = {
    "create": ("POST", "/qel/api/orgs/*/sddcs"),
    "rename": ("PATCH", "/qel/api/orgs/*/sddcs/*"),
    "hosts": ("POST", "/qel/api/orgs/*/sddcs/*/hyxs"),
    "delete": ("DELETE", "/qel/api/orgs/*/sddcs/*"),
    "read": ("GET", "/qel/api/orgs/*/sddcs/*"),
    "task": ("GET", "/qel/api/orgs/*/tasks/*"),
}
MUTATIONS = ("create", "rename", "hosts", "delete")
# A lost reply answers this status after the service acted; refusals never
# use it, so the request log tells the two apart.
LOST_REPLY_STATUS = 504
REFUSAL_STATUSES = (400, 404, 429, 500, 502, 503)
TRANSIENT_STATUSES = (429, 500, 502, 503)
# Seconds one host command may take here: every wait is short, so a run that
# takes longer is stuck.
STEP_COMMAND_TIMEOUT = 90
# Seconds an apply may take to end after Ctrl-C: a sent request runs to its
# reply, everything else stops at once.
INTERRUPT_BOUND = 10
SHORT_TIMEOUTS = '  timeouts {\n    create = "300ms"\n    update = "300ms"\n    delete = "300ms"\n  }\n'
CRASH_WORDS = ("plugin crashed", "panic:", "Plugin did not respond", "terminate called")


# ---- generating sequences --------------------------------------------------

# The paths each kind of step goes through, where its faults land.
STEP_PATHS = {
    "create": ("create", "task", "read"),
    "resize": ("hosts", "task", "read"),
    "rename": ("rename", "read"),
    "destroy": ("delete", "task", "read"),
    "refresh": ("read",),
    "import": ("read",),
}


def random_fault(rng, action):
    kinds = ["none", "refuse", "refuse", "token", "timeout", "interrupt"]
    if action in ("create", "resize", "destroy"):
        kinds += ["fail_task", "fail_task"]
    if action != "refresh" and action != "import":
        kinds += ["lost_reply", "lost_reply"]
    kind = rng.choice(kinds)
    if kind == "refuse":
        status = rng.choice(REFUSAL_STATUSES)
        # A wait asks again after a passing failure until its timeout (after
        # 500s, ten minutes): only refusals that end a wait go on for good.
        counts = (1, 2, 3) if status in TRANSIENT_STATUSES else (1, 2, 0)
        where = rng.choice(STEP_PATHS[action])
        return ("refuse", where, status, rng.choice(counts))
    if kind == "lost_reply":
        return ("lost_reply", {"create": "create", "resize": "hosts", "rename": "rename",
                               "destroy": "delete"}[action])
    if kind == "token":
        return ("token", rng.randint(1, 6))
    if kind == "interrupt":
        return ("interrupt", rng.randint(1, 6))
    return (kind,)


def random_sequence(rng, length):
    """Steps as plain data (action, slot, value, fault), each meaningful for
    the configuration the steps before it leave."""
    configured = {}
    generations = {slot: 0 for slot in SLOTS}
    steps = []
    for _ in range(length):
        present = sorted(configured)
        absent = [slot for slot in SLOTS if slot not in configured]
        choices = ["refresh", "import"] * bool(present) + ["create"] * 2 * bool(absent)
        choices += ["resize", "resize", "rename", "destroy"] * bool(present)
        action = rng.choice(choices or ["create"])
        slot = value = None
        if action == "create":
            slot, value = rng.choice(absent), rng.choice(HOST_COUNTS)
            configured[slot] = True
        elif action == "resize":
            slot, value = rng.choice(present), rng.choice(HOST_COUNTS)
        elif action == "rename":
            slot = rng.choice(present)
            generations[slot] += 1
            value = generations[slot]
        elif action == "destroy":
            slot = rng.choice(present)
            del configured[slot]
        steps.append((action, slot, value, random_fault(rng, action)))
    return steps


# ---- running one sequence ---------------------------------------------------

class InvariantBroken(AssertionError):
    pass


class Run:
    """One sequence in a fresh workspace; SDDC names carry the run's prefix so
    that the simulator's records of this run can be told from others'."""

    def __init__(self, sim, workspace, prefix):
        self.sim = sim
        self.ws = workspace
        self.prefix = prefix
        self.config = {}  # slot -> {"name": n, "hosts": h}
        self.log = []  # what each step ran and saw, for the failure report
        self.acknowledged = set()  # ids an error named as possibly created

    # -- the simulator's side
    def live_sddcs(self):
        return {s["id"]: s for s in self.sim.admin("GET", "/state").get("sddcs", [])
                if s["name"].startswith(self.prefix) and s.get("state") != "DELETED"}

    def settle(self):
        """Ends whatever tasks a step left running."""
        self.sim.admin("DELETE", "/faults")
        self.sim.admin("POST", "/clock/advance", {"seconds": 3600})

    # -- the host's side
    def state_instances(self):
        path = self.ws.dir / "terraform.tfstate"
        # The host reads an empty file (one an interrupted run may leave) as
        # no state.
        text = path.read_text() if path.exists() else ""
        if not text.strip():
            return {}
        doc = json.loads(text)
        found = {}
        for resource in doc.get("resources", []):
            if resource.get("type") != "qel_sddc" or resource.get("mode") != "managed":
                continue
            for instance in resource.get("instances", []):
                found[resource["name"]] = {**instance["attributes"], "tainted": instance.get("status") == "tainted"}
        return found

    def write_config(self, short_timeouts=False):
        blocks = [self.sim.provider_block()]
        for slot, wanted in sorted(self.config.items()):
            attributes = {"sddc_name": self.sddc_name(slot, wanted["name"]), "num_host": wanted["hosts"],
                          "region": "US_WEST_2"}
            block = harness.hcl_block(f'resource "qel_sddc" "{slot}"', attributes)
            if short_timeouts:
                block = block[:-2] + SHORT_TIMEOUTS + "}\n"
            blocks.append(block)
        self.ws.write_config(*blocks)

    def sddc_name(self, slot, generation):
        return f"{self.prefix}{slot}{generation}"

    def note(self, what, result=None):
        text = what if result is None else f"{what}: exit {result.returncode}\n{result.output[-2500:]}"
        self.log.append(text)
        if result is not None:
            for word in CRASH_WORDS:
                if word in result.output:
                    raise InvariantBroken(f"(e) the plugin crashed ({word!r}) in {what}")

    def inject(self, fault):
        kind = fault[0]
        if kind == "refuse":
            _, where, status, count = fault
            method, path = PATHS[where]
            self.sim.admin("POST", "/faults", {"request_faults": [
                {"method": method, "path": path, "status": status, "count": count}]})
        elif kind == "lost_reply":
            method, path = PATHS[fault[1]]
            self.sim.admin("POST", "/faults", {"request_faults": [
                {"method": method, "path": path, "status": LOST_REPLY_STATUS, "count": 1, "after_effect": True}]})
        elif kind == "fail_task":
            self.sim.admin("POST", "/faults", {"fail_tasks": 1})
        elif kind == "token":
            self.sim.admin("POST", "/faults", {"token_max_calls": fault[1]})

    def step(self, step):
        action, slot, value, fault = step
        before_hosts = {i: len(s.get("hosts", [])) for i, s in self.live_sddcs().items()}
        since = len(self.sim.requests())
        if action == "create" and slot not in self.config:
            self.config[slot] = {"name": 0, "hosts": value}
        elif action == "resize" and slot in self.config:
            self.config[slot]["hosts"] = value
        elif action == "rename" and slot in self.config:
            self.config[slot]["name"] = value
        elif action == "destroy":
            self.config.pop(slot, None)
        self.write_config(short_timeouts=fault[0] == "timeout")
        self.inject(fault)
        try:
            if fault[0] == "interrupt":
                result = self.interrupted_apply(since, fault[1], "-refresh-only" if action == "refresh" else None)
            elif action == "refresh":
                result = self.ws.apply("-refresh-only")
            elif action == "import":
                result = self.import_into_fresh_state()
            else:
                result = self.ws.apply()
        except subprocess.TimeoutExpired as stuck:
            self.note(f"step {step}: stuck; its output so far:\n{(stuck.stdout or b'')[-2500:]!r}")
            raise InvariantBroken(f"(e) step {step} did not end within {stuck.timeout} s") from None
        self.note(f"step {step}", result)
        self.settle()
        self.follow_advice(result)
        self.check_not_done_twice(since, before_hosts)
        self.check_all_recorded(result)
        if result.returncode == 0:
            self.check_state_matches(self.state_instances(), "the state the step left",
                                     name_read=action != "refresh")
        self.check_plan()

    def interrupted_apply(self, since, requests, *args):
        """An apply that gets Ctrl-C once the service has seen `requests`
        requests from it (or it ended first); it must end soon after."""
        proc = start_apply(self.ws, *[a for a in args if a])
        try:
            deadline = time.monotonic() + STEP_COMMAND_TIMEOUT
            while proc.poll() is None and len(self.sim.requests()) - since < requests:
                if time.monotonic() > deadline:
                    break
                time.sleep(0.02)
            stopped = time.monotonic()
            if proc.poll() is None:
                interrupt(proc)
            out, err = proc.communicate(timeout=STEP_COMMAND_TIMEOUT)
            took = time.monotonic() - stopped
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.communicate()
        result = harness.Result(proc.returncode, out, err)
        if took > INTERRUPT_BOUND:
            self.note("the interrupted apply", result)
            raise InvariantBroken(f"(e) the apply took {took:.1f} s to end after Ctrl-C")
        return result

    def import_into_fresh_state(self):
        instances = self.state_instances()
        if any(slot not in self.config for slot in instances):
            # An SDDC whose deletion failed has no block to import it into:
            # refresh instead.
            return self.ws.apply("-refresh-only")
        ids = {slot: v["id"] for slot, v in instances.items()}
        for name in ("terraform.tfstate", "terraform.tfstate.backup"):
            (self.ws.dir / name).unlink(missing_ok=True)
        last = None
        for slot, sddc_id in sorted(ids.items()):
            last = self.ws.run("import", "-no-color", "-input=false", f"qel_sddc.{slot}", sddc_id)
            if last.returncode != 0:
                # Failing for the injected fault is fine; a user imports again.
                self.note(f"import {slot} {sddc_id} (with the fault)", last)
                self.sim.admin("DELETE", "/faults")
                last = self.ws.run("import", "-no-color", "-input=false", f"qel_sddc.{slot}", sddc_id)
        return last or self.ws.plan()

    def follow_advice(self, result):
        """What the user does after the errors that say what to do."""
        output = result.output
        if "may have created SDDC" in output:
            state_ids = {v["id"] for v in self.state_instances().values()}
            for sddc_id, sddc in self.live_sddcs().items():
                if sddc_id in state_ids or f'"{sddc["name"]}"' not in output and sddc["name"] not in output:
                    continue
                slot = next((s for s, w in self.config.items() if self.sddc_name(s, w["name"]) == sddc["name"]), None)
                self.acknowledged.add(sddc_id)
                if slot is None:
                    continue
                if slot in self.state_instances():
                    raise InvariantBroken(f"(d) SDDC {sddc_id} was created beside the recorded one of {slot}")
                imported = self.ws.run("import", "-no-color", "-input=false", f"qel_sddc.{slot}", sddc_id)
                self.note(f"import qel_sddc.{slot} {sddc_id} as the error advised", imported)
                if imported.returncode != 0:
                    raise InvariantBroken(f"importing {sddc_id} as the error advised failed")
        if "tofu untaint" in output:
            for slot, values in self.state_instances().items():
                if values["tainted"] and f"qel_sddc.{slot}" in output:
                    untainted = self.ws.run("untaint", "-no-color", f"qel_sddc.{slot}")
                    self.note(f"untaint qel_sddc.{slot} as the error advised", untainted)

    # -- the invariants
    def check_not_done_twice(self, since, before_hosts):
        accepted = lambda r: r["status"] in (200, 201, LOST_REPLY_STATUS)
        requests = self.sim.requests()[since:]
        creations = [r for r in requests if r["method"] == "POST" and r["path"] == SDDCS_PATH and accepted(r)
                     and not r.get("query", {}).get("validateOnly")]
        names = [r["body"]["name"] for r in creations]
        for name in set(names):
            if names.count(name) > 1:
                raise InvariantBroken(f"(d) SDDC {name} was created {names.count(name)} times in one step")
        changes = [r["path"] for r in requests if r["method"] == "POST" and r["path"].endswith("/hyxs") and accepted(r)]
        for path in set(changes):
            if changes.count(path) > 1:
                raise InvariantBroken(f"(d) {changes.count(path)} host changes sent to {path} in one step")
        slots = {values["id"]: slot for slot, values in self.state_instances().items()}
        for sddc_id, sddc in self.live_sddcs().items():
            if sddc_id not in before_hosts:
                continue
            wanted = {w["hosts"] for s, w in self.config.items()
                      if slots.get(sddc_id) == s or self.sddc_name(s, w["name"]) == sddc["name"]}
            hosts = len(sddc.get("hosts", []))
            if hosts != before_hosts[sddc_id] and hosts not in wanted:
                raise InvariantBroken(f"(d) SDDC {sddc_id} went from {before_hosts[sddc_id]} to {hosts} hosts; "
                                      f"configured {sorted(wanted)}")

    def check_all_recorded(self, result):
        state_ids = {v["id"] for v in self.state_instances().values()}
        for sddc_id, sddc in self.live_sddcs().items():
            if sddc_id not in state_ids and sddc_id not in self.acknowledged:
                raise InvariantBroken(f"(b) SDDC {sddc_id} ({sddc['name']}, {sddc['state']}) lives at the service "
                                      "but is not in the state, and no error named it")

    def check_state_matches(self, instances, what, name_read=True):
        """`name_read`: whether what wrote the instances reads the name back
        (an apply does, from the rename's reply; a refresh does not)."""
        live = self.live_sddcs()
        for slot, values in instances.items():
            sddc = live.get(values.get("id"))
            if sddc is None:
                if not values["tainted"]:
                    raise InvariantBroken(f"(c) {what}: qel_sddc.{slot} holds {values.get('id')}, which the "
                                          "service does not hold")
                continue
            seen = {"sddc_name": values.get("sddc_name"), "num_host": values.get("num_host"),
                    "sddc_state": values.get("sddc_state")}
            expected = {"sddc_name": sddc["name"], "num_host": len(sddc.get("hosts", [])), "sddc_state": sddc["state"]}
            if not name_read:
                del seen["sddc_name"], expected["sddc_name"]
            if seen != expected:
                raise InvariantBroken(f"(c) {what}: qel_sddc.{slot} holds {seen}, the service {expected}")

    def check_plan(self):
        planned = self.ws.plan("-out=lifecycle.tfplan")
        self.note("plan", planned)
        if planned.returncode != 0:
            raise InvariantBroken("the plan after the step failed")
        shown = self.ws.run("show", "-json", "lifecycle.tfplan")
        if shown.returncode != 0:
            raise InvariantBroken(f"show of the plan failed:\n{shown}")
        plan = json.loads(shown.stdout)
        for change in plan.get("resource_changes", []):
            actions = change["change"]["actions"]
            if "delete" in actions and change["address"].split(".")[-1] in self.config \
                    and change.get("action_reason") != "replace_because_tainted":
                raise InvariantBroken(f"(a) the plan proposes {actions} for {change['address']} "
                                      f"({change.get('action_reason')}): {json.dumps(change['change'])[:1500]}")
        refreshed = {}
        prior = plan.get("prior_state", {}).get("values", {}).get("root_module", {}).get("resources", [])
        tainted = {slot for slot, v in self.state_instances().items() if v["tainted"]}
        for resource in prior:
            if resource["type"] == "qel_sddc":
                refreshed[resource["name"]] = {**resource["values"], "tainted": resource["name"] in tainted}
        self.check_state_matches(refreshed, "the plan's refresh", name_read=False)

    def teardown(self):
        self.settle()
        self.write_config()
        destroyed = self.ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
        self.note("destroy", destroyed)
        self.settle()
        if destroyed.returncode != 0:
            # A deletion can outlast the short timeout an earlier step left in
            # the state; the user destroys again, which waits for it.
            destroyed = self.ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
            self.note("destroy again", destroyed)
            self.settle()
        left = self.live_sddcs()
        if destroyed.returncode != 0:
            raise InvariantBroken("destroy at the end of the sequence failed")
        if [s for s in left.values() if s["id"] not in self.acknowledged]:
            raise InvariantBroken(f"destroy left SDDCs at the service: {sorted(left)}")
        # Clean up what an acknowledged orphan left, as a user would.
        for sddc_id in left:
            self.sim.delete_sddc_outside(sddc_id)


def describe(steps):
    return "[\n" + "".join(f"    {step!r},\n" for step in steps) + "]"


class Fuzzer:
    def __init__(self, sim, tmp_path, tofu, plugin_dir):
        self.sim = sim
        self.tmp_path = tmp_path
        self.tofu = tofu
        self.plugin_dir = plugin_dir
        self.runs = 0

    def run(self, steps):
        """None when every invariant held, else (the broken invariant, the run's log)."""
        self.runs += 1
        prefix = f"lf{self.runs}-"
        workspace = harness.Workspace(self.tmp_path / f"run{self.runs}", self.tofu, self.plugin_dir)
        run = Run(self.sim, workspace, prefix)
        try:
            for step in steps:
                run.step(step)
            run.teardown()
        except InvariantBroken as broken:
            self.clean_up(run)
            return str(broken), run.log
        except subprocess.TimeoutExpired as stuck:
            self.clean_up(run)
            return f"(e) {' '.join(stuck.cmd[1:])} did not end within {stuck.timeout} s", run.log
        finally:
            if os.environ.get("QEL_LIFECYCLE_VERBOSE"):
                print(f"--- run {self.runs}: {describe(steps)}\n" + "\n".join(run.log))
        return None

    def clean_up(self, run):
        run.settle()
        try:
            run.ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
        except subprocess.TimeoutExpired:
            pass
        run.settle()
        for sddc_id, sddc in run.live_sddcs().items():
            if sddc["state"] not in ("DELETING",):
                try:
                    self.sim.delete_sddc_outside(sddc_id)
                except Exception:  # noqa: BLE001 - best effort; the failure is already reported
                    pass

    def shrink(self, steps, deadline):
        """Drops steps one at a time while the sequence still fails."""
        index = 0
        while index < len(steps) and time.monotonic() < deadline:
            shorter = steps[:index] + steps[index + 1:]
            if shorter and self.run(shorter) is not None:
                steps = shorter
            else:
                index += 1
        return steps


sim = harness.sim_fixture(task_seconds=TASK_SECONDS)


@pytest.fixture
def fuzzer(sim, tmp_path, tofu, plugin_binary, monkeypatch):
    monkeypatch.setattr(harness, "COMMAND_TIMEOUT", STEP_COMMAND_TIMEOUT)
    sim.admin("DELETE", "/faults")
    return Fuzzer(sim, tmp_path, tofu, plugin_binary.parent)


def fail_with(fuzzer, steps, seed, label):
    failure = fuzzer.run(steps)
    if failure is None:
        return
    shrunk = fuzzer.shrink(steps, time.monotonic() + SHRINK_SECONDS)
    final = fuzzer.run(shrunk) or failure
    message, log = final
    pytest.fail(f"{label} (QEL_LIFECYCLE_SEED={seed}) broke an invariant: {message}\n"
                f"sequence: {describe(steps)}\nshrunk to: {describe(shrunk)}\n--- what the shrunk run saw\n"
                + "\n".join(log[-12:]), pytrace=False)


# Shrunk sequences the generator found, kept as fixed cases.
FOUND = [
    # A creation whose reply was a gateway's 504 after the service acted: the
    # error did not say the SDDC may exist, so it lived on unrecorded.
    [("create", "b", 3, ("lost_reply", "create"))],
    # One 404 to an SDDC's read: the refresh forgot an SDDC that exists, and
    # the next apply created a second one.
    [("create", "b", 1, ("token", 4)), ("rename", "a", 2, ("refuse", "read", 404, 1))],
]


@pytest.mark.parametrize("steps", FOUND)
def test_found_sequence(fuzzer, steps):
    fail_with(fuzzer, steps, "fixed", "a fixed sequence")


def test_random_lifecycles(fuzzer):
    seed = int(os.environ.get("QEL_LIFECYCLE_SEED") or random.SystemRandom().randrange(1 << 32))
    print(f"QEL_LIFECYCLE_SEED={seed}")
    deadline = time.monotonic() + SECONDS
    sequence = 0
    while sequence == 0 or time.monotonic() < deadline:
        rng = random.Random(f"{seed}:{sequence}")
        steps = random_sequence(rng, SEQUENCE_LENGTH)
        fail_with(fuzzer, steps, seed, f"sequence {sequence}")
        sequence += 1
    print(f"{sequence} sequences of {SEQUENCE_LENGTH} steps held every invariant")
