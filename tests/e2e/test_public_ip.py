"""Public IP addresses through the real host against qel-sim: allocation,
read-back, replacement, in-place proxy change, release with force, import,
addresses released behind the host's back, and a console that refuses the
token. The SDDC whose network manager serves the addresses is made in the
simulator directly, so these tests depend on no other resource's handlers."""

import http.server
import re
import threading
import urllib.parse
import urllib.request

import pytest

import harness
from harness import ADDRESSES, MANAGER_SEGMENT, SDDCS_PATH

ORG = harness.ORG_ID
UUID4 = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")
# Nothing listens there: a request sent to it fails at once.
UNREACHABLE = "http://127.0.0.1:9"


# Tasks end at the next request.
sim = harness.sim_fixture(task_seconds=0)


@pytest.fixture
def proxy_url(sim, request):
    """The reverse-proxy URL of an SDDC of this test's own, as the SDDC reports it."""
    sddc_id = sim.create_sddc("pip-" + request.node.name[:40])
    url = sim.call("GET", f"{SDDCS_PATH}/{sddc_id}")["resource_config"]["grix_api_public_endpoint_url"]
    assert url.endswith(MANAGER_SEGMENT), url
    return url


# Nothing of the caller's shell reaches the host; this variable once sent the
# public IP handlers' token exchange elsewhere and must not matter now.
ENV = {"QEL_DEFAULT_CONSOLE_URL": UNREACHABLE}


def address_block(name, proxy, display_name=None):
    attributes = {"grixt_reverse_proxy_url": proxy}
    if display_name is not None:
        attributes["display_name"] = display_name
    return harness.hcl_block(f'resource "qel_public_ip" "{name}"', attributes)


def state_of(workspace):
    """The managed resources of the state, by name: their attribute values."""
    return {r["name"]: r["values"] for r in workspace.resources()}


def applied(workspace, *args):
    result = workspace.apply(*args, env=ENV)
    assert result.returncode == 0, str(result)
    return result


def apply_config(workspace, sim, *blocks):
    """Applies the provider block and `blocks`; the request-log mark before, and the result."""
    workspace.write_config(sim.provider_block(), *blocks)
    mark = len(sim.requests())
    return mark, applied(workspace)


def assert_no_changes(workspace):
    result = workspace.plan("-detailed-exitcode", env=ENV)
    assert result.returncode == 0, str(result)


def address_calls(sim, since):
    """(method, path, query) of every call to a network manager since the mark."""
    return [(r["method"], r["path"], r["query"]) for r in sim.requests(since) if ADDRESSES in r["path"]]


def test_addresses_are_allocated_read_replaced_moved_and_released(workspace, sim, proxy_url):
    service_url = proxy_url[:-len(MANAGER_SEGMENT)]
    mark, _ = apply_config(workspace, sim, address_block("a", proxy_url, "web"), address_block("b", proxy_url, "web"))

    # Two addresses under one display name: two ids, each a fresh version-4 UUID.
    state = state_of(workspace)
    a, b = state["a"], state["b"]
    assert UUID4.fullmatch(a["id"]) and UUID4.fullmatch(b["id"]) and a["id"] != b["id"], state
    live = sim.addresses(proxy_url)
    assert set(live) == {a["id"], b["id"]}, live
    for address in (a, b):
        assert address["ip"] == live[address["id"]]["ip"] and address["display_name"] == "web", address
    # The proxy was called without its "/sks-grixt-manager" segment, and every
    # token exchange went to the provider's console, the simulator.
    path = urllib.parse.urlparse(service_url).path + ADDRESSES
    puts = [c for c in address_calls(sim, mark) if c[0] == "PUT"]
    assert sorted(puts) == sorted(("PUT", f"{path}/{x['id']}", {}) for x in (a, b)), puts
    assert all(MANAGER_SEGMENT not in r["path"] for r in sim.requests(mark)), sim.requests(mark)
    assert [r for r in sim.requests(mark) if r["path"].endswith("/authorize")], "no token exchange reached qel-sim"

    # The refresh reads the addresses back and finds nothing to change.
    assert_no_changes(workspace)

    # A new display name replaces the address: the old one released with
    # force, a new one allocated, the other address untouched.
    mark, result = apply_config(workspace, sim, address_block("a", proxy_url, "db"),
                                address_block("b", proxy_url, "web"))
    assert "1 added, 0 changed, 1 destroyed" in result.stdout, str(result)
    renamed = state_of(workspace)["a"]
    assert renamed["id"] != a["id"] and renamed["display_name"] == "db", renamed
    assert set(sim.addresses(proxy_url)) == {renamed["id"], b["id"]}
    calls = address_calls(sim, mark)
    assert ("DELETE", f"{path}/{a['id']}", {"force": "true"}) in calls, calls
    assert ("PUT", f"{path}/{renamed['id']}", {}) in calls, calls

    # The proxy URL changes in place: the same network manager, named without
    # its segment, reads the same address; nothing is allocated or released.
    mark, result = apply_config(workspace, sim, address_block("a", service_url, "db"),
                                address_block("b", proxy_url, "web"))
    assert "0 added, 1 changed, 0 destroyed" in result.stdout, str(result)
    moved = state_of(workspace)["a"]
    assert (moved["id"], moved["ip"], moved["grixt_reverse_proxy_url"]) == (
        renamed["id"], renamed["ip"], service_url), moved
    assert {c[0] for c in address_calls(sim, mark)} == {"GET"}, address_calls(sim, mark)

    # Destroy releases both, each with force.
    mark = len(sim.requests())
    result = workspace.run("destroy", "-no-color", "-auto-approve", "-input=false", env=ENV)
    assert result.returncode == 0, str(result)
    deletes = [c for c in address_calls(sim, mark) if c[0] == "DELETE"]
    assert sorted(d[1].rsplit("/", 1)[1] for d in deletes) == sorted([renamed["id"], b["id"]]), deletes
    assert all(d[2] == {"force": "true"} for d in deletes), deletes
    assert sim.addresses(proxy_url) == {}


def test_the_example_allocates_an_address(workspace, sim, proxy_url):
    example = harness.REPO_ROOT / "examples" / "public-ip" / "main.tf"
    workspace.write(example.read_text())
    env = dict(ENV, API_TOKEN=sim.REFRESH_TOKEN, ORG_ID=ORG, TF_VAR_qel_url=sim.url, TF_VAR_dalo_url=sim.url,
               TF_VAR_grixt_reverse_proxy_url=proxy_url)
    result = workspace.apply(env=env)
    assert result.returncode == 0, str(result)
    output = workspace.run("output", "-raw", "web_ip", env=env)
    assert output.returncode == 0, str(output)
    assert [a["ip"] for a in sim.addresses(proxy_url).values()] == [output.stdout], output.stdout


def test_import_by_id(workspace, sim, proxy_url, tmp_path, tofu, plugin_binary):
    apply_config(workspace, sim, address_block("original", proxy_url, "imported"))
    original = state_of(workspace)["original"]

    other = harness.Workspace(tmp_path / "other", tofu, plugin_binary.parent)
    other.write_config(sim.provider_block(), address_block("x", proxy_url, "imported"))
    # An id alone does not say which SDDC's network manager holds the address.
    result = other.run("import", "-no-color", "-input=false", "qel_public_ip.x", original["id"], env=ENV)
    assert result.returncode != 0, str(result)
    assert ("Error: Error getting connector for reverse proxy url : "
            "GRIX reverse proxy url is required for Public IP resource creation.\n") in result.output, str(result)

    # The id together with the proxy URL imports the address as it is.
    result = other.run("import", "-no-color", "-input=false", "qel_public_ip.x",
                       f"{proxy_url},{original['id']}", env=ENV)
    assert result.returncode == 0, str(result)
    assert state_of(other)["x"] == original
    assert_no_changes(other)
    # A configuration without the name keeps the one the address has.
    other.write_config(sim.provider_block(), address_block("x", proxy_url))
    assert_no_changes(other)


def test_address_released_outside_the_host_is_created_again(workspace, sim, proxy_url):
    apply_config(workspace, sim, address_block("a", proxy_url, "gone"))
    gone = state_of(workspace)["a"]["id"]
    sim.call("DELETE", proxy_url.replace(MANAGER_SEGMENT, "") + f"{ADDRESSES}/{gone}?force=true")

    result = workspace.plan(env=ENV)
    assert result.returncode == 0, str(result)
    assert "qel_public_ip.a will be created" in result.stdout, str(result)
    assert "Plan: 1 to add, 0 to change, 0 to destroy." in result.stdout, str(result)


def test_address_of_an_sddc_deleted_outside_is_forgotten(workspace, sim, proxy_url):
    # Once the SDDC is gone its network manager answers not found to the
    # address's read and to the list that confirms it: the address went with
    # the SDDC, and keeping it would fail every later refresh.
    apply_config(workspace, sim, address_block("a", proxy_url, "with-its-sddc"))
    sim.delete_sddc_outside(re.search(r"/sddcs/([^/]+)/", proxy_url).group(1))

    workspace.write_config(sim.provider_block())
    applied(workspace)
    assert state_of(workspace) == {}
    assert_no_changes(workspace)


# A failed allocation: whether qel-sim allocated the address before failing
# the PUT, and what the next plan makes of the id recorded for it.
FAILED_ALLOCATIONS = {
    "allocated_then_failed": (True, "must be replaced"),
    "refused_before_allocating": (False, "qel_public_ip.a will be created"),
}


@pytest.mark.parametrize("case", FAILED_ALLOCATIONS, ids=list(FAILED_ALLOCATIONS))
def test_failed_allocation_records_its_id_until_a_refresh_settles_it(workspace, sim, proxy_url, case):
    allocated, planned = FAILED_ALLOCATIONS[case]
    workspace.write_config(sim.provider_block(), address_block("a", proxy_url, "lost"))
    sim.admin("POST", "/faults", {"request_faults": [{"method": "PUT", "path": f"*{ADDRESSES}/*", "status": 500,
                                                      "count": 1, "after_effect": allocated}]})

    result = workspace.apply(env=ENV)

    assert result.returncode != 0, str(result)
    assert "Error: Error creating public IP : " in result.output, str(result)
    recorded = state_of(workspace)["a"]["id"]
    assert set(sim.addresses(proxy_url)) == ({recorded} if allocated else set())
    plan = workspace.plan(env=ENV)
    assert plan.returncode == 0, str(plan)
    assert planned in plan.stdout, str(plan)
    assert "Plan: 1 to add, 0 to change, " + ("1" if allocated else "0") + " to destroy." in plan.stdout, str(plan)
    # Applied, the address the failed call made is released, not left behind.
    applied(workspace)
    assert set(sim.addresses(proxy_url)) == {state_of(workspace)["a"]["id"]} != {recorded}


ONE_MISSED_READ = {"method": "GET", "path": f"*{ADDRESSES}/*", "status": 404, "count": 1}
MISSED_LIST = {"method": "GET", "path": f"*{ADDRESSES}", "status": 404, "count": 1}


def test_allocated_but_not_found_by_the_create_read_nor_the_list_is_kept_tainted(workspace, sim, proxy_url):
    workspace.write_config(sim.provider_block(), address_block("a", proxy_url, "lagging"))
    sim.admin("POST", "/faults", {"request_faults": [ONE_MISSED_READ, MISSED_LIST]})

    result = workspace.apply(env=ENV)

    assert result.returncode != 0, str(result)
    kept = state_of(workspace)["a"]["id"]
    assert f"Error: Error getting public IP with ID {kept} : com.zandor.plix.std.errors.not_found" in result.output, \
        str(result)
    assert set(sim.addresses(proxy_url)) == {kept}
    plan = workspace.plan(env=ENV)
    assert harness.plans_tainted_replacement(plan.stdout), str(plan)


# One "not found" on the address's own read, which the list of addresses
# does not bear out: the address stays recorded as it is, and no plan
# allocates a second one.
@pytest.mark.parametrize("phase", ["create", "refresh"])
def test_a_single_not_found_does_not_lose_the_address(workspace, sim, proxy_url, phase):
    workspace.write_config(sim.provider_block(), address_block("a", proxy_url, "once-missing"))
    if phase == "refresh":
        applied(workspace)
    sim.admin("POST", "/faults", {"request_faults": [ONE_MISSED_READ]})

    result = workspace.apply("-refresh-only", env=ENV) if phase == "refresh" else workspace.apply(env=ENV)

    assert result.returncode == 0, str(result)
    kept = state_of(workspace)["a"]["id"]
    assert set(sim.addresses(proxy_url)) == {kept}
    plan = workspace.plan("-detailed-exitcode", env=ENV)
    assert plan.returncode == 0, str(plan)


class RefusingConsole:
    """A console that passes the first token exchange on to qel-sim and
    refuses every later one, the way a console treats a token revoked after
    the provider was configured."""

    REFUSAL = '{"error":"invalid_grant","error_description":"refresh token revoked"}'

    def __init__(self, sim):
        console = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                console.exchanges += 1
                if console.exchanges == 1:
                    request = urllib.request.Request(sim.url + self.path, data=body, method="POST",
                                                     headers={"Content-Type": self.headers["Content-Type"]})
                    with urllib.request.urlopen(request, timeout=10) as reply:
                        status, text = reply.status, reply.read()
                else:
                    status, text = 400, console.REFUSAL.encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(text)))
                self.end_headers()
                self.wfile.write(text)

            def log_message(self, *args):
                pass

        self.exchanges = 0
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def test_console_that_refuses_the_token(workspace, sim, proxy_url):
    apply_config(workspace, sim, address_block("a", proxy_url, "refused"))

    console = RefusingConsole(sim)
    try:
        # The provider configures with the first exchange; the read's own
        # exchange for the reverse proxy is refused.
        workspace.write_config(sim.provider_block(dalo_url=console.url), address_block("a", proxy_url, "refused"))
        result = workspace.plan(env=ENV)
    finally:
        console.stop()
    assert result.returncode != 0, str(result)
    assert ("Error: Error getting connector for reverse proxy url : Error creating connector : "
            f"status code 400 trying to get dalo auth token. {RefusingConsole.REFUSAL} \n") in result.output, str(result)
    assert console.exchanges == 2


def test_the_proxy_url_of_a_qel_sddc(workspace, sim):
    sddc = harness.hcl_block('resource "qel_sddc" "s"', {"sddc_name": "pip-chain", "num_host": 1,
                                                         "region": "US_WEST_2"})
    address = ('resource "qel_public_ip" "a" {\n'
               '  grixt_reverse_proxy_url = qel_sddc.s.grixt_reverse_proxy_url\n'
               '  display_name            = "chained"\n'
               '}\n')
    workspace.write_config(sim.provider_block(), sddc, address)
    result = workspace.apply(env=ENV)
    unavailable = re.search(r"qel_sddc create is not available in this build yet", result.output)
    if unavailable:
        pytest.skip(f"this build cannot create a qel_sddc yet (the host says: {unavailable.group(0)})")
    assert result.returncode == 0, str(result)
    state = state_of(workspace)
    proxy = state["s"]["grixt_reverse_proxy_url"]
    assert state["a"]["grixt_reverse_proxy_url"] == proxy
    assert set(sim.addresses(proxy)) == {state["a"]["id"]}
    result = workspace.run("destroy", "-no-color", "-auto-approve", "-input=false", env=ENV)
    assert result.returncode == 0, str(result)
    assert not [r for r in sim.requests() if r["method"] == "DELETE" and ADDRESSES in r["path"]
                and r["query"] != {"force": "true"}]
