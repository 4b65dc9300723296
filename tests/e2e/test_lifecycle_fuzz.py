"""Random lifecycles through the real host against one qel-sim, on a small
world: up to two SDDCs (qel_sddc), site recovery on each (qel_site_recovery)
with recovery-manager nodes (qel_wabe_node), and public IPs
(qel_public_ip). Some steps are hit by a fault, and the promises that must
hold after every step whatever the fault:

(a) a plan never replaces or deletes an object whose configuration is still
    there, unless it is tainted (the generator never changes an argument that
    forces a replacement): no SDDC replaced, no site recovery switched off;
(b) every object the simulator holds for the sequence (SDDC, site recovery,
    added node, public IP) is in the state, or the step's error named it as
    possibly created (the test then imports it, as the error tells the user
    to);
(c) the state matches the simulator for what the reads write: after a
    successful apply or import as it left the state (an SDDC's name only
    where the apply wrote it), and after every step as the next plan's
    refresh reads it;
(d) nothing is carried out twice: per step at most one accepted creation of
    each SDDC, host change of each SDDC, activation and deactivation of each
    site recovery, node request of each node and allocation of each address;
    and an SDDC's host count once its tasks are done is either what it had
    before the step or what the configuration asks;
(e) the plugin never crashed, no host command got stuck, and an apply
    interrupted by Ctrl-C (after a few of its requests) ended within
    INTERRUPT_BOUND seconds.

Faults: a refused request on one of the step's paths, a FAILED task, an
expiring token, a reply lost after the service acted, a short timeout, a
Ctrl-C after a few of the apply's requests, and a restart of the simulator
with its state (before the step, or after a few of its requests).

A sequence is a list of steps generated from a seed; each step is a change
of the configuration (or a refresh, or an import into a fresh state) and the
fault that hits it. The module runs sequences for QEL_LIFECYCLE_SECONDS
(default 60) from QEL_LIFECYCLE_SEED (default random; printed), of
QEL_LIFECYCLE_STEPS steps (default 20). A failing sequence is shrunk (steps
dropped one at a time while it still fails) and printed with its seed before
the test fails; FOUND holds the shrunk sequences found so far, replayed as
fixed cases. scripts/lifecycle-fuzz.sh runs it longer.

Tasks take 0.4 s of the simulator's clock; after each step the clock is
moved on an hour so that whatever a step left running has ended. The
15-minute pause of a suffix change is skipped by the test-only clock warp
preloaded into the plugin (tests/e2e/clock_warp); the simulator does not
time it."""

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
# Nodes and addresses per SDDC at most, so that sequences also remove them.
MAX_NODES = 2
MAX_IPS = 2
SECONDS = float(os.environ.get("QEL_LIFECYCLE_SECONDS", "60"))
SEQUENCE_LENGTH = int(os.environ.get("QEL_LIFECYCLE_STEPS", "20"))
# Shrinking re-runs a failing sequence once per step it tries to drop.
SHRINK_SECONDS = float(os.environ.get("QEL_LIFECYCLE_SHRINK_SECONDS", "300"))

DRAAS = "/qel/draas/api/orgs/*"
ADDRESS = "/grix/reverse-proxy/api/orgs/*/sddcs/*/cloud-service/api/v1/infra/public-ips/*"
# Where an injected refusal or lost reply lands: (method, path pattern).
PATHS = {
    "create": ("POST", "/qel/api/orgs/*/sddcs"),
    "rename": ("PATCH", "/qel/api/orgs/*/sddcs/*"),
    "hosts": ("POST", "/qel/api/orgs/*/sddcs/*/hyxs"),
    "delete": ("DELETE", "/qel/api/orgs/*/sddcs/*"),
    "read": ("GET", "/qel/api/orgs/*/sddcs/*"),
    "task": ("GET", "/qel/api/orgs/*/tasks/*"),
    "activate": ("POST", DRAAS + "/sddcs/*/site-recovery"),
    "deactivate": ("DELETE", DRAAS + "/sddcs/*/site-recovery"),
    "sr_read": ("GET", DRAAS + "/sddcs/*/site-recovery"),
    "node_add": ("POST", DRAAS + "/sddcs/*/site-recovery/wabe-nodes"),
    "node_remove": ("DELETE", DRAAS + "/sddcs/*/site-recovery/wabe-nodes/*"),
    "draas_task": ("GET", DRAAS + "/tasks/*"),
    "ip_put": ("PUT", ADDRESS),
    "ip_delete": ("DELETE", ADDRESS),
    "ip_read": ("GET", ADDRESS),
}
# The reads whose 404 the provider takes as "gone" without a second look-up
# (the SDDC's and the addresses' reads confirm a 404 with their lists).
OTHER_READS = ("sr_read",)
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
# Seconds the simulator stays down in a restart.
RESTART_DOWN_SECONDS = 0.5
SHORT_TIMEOUTS = {
    "qel_sddc": '  timeouts {\n    create = "300ms"\n    update = "300ms"\n    delete = "300ms"\n  }\n',
    "qel_site_recovery": '  timeouts {\n    create = "300ms"\n    delete = "300ms"\n  }\n',
    "qel_wabe_node": '  timeouts {\n    create = "300ms"\n    delete = "300ms"\n  }\n',
}
CRASH_WORDS = ("plugin crashed", "panic:", "Plugin did not respond", "terminate called")


# ---- generating sequences --------------------------------------------------

# The paths each kind of step goes through, where its faults land.
STEP_PATHS = {
    "create": ("create", "task", "read"),
    "resize": ("hosts", "task", "read"),
    "rename": ("rename", "read"),
    "destroy": ("delete", "task", "read", "deactivate", "node_remove", "draas_task", "ip_delete"),
    "activate": ("activate", "draas_task", "sr_read"),
    "suffix": ("deactivate", "activate", "draas_task", "sr_read"),
    "deactivate": ("deactivate", "node_remove", "draas_task", "sr_read"),
    "node_add": ("node_add", "draas_task", "sr_read"),
    "node_remove": ("node_remove", "draas_task", "sr_read"),
    "ip_alloc": ("ip_put", "ip_read"),
    "ip_release": ("ip_delete", "ip_read"),
    "refresh": ("read", "sr_read", "ip_read"),
    "import": ("read", "sr_read", "ip_read"),
}
# The requests a lost reply may hit, per kind of step.
STEP_MUTATIONS = {
    "create": ("create",),
    "resize": ("hosts",),
    "rename": ("rename",),
    "destroy": ("delete", "deactivate", "ip_delete"),
    "activate": ("activate",),
    "suffix": ("deactivate", "activate"),
    "deactivate": ("deactivate",),
    "node_add": ("node_add",),
    "node_remove": ("node_remove",),
    "ip_alloc": ("ip_put",),
    "ip_release": ("ip_delete",),
}
TASK_STEPS = ("create", "resize", "destroy", "activate", "suffix", "deactivate", "node_add", "node_remove")


def random_fault(rng, action):
    kinds = ["none", "refuse", "refuse", "token", "timeout", "interrupt", "restart"]
    if action in TASK_STEPS:
        kinds += ["fail_task", "fail_task"]
    if action in STEP_MUTATIONS:
        kinds += ["lost_reply", "lost_reply"]
    kind = rng.choice(kinds)
    if kind == "refuse":
        status = rng.choice(REFUSAL_STATUSES)
        # A wait asks again after a passing failure until its timeout (after
        # 500s, ten minutes): only refusals that end a wait go on for good.
        counts = (1, 2, 3) if status in TRANSIENT_STATUSES else (1, 2, 0)
        where = rng.choice(STEP_PATHS[action])
        if where in OTHER_READS and status == 404:
            # Site recovery's read takes a 404 as switched off outside, and
            # the service offers no second look-up to confirm it (see
            # docs/resources/site_recovery.md): a read that lies about it is
            # out of reach.
            status = 400
        return ("refuse", where, status, rng.choice(counts))
    if kind == "lost_reply":
        return ("lost_reply", rng.choice(STEP_MUTATIONS[action]))
    if kind == "fail_task" and action == "suffix" and rng.random() < 0.5:
        # The reactivation's task rather than the deactivation's.
        return ("fail_task", "SITE-RECOVERY-ACTIVATE")
    if kind == "token":
        return ("token", rng.randint(1, 6))
    if kind == "interrupt":
        return ("interrupt", rng.randint(1, 6))
    if kind == "restart":
        # 0: between the step before and this one.
        return ("restart", rng.randint(0, 6))
    return (kind,)


def random_sequence(rng, length):
    """Steps as plain data (action, slot, value, fault), each meaningful for
    the configuration the steps before it leave."""
    world = {}  # slot -> {"sr": suffix or None, "nodes": set, "ips": set}
    generations = {slot: 0 for slot in SLOTS}
    counters = {slot: 0 for slot in SLOTS}
    steps = []
    for _ in range(length):
        present = sorted(world)
        absent = [slot for slot in SLOTS if slot not in world]
        with_sr = [s for s in present if world[s]["sr"] is not None]
        with_nodes = [s for s in with_sr if world[s]["nodes"]]
        with_ips = [s for s in present if world[s]["ips"]]
        choices = ["create"] * 2 * bool(absent)
        choices += ["refresh", "import", "resize", "resize", "rename", "destroy"] * bool(present)
        choices += ["activate"] * 2 * bool([s for s in present if world[s]["sr"] is None])
        choices += ["suffix", "suffix", "deactivate"] * bool(with_sr)
        choices += ["node_add", "node_add"] * bool([s for s in with_sr if len(world[s]["nodes"]) < MAX_NODES])
        choices += ["node_remove"] * bool(with_nodes)
        choices += ["ip_alloc", "ip_alloc"] * bool([s for s in present if len(world[s]["ips"]) < MAX_IPS])
        choices += ["ip_release"] * bool(with_ips)
        action = rng.choice(choices or ["create"])
        slot = value = None
        if action == "create":
            slot, value = rng.choice(absent), rng.choice(HOST_COUNTS)
            world[slot] = {"sr": None, "nodes": set(), "ips": set()}
        elif action in ("resize", "rename", "destroy"):
            slot = rng.choice(present)
            if action == "resize":
                value = rng.choice(HOST_COUNTS)
            elif action == "rename":
                generations[slot] += 1
                value = generations[slot]
            else:
                del world[slot]
        elif action in ("activate", "suffix"):
            slot = rng.choice([s for s in present if world[s]["sr"] is None] if action == "activate" else with_sr)
            counters[slot] += 1
            value = f"sr{counters[slot]:02d}" if action == "suffix" or rng.random() < 0.5 else ""
            world[slot]["sr"] = value
        elif action == "deactivate":
            slot = rng.choice(with_sr)
            world[slot].update(sr=None, nodes=set())
        elif action in ("node_add", "ip_alloc"):
            key = "nodes" if action == "node_add" else "ips"
            limit = MAX_NODES if action == "node_add" else MAX_IPS
            slot = rng.choice([s for s in (with_sr if action == "node_add" else present)
                               if len(world[s][key]) < limit])
            counters[slot] += 1
            value = counters[slot]
            world[slot][key].add(value)
        elif action in ("node_remove", "ip_release"):
            key = "nodes" if action == "node_remove" else "ips"
            slot = rng.choice(with_nodes if action == "node_remove" else with_ips)
            value = rng.choice(sorted(world[slot][key]))
            world[slot][key].discard(value)
        steps.append((action, slot, value, random_fault(rng, action)))
    return steps


# ---- the configuration and the state ----------------------------------------

def node_suffix(k):
    # Two digits, so that no node's suffix is a part of another's host name.
    return f"nd{k:02d}"


def node_address(slot, k):
    return f"qel_wabe_node.{slot}_{node_suffix(k)}"


def ip_address(slot, k):
    return f"qel_public_ip.{slot}_ip{k:02d}"


class InvariantBroken(AssertionError):
    pass


class Run:
    """One sequence in a fresh workspace; SDDC and address names carry the
    run's prefix so that the simulator's records of this run can be told
    from others'."""

    def __init__(self, sim, workspace, prefix):
        self.sim = sim
        self.ws = workspace
        self.prefix = prefix
        # slot -> {"name": generation, "hosts": n, "sr": suffix or None, "nodes": set, "ips": set}
        self.config = {}
        self.log = []  # what each step ran and saw, for the failure report
        self.acknowledged = set()  # (kind, id) an error named as possibly created
        # Set by a step that switched site recovery off and on again (its
        # nodes go with it): the state's nodes are read anew only by the next
        # refresh.
        self.nodes_remade = False

    # -- the simulator's side
    def world(self):
        """What the simulator holds for this run: kind -> id -> record."""
        state = self.sim.admin("GET", "/state")
        sddcs = {s["id"]: s for s in state.get("sddcs", [])
                 if s["name"].startswith(self.prefix) and s.get("state") != "DELETED"}
        recoveries = {r["sddc_id"]: r for r in state.get("site_recoveries", []) if r["sddc_id"] in sddcs}
        nodes = {n["id"]: {**n, "sddc_id": sddc_id} for sddc_id, r in recoveries.items()
                 for n in r.get("wabe_nodes", [])[1:]}
        ips = {ip["id"]: {**ip, "sddc_id": sddc_id} for sddc_id, pool in state.get("public_ips", {}).items()
               if sddc_id in sddcs for ip in pool}
        return {"sddc": sddcs, "sr": recoveries, "node": nodes, "ip": ips}

    def live_sddcs(self):
        return self.world()["sddc"]

    def settle(self):
        """Ends whatever tasks a step left running."""
        self.sim.admin("DELETE", "/faults")
        self.sim.admin("POST", "/clock/advance", {"seconds": 3600})

    # -- the host's side
    def state_instances(self):
        """Address -> attributes (and "tainted") of the managed instances."""
        path = self.ws.dir / "terraform.tfstate"
        # The host reads an empty file (one an interrupted run may leave) as
        # no state.
        text = path.read_text() if path.exists() else ""
        if not text.strip():
            return {}
        doc = json.loads(text)
        found = {}
        for resource in doc.get("resources", []):
            if resource.get("mode") != "managed":
                continue
            for instance in resource.get("instances", []):
                found[f"{resource['type']}.{resource['name']}"] = {
                    **instance["attributes"], "tainted": instance.get("status") == "tainted"}
        return found

    def state_ids(self, kind, instances=None):
        instances = self.state_instances() if instances is None else instances
        resource_type = {"sddc": "qel_sddc", "sr": "qel_site_recovery", "node": "qel_wabe_node",
                         "ip": "qel_public_ip"}[kind]
        return {v.get("id"): a for a, v in instances.items() if a.split(".")[0] == resource_type}

    def configured_addresses(self):
        addresses = set()
        for slot, wanted in self.config.items():
            addresses.add(f"qel_sddc.{slot}")
            if wanted["sr"] is not None:
                addresses.add(f"qel_site_recovery.{slot}")
                addresses.update(node_address(slot, k) for k in wanted["nodes"])
            addresses.update(ip_address(slot, k) for k in wanted["ips"])
        return addresses

    def write_config(self, short_timeouts=False):
        def block(header, attributes, resource_type):
            text = header + " {\n" + "".join(f"  {k} = {v}\n" for k, v in attributes.items())
            if short_timeouts and resource_type in SHORT_TIMEOUTS:
                text += SHORT_TIMEOUTS[resource_type]
            return text + "}\n"

        blocks = [self.sim.provider_block()]
        for slot, wanted in sorted(self.config.items()):
            blocks.append(block(f'resource "qel_sddc" "{slot}"',
                                {"sddc_name": harness.hcl_string(self.sddc_name(slot, wanted["name"])),
                                 "num_host": wanted["hosts"], "region": '"US_WEST_2"'}, "qel_sddc"))
            if wanted["sr"] is not None:
                attributes = {"sddc_id": f"qel_sddc.{slot}.id"}
                if wanted["sr"]:
                    attributes["wabe_extension_key_suffix"] = harness.hcl_string(wanted["sr"])
                blocks.append(block(f'resource "qel_site_recovery" "{slot}"', attributes, "qel_site_recovery"))
                for k in sorted(wanted["nodes"]):
                    blocks.append(block(f'resource "qel_wabe_node" "{node_address(slot, k).split(".")[1]}"',
                                        {"sddc_id": f"qel_site_recovery.{slot}.sddc_id",
                                         "wabe_node_extension_key_suffix": harness.hcl_string(node_suffix(k))},
                                        "qel_wabe_node"))
            for k in sorted(wanted["ips"]):
                blocks.append(block(f'resource "qel_public_ip" "{ip_address(slot, k).split(".")[1]}"',
                                    {"grixt_reverse_proxy_url": f"qel_sddc.{slot}.grixt_reverse_proxy_url",
                                     "display_name": harness.hcl_string(self.ip_name(slot, k))}, "qel_public_ip"))
        self.ws.write_config(*blocks)

    def sddc_name(self, slot, generation):
        return f"{self.prefix}{slot}{generation}"

    def ip_name(self, slot, k):
        return f"{self.prefix}{slot}ip{k:02d}"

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
            self.sim.admin("POST", "/faults", {"fail_tasks": 1, **({"fail_task_types": [fault[1]]}
                                                                   if len(fault) > 1 else {})})
        elif kind == "token":
            self.sim.admin("POST", "/faults", {"token_max_calls": fault[1]})

    def change_config(self, action, slot, value):
        wanted = self.config.get(slot)
        if action == "create" and wanted is None:
            self.config[slot] = {"name": 0, "hosts": value, "sr": None, "nodes": set(), "ips": set()}
        elif wanted is None:
            return
        elif action == "resize":
            wanted["hosts"] = value
        elif action == "rename":
            wanted["name"] = value
        elif action == "destroy":
            del self.config[slot]
        elif action == "activate" and wanted["sr"] is None:
            wanted["sr"] = value
        elif action == "suffix" and wanted["sr"] is not None:
            wanted["sr"] = value
        elif action == "deactivate":
            wanted.update(sr=None, nodes=set())
        elif action == "node_add" and wanted["sr"] is not None:
            wanted["nodes"].add(value)
        elif action == "node_remove":
            wanted["nodes"].discard(value)
        elif action == "ip_alloc":
            wanted["ips"].add(value)
        elif action == "ip_release":
            wanted["ips"].discard(value)

    def step(self, step):
        action, slot, value, fault = step
        before = self.world()
        before_hosts = {i: len(s.get("hosts", [])) for i, s in before["sddc"].items()}
        names_before = {v.get("id"): v.get("sddc_name") for a, v in self.state_instances().items()
                        if a.startswith("qel_sddc.")}
        since = len(self.sim.requests())
        self.change_config(action, slot, value)
        self.write_config(short_timeouts=fault[0] == "timeout")
        self.inject(fault)
        if fault[0] == "restart" and (fault[1] == 0 or action == "import"):
            self.sim.restart(RESTART_DOWN_SECONDS)
        refresh_only = "-refresh-only" if action == "refresh" else None
        try:
            if fault[0] == "interrupt":
                result = self.apply_in_background(since, fault[1], self.interrupt_apply, refresh_only)
            elif fault[0] == "restart" and fault[1] > 0 and action != "import":
                result = self.apply_in_background(since, fault[1], self.restart_sim, refresh_only)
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
        if fault[0] == "interrupt":
            self.restore_state_the_host_emptied(result)
        self.settle()
        # Any apply may carry out a suffix change an earlier step left
        # pending: the request log tells which site recoveries it switched off.
        switched_off = {r["path"].split("/")[-2] for r in self.sim.requests()[since:]
                        if r["method"] == "DELETE" and r["path"].endswith("/site-recovery")
                        and (200 <= r["status"] < 300 or r["status"] == LOST_REPLY_STATUS)}
        self.nodes_remade = any(n["sddc_id"] in switched_off for n in before["node"].values())
        self.follow_advice(result)
        self.check_not_done_twice(since, before_hosts)
        self.check_all_recorded()
        if result.returncode == 0:
            self.check_state_matches(self.state_instances(), "the state the step left",
                                     name_read=action != "refresh", nodes_read=not self.nodes_remade,
                                     names_before=None if action == "import" else names_before)
        self.check_plan()

    def restore_state_the_host_emptied(self, result):
        """A Ctrl-C can meet a plugin process the host is just starting
        before any of the plugin's code runs (in the host's fork and exec or
        the loader, where no plugin can take the signal): the host then
        reports "Unrecognized remote plugin message" and, in an apply, leaves
        the state file empty with everything in its backup
        (docs/compatibility.md). The user puts the backup back, as here; the
        invariants then hold for the state it holds."""
        state = self.ws.dir / "terraform.tfstate"
        backup = self.ws.dir / "terraform.tfstate.backup"
        if "Unrecognized remote plugin message" not in result.output or not backup.exists():
            return
        if state.exists() and state.read_text().strip():
            return
        state.write_text(backup.read_text())
        self.note("the host emptied the state after a Ctrl-C met a plugin it was starting: its backup restored")

    def apply_in_background(self, since, requests, act, *args):
        """An apply that meets `act` once the service has seen `requests`
        requests from it (unless it ended first)."""
        proc = start_apply(self.ws, *[a for a in args if a])
        try:
            deadline = time.monotonic() + STEP_COMMAND_TIMEOUT
            while proc.poll() is None and len(self.sim.requests()) - since < requests:
                if time.monotonic() > deadline:
                    break
                time.sleep(0.02)
            out, err = act(proc)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.communicate()
        return harness.Result(proc.returncode, out, err)

    def interrupt_apply(self, proc):
        """Ctrl-C; the apply must end soon after."""
        stopped = time.monotonic()
        if proc.poll() is None:
            interrupt(proc)
        out, err = proc.communicate(timeout=STEP_COMMAND_TIMEOUT)
        took = time.monotonic() - stopped
        if took > INTERRUPT_BOUND:
            self.note("the interrupted apply", harness.Result(proc.returncode, out, err))
            raise InvariantBroken(f"(e) the apply took {took:.1f} s to end after Ctrl-C")
        return out, err

    def restart_sim(self, proc):
        """The service restarts under the apply, which goes on."""
        if proc.poll() is None:
            self.sim.restart(RESTART_DOWN_SECONDS)
        return proc.communicate(timeout=STEP_COMMAND_TIMEOUT)

    def import_id(self, address, values, instances):
        kind = address.split(".")[0]
        if kind == "qel_sddc":
            return values["id"]
        if kind == "qel_site_recovery":
            suffix = values.get("wabe_extension_key_suffix") or ""
            return f"{values['id']},{suffix}" if suffix else values["id"]
        if kind == "qel_wabe_node":
            return f"{values['sddc_id']},{values['wabe_node_extension_key_suffix']},{values['id']}"
        return f"{values['grixt_reverse_proxy_url']},{values['id']}"

    def import_into_fresh_state(self):
        instances = self.state_instances()
        configured = self.configured_addresses()
        if any(a not in configured or v["tainted"] for a, v in instances.items()):
            # An object whose deletion failed has no block to import it into,
            # and a tainted one would be imported untainted: refresh instead.
            return self.ws.apply("-refresh-only")
        ids = {a: self.import_id(a, v, instances) for a, v in instances.items()}
        for name in ("terraform.tfstate", "terraform.tfstate.backup"):
            (self.ws.dir / name).unlink(missing_ok=True)
        last = None
        order = ("qel_sddc", "qel_site_recovery", "qel_wabe_node", "qel_public_ip")
        for address, import_id in sorted(ids.items(), key=lambda i: (order.index(i[0].split(".")[0]), i[0])):
            last = self.ws.run("import", "-no-color", "-input=false", address, import_id)
            if last.returncode != 0:
                # Failing for the injected fault is fine; a user imports again.
                self.note(f"import {address} {import_id} (with the fault)", last)
                self.sim.admin("DELETE", "/faults")
                last = self.ws.run("import", "-no-color", "-input=false", address, import_id)
                if last.returncode != 0:
                    self.note(f"import {address} {import_id} again", last)
        return last or self.ws.plan()

    def follow_advice(self, result):
        """What the user does after the errors that say what to do."""
        output = result.output
        flat = " ".join(output.split())
        if "may have created" in flat:
            self.adopt_possibly_created(flat)
        if "tofu untaint" in output:
            for address, values in self.state_instances().items():
                if values["tainted"] and address in output:
                    untainted = self.ws.run("untaint", "-no-color", address)
                    self.note(f"untaint {address} as the error advised", untainted)

    def adopt_possibly_created(self, output):
        """Imports what an error says the service may have made (the user
        looks it up by what they configured), and notes it as named."""
        world = self.world()
        instances = self.state_instances()
        named = []  # (kind, id, address to import into or None, import id)
        for sddc_id, sddc in world["sddc"].items():
            if sddc_id in self.state_ids("sddc", instances) or f"may have created SDDC {sddc['name']}" not in output:
                continue
            slot = next((s for s, w in self.config.items() if self.sddc_name(s, w["name"]) == sddc["name"]), None)
            if slot is not None and f"qel_sddc.{slot}" in instances:
                raise InvariantBroken(f"(d) SDDC {sddc_id} was created beside the recorded one of {slot}")
            named.append(("sddc", sddc_id, slot and f"qel_sddc.{slot}", sddc_id))
        slots_by_sddc = {v["id"]: a.split(".")[1] for a, v in instances.items() if a.startswith("qel_sddc.")}
        for sddc_id, recovery in world["sr"].items():
            if sddc_id in self.state_ids("sr", instances) or \
                    f"may have created the site recovery of SDDC {sddc_id}" not in output:
                continue
            slot = slots_by_sddc.get(sddc_id)
            wanted = self.config.get(slot, {}).get("sr")
            address = f"qel_site_recovery.{slot}" if wanted is not None else None
            named.append(("sr", sddc_id, address, f"{sddc_id},{wanted}" if wanted else sddc_id))
        for node_id, node in world["node"].items():
            sddc_id = node["sddc_id"]
            if node_id in self.state_ids("node", instances) or \
                    f"may have created a recovery-manager node of SDDC {sddc_id}" not in output:
                continue
            slot = slots_by_sddc.get(sddc_id)
            wanted = self.config.get(slot)
            k = next((k for k in (wanted or {}).get("nodes", ()) if node["hostname"].startswith(
                f"wabe-{node_suffix(k)}.")), None)
            address = node_address(slot, k) if k is not None else None
            named.append(("node", node_id, address, f"{sddc_id},{node_suffix(k)},{node_id}" if address else None))
        for ip_id, ip in world["ip"].items():
            if ip_id in self.state_ids("ip", instances) or f"may have created public IP {ip_id}" not in output:
                continue
            slot = slots_by_sddc.get(ip["sddc_id"])
            wanted = self.config.get(slot)
            k = next((k for k in (wanted or {}).get("ips", ()) if self.ip_name(slot, k) == ip["display_name"]), None)
            proxy = instances.get(f"qel_sddc.{slot}", {}).get("grixt_reverse_proxy_url")
            address = ip_address(slot, k) if k is not None and proxy else None
            named.append(("ip", ip_id, address, f"{proxy},{ip_id}"))
        for kind, object_id, address, import_id in named:
            self.acknowledged.add((kind, object_id))
            if address is None or address in self.state_instances():
                continue
            imported = self.ws.run("import", "-no-color", "-input=false", address, import_id)
            self.note(f"import {address} {import_id} as the error advised", imported)
            if imported.returncode != 0:
                raise InvariantBroken(f"importing {address} ({import_id}) as the error advised failed")

    # -- the invariants
    def check_not_done_twice(self, since, before_hosts):
        def accepted(r):
            return 200 <= r["status"] < 300 or r["status"] == LOST_REPLY_STATUS

        requests = [r for r in self.sim.requests()[since:] if accepted(r)]

        def at_most_once(what, keys):
            for key in set(keys):
                if keys.count(key) > 1:
                    raise InvariantBroken(f"(d) {what} {key} {keys.count(key)} times in one step")

        at_most_once("created SDDC", [r["body"]["name"] for r in requests if r["method"] == "POST"
                                      and r["path"] == SDDCS_PATH and not r.get("query", {}).get("validateOnly")])
        at_most_once("host change sent to", [r["path"] for r in requests
                                             if r["method"] == "POST" and r["path"].endswith("/hyxs")])
        at_most_once("activated site recovery at", [r["path"] for r in requests
                                                    if r["method"] == "POST" and r["path"].endswith("/site-recovery")])
        at_most_once("deactivated site recovery at", [r["path"] for r in requests if r["method"] == "DELETE"
                                                      and r["path"].endswith("/site-recovery")])
        at_most_once("added node", [(r["path"], (r.get("body") or {}).get("wabe_extension_key_suffix"))
                                    for r in requests if r["method"] == "POST" and r["path"].endswith("/wabe-nodes")])
        at_most_once("removed node", [r["path"] for r in requests
                                      if r["method"] == "DELETE" and "/wabe-nodes/" in r["path"]])
        # A second PUT to one address (a retry) allocates nothing more; a
        # second address under one name does.
        allocated = {}
        for r in requests:
            if r["method"] == "PUT" and "/public-ips/" in r["path"]:
                allocated.setdefault((r.get("body") or {}).get("display_name"), set()).add(r["path"])
        for name, paths in allocated.items():
            if len(paths) > 1:
                raise InvariantBroken(f"(d) {len(paths)} addresses allocated for {name} in one step: {sorted(paths)}")
        slots = {values["id"]: address.split(".")[1] for address, values in self.state_instances().items()
                 if address.startswith("qel_sddc.")}
        for sddc_id, sddc in self.live_sddcs().items():
            if sddc_id not in before_hosts:
                continue
            wanted = {w["hosts"] for s, w in self.config.items()
                      if slots.get(sddc_id) == s or self.sddc_name(s, w["name"]) == sddc["name"]}
            hosts = len(sddc.get("hosts", []))
            if hosts != before_hosts[sddc_id] and hosts not in wanted:
                raise InvariantBroken(f"(d) SDDC {sddc_id} went from {before_hosts[sddc_id]} to {hosts} hosts; "
                                      f"configured {sorted(wanted)}")

    def check_all_recorded(self):
        instances = self.state_instances()
        for kind, objects in self.world().items():
            recorded = self.state_ids(kind, instances)
            for object_id, record in objects.items():
                if object_id not in recorded and (kind, object_id) not in self.acknowledged:
                    raise InvariantBroken(f"(b) the {kind} {object_id} lives at the service but is not in the "
                                          f"state ({self.state_files_holding(object_id)}), and no error named "
                                          f"it: {json.dumps(record)[:600]}")

    def state_files_holding(self, object_id):
        """For the report: the state file's size, and which state files name `object_id`."""
        files = [self.ws.dir / name for name in ("terraform.tfstate", "terraform.tfstate.backup")]
        size = files[0].stat().st_size if files[0].exists() else None
        holding = [f.name for f in files if f.exists() and object_id in f.read_text()]
        return f"terraform.tfstate of {size} bytes; named in {holding or 'no state file'}"

    def check_state_matches(self, instances, what, name_read=True, nodes_read=True, names_before=None):
        """`name_read`: whether what wrote the instances reads the SDDC's name
        back (an apply does, from the rename's reply; a refresh does not);
        `nodes_read`: whether it read the nodes after their site recovery was
        last made; `names_before`: after an apply, the SDDC names the state
        held before it (id -> name). An apply writes a name only from a
        create's or a rename's reply, so an SDDC whose name it left as it was
        is not compared by name: after a rename whose reply was lost the
        service may hold the new name while the state keeps the old one, and
        a configuration that goes back to the old name plans no rename."""
        world = self.world()
        for address, values in instances.items():
            resource_type = address.split(".")[0]
            kind = {"qel_sddc": "sddc", "qel_site_recovery": "sr", "qel_wabe_node": "node",
                    "qel_public_ip": "ip"}[resource_type]
            if kind == "node" and not nodes_read:
                continue
            live = world[kind].get(values.get("id"))
            if live is None:
                if not values["tainted"]:
                    raise InvariantBroken(f"(c) {what}: {address} holds {values.get('id')}, which the "
                                          "service does not hold")
                continue
            if kind == "sddc":
                seen = {"sddc_name": values.get("sddc_name"), "num_host": values.get("num_host"),
                        "sddc_state": values.get("sddc_state")}
                expected = {"sddc_name": live["name"], "num_host": len(live.get("hosts", [])),
                            "sddc_state": live["state"]}
                name_kept = (names_before is not None
                             and names_before.get(values.get("id"), ()) == values.get("sddc_name"))
                if not name_read or name_kept:
                    del seen["sddc_name"], expected["sddc_name"]
            elif kind == "sr":
                own = self.own_wabe_node(live, values.get("wabe_extension_key_suffix") or "")
                seen = {"site_recovery_state": values.get("site_recovery_state"),
                        "wabe_node": (values.get("wabe_node") or {}).get("id"),
                        "jpq_node": (values.get("jpq_node") or {}).get("id")}
                expected = {"site_recovery_state": live["state"], "wabe_node": own and own["id"],
                            "jpq_node": live.get("jpq_node", {}).get("id")}
            elif kind == "node":
                instance = values.get("wabe_instance") or {}
                seen = {"id": instance.get("id"), "host_name": instance.get("host_name")}
                expected = {"id": live["id"], "host_name": live["hostname"]}
            else:
                seen = {"ip": values.get("ip"), "display_name": values.get("display_name")}
                expected = {"ip": live["ip"], "display_name": live["display_name"]}
            if seen != expected:
                raise InvariantBroken(f"(c) {what}: {address} holds {seen}, the service {expected}")

    @staticmethod
    def own_wabe_node(recovery, suffix):
        """The recovery-manager node the site recovery reports: the first
        whose host name holds the suffix (without one, a hyphen)."""
        for node in recovery.get("wabe_nodes", []):
            name = node["hostname"].strip(".")
            if (suffix.strip() and suffix in name) or (not suffix.strip() and "-" in name):
                return node
        return None

    def check_plan(self):
        planned = self.ws.plan("-out=lifecycle.tfplan")
        self.note("plan", planned)
        if planned.returncode != 0:
            raise InvariantBroken("the plan after the step failed")
        shown = self.ws.run("show", "-json", "lifecycle.tfplan")
        if shown.returncode != 0:
            raise InvariantBroken(f"show of the plan failed:\n{shown}")
        plan = json.loads(shown.stdout)
        configured = self.configured_addresses()
        for change in plan.get("resource_changes", []):
            actions = change["change"]["actions"]
            if "delete" in actions and change["address"] in configured \
                    and change.get("action_reason") != "replace_because_tainted":
                raise InvariantBroken(f"(a) the plan proposes {actions} for {change['address']} "
                                      f"({change.get('action_reason')}): {json.dumps(change['change'])[:1500]}")
        refreshed = {}
        prior = plan.get("prior_state", {}).get("values", {}).get("root_module", {}).get("resources", [])
        tainted = {address for address, v in self.state_instances().items() if v["tainted"]}
        for resource in prior:
            if resource.get("mode", "managed") == "managed":
                refreshed[resource["address"]] = {**resource["values"], "tainted": resource["address"] in tainted}
        self.check_state_matches(refreshed, "the plan's refresh", name_read=False)

    def teardown(self):
        self.settle()
        self.write_config()
        # A deletion can outlast the short timeout an earlier step left in
        # the state (each object's in turn); the user destroys again, which
        # waits for it.
        for attempt in range(4):
            destroyed = self.ws.run("destroy", "-no-color", "-auto-approve", "-input=false")
            self.note(f"destroy (attempt {attempt + 1})", destroyed)
            self.settle()
            if destroyed.returncode == 0 or "Expected instance to be deleted but was in state" not in \
                    destroyed.output:
                break
        if destroyed.returncode != 0:
            raise InvariantBroken("destroy at the end of the sequence failed")
        left = self.world()
        # What an error named, and what lives on an SDDC an error named, may
        # be left.
        unnamed = [(kind, object_id) for kind, objects in left.items() for object_id, record in objects.items()
                   if (kind, object_id) not in self.acknowledged
                   and ("sddc", record.get("sddc_id", object_id)) not in self.acknowledged]
        if unnamed:
            raise InvariantBroken(f"destroy left objects at the service: {sorted(unnamed)}")
        # Clean up what an acknowledged orphan left, as a user would.
        for sddc_id in left["sddc"]:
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
        # The plugin skips the 15-minute pause of a suffix change.
        workspace.base_env.update(harness.clock_warp_env())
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


# With its state in a file, so that a restart keeps it.
sim = harness.sim_fixture(task_seconds=TASK_SECONDS, state=True)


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
    started = time.monotonic()
    sequence = 0
    # At least one sequence; another only if one more like those so far
    # still ends within the time.
    while sequence == 0 or time.monotonic() + (time.monotonic() - started) / sequence < started + SECONDS:
        rng = random.Random(f"{seed}:{sequence}")
        steps = random_sequence(rng, SEQUENCE_LENGTH)
        fail_with(fuzzer, steps, seed, f"sequence {sequence}")
        sequence += 1
    print(f"{sequence} sequences of {SEQUENCE_LENGTH} steps held every invariant")
