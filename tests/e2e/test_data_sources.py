"""The three look-ups through the real host against qel-sim: what they
output, the query they send, and every failure a user can meet."""

import json
import re

import pytest

import harness

ORG = harness.ORG_ID
MAIN_ACCOUNT = "acct-main"

# A seed that shows what the default one cannot: two accounts with the same
# number (the later one must win), an account of the other provider, and a
# region whose subnets must not come back for US_WEST_2.
SEED = {
    "refresh_tokens": [harness.REFRESH_TOKEN],
    "orgs": [{
        "id": ORG,
        "name": "e2e-org-name",
        "display_name": "E2E Organisation",
        "connected_accounts": [
            {"id": MAIN_ACCOUNT, "account_number": "111122223333"},
            {"id": "acct-dup-first", "account_number": "444455556666"},
            {"id": "acct-dup-last", "account_number": "444455556666"},
            {"id": "acct-nullsky", "account_number": "777788889999", "provider": "NullSky"},
        ],
        "vpcs": [
            {"vpc_id": "vpc-a", "connected_account_id": MAIN_ACCOUNT, "region": "us-west-2",
             "cidr_block": "10.1.0.0/16",
             "subnets": [
                 {"subnet_id": "subnet-a1", "cidr_block": "10.1.0.0/24", "availability_zone": "us-west-2a"},
                 {"subnet_id": "subnet-a2", "cidr_block": "10.1.1.0/24", "availability_zone": "us-west-2b",
                  "compatible": False, "note": "no route to the internet gateway"},
             ]},
            {"vpc_id": "vpc-b", "connected_account_id": MAIN_ACCOUNT, "region": "us-west-2",
             "cidr_block": "10.2.0.0/16",
             "subnets": [
                 {"subnet_id": "subnet-b2", "cidr_block": "10.2.1.0/24", "availability_zone": "us-west-2c"},
                 {"subnet_id": "subnet-b1", "cidr_block": "10.2.0.0/24", "availability_zone": "us-west-2a"},
             ]},
            {"vpc_id": "vpc-eu", "connected_account_id": MAIN_ACCOUNT, "region": "eu-central-1",
             "cidr_block": "10.3.0.0/16",
             "subnets": [
                 {"subnet_id": "subnet-eu1", "cidr_block": "10.3.0.0/24", "availability_zone": "eu-central-1a"},
             ]},
        ],
    }],
}
# Subnet ids per VPC in the service's order; the order of the VPCs in the
# result is not defined.
US_WEST_2_VPCS = [["subnet-a1", "subnet-a2"], ["subnet-b2", "subnet-b1"]]

DEBUG_LINE = re.compile(r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d \[DEBUG\] Subnet IDs are \[(.*)\]")


sim = harness.sim_fixture(seed=SEED)


def debug_env(workspace):
    """Environment that makes the host write its log, with the plugin's
    standard error in it, beside the configuration."""
    return {"TF_LOG": "DEBUG", "TF_LOG_PATH": str(workspace.dir / "tofu.log")}


def subnet_debug_lines(workspace):
    log = workspace.dir / "tofu.log"
    return [m.group(1) for m in DEBUG_LINE.finditer(log.read_text())] if log.exists() else []


def outputs(workspace):
    result = workspace.run("output", "-json")
    assert result.returncode == 0, str(result)
    return {name: o["value"] for name, o in json.loads(result.stdout).items()}


def data_block(type_name, attributes, name="x"):
    return harness.hcl_block(f'data "{type_name}" "{name}"', attributes)


def output_block(name, expression):
    return f'output "{name}" {{\n  value = {expression}\n}}\n'


def assert_vpc_order(ids, vpcs):
    """`ids` holds every subnet of `vpcs`, each VPC's subnets in their order."""
    assert sorted(ids) == sorted(sum(vpcs, [])), ids
    for subnets in vpcs:
        positions = [ids.index(s) for s in subnets]
        assert positions == sorted(positions), ids


def test_all_three_lookups_feed_each_other(workspace, sim):
    workspace.write_config(
        sim.provider_block(),
        data_block("qel_org", {}),
        data_block("qel_connected_accounts", {"account_number": "111122223333"}),
        'data "qel_customer_subnets" "x" {\n'
        '  connected_account_id = data.qel_connected_accounts.x.id\n'
        '  region               = "US_WEST_2"\n'
        '}\n',
        output_block("org", "data.qel_org.x"),
        output_block("account", "data.qel_connected_accounts.x"),
        output_block("subnets", "data.qel_customer_subnets.x"))
    result = workspace.apply(env=debug_env(workspace))
    assert result.returncode == 0, str(result)

    out = outputs(workspace)
    assert out["org"] == {"id": ORG, "name": "e2e-org-name", "display_name": "E2E Organisation"}
    assert out["account"] == {"id": MAIN_ACCOUNT, "account_number": "111122223333", "provider_type": "AWS"}
    subnets = out["subnets"]
    assert subnets["id"] == f"{ORG}-{MAIN_ACCOUNT}"
    # Two VPCs of two subnets each give four ids, the incompatible one too;
    # the other region's VPC is not among them.
    assert_vpc_order(subnets["ids"], US_WEST_2_VPCS)
    assert sorted(subnets["customer_available_zones"]) == ["us-west-2a", "us-west-2b", "us-west-2c"]
    assert subnets["vpc_map"] is None
    # The provider logs the ids it collected, in the order it wrote them.
    assert " ".join(subnets["ids"]) in subnet_debug_lines(workspace), subnet_debug_lines(workspace)


ACCOUNT_CASES = [
    # (id, data-source attributes, provider filter sent, expected id or None, error text)
    ("later_duplicate_wins", {"account_number": "444455556666"}, "AWS", "acct-dup-last", None),
    ("other_provider", {"account_number": "777788889999", "provider_type": "NullSky"}, "NullSky",
     "acct-nullsky", None),
    ("number_of_other_provider_only", {"account_number": "777788889999"}, "AWS", None,
     'no connected account found with the account number : "777788889999" '),
    ("unknown_number", {"account_number": "000000000000"}, "AWS", None,
     'no connected account found with the account number : "000000000000" '),
    # Blanks are part of the number: no trimming, and the message shows them.
    ("number_with_blank", {"account_number": "111122223333 "}, "AWS", None,
     'no connected account found with the account number : "111122223333 " '),
    # The accounts are asked for before the number is checked.
    ("empty_number", {"account_number": ""}, "AWS", None,
     "account number is a required parameter and cannot be empty"),
]


@pytest.mark.parametrize("attributes,provider_sent,expected_id,error", [c[1:] for c in ACCOUNT_CASES],
                         ids=[c[0] for c in ACCOUNT_CASES])
def test_connected_account_lookup(workspace, sim, attributes, provider_sent, expected_id, error):
    workspace.write_config(sim.provider_block(), data_block("qel_connected_accounts", attributes),
                           output_block("id", "data.qel_connected_accounts.x.id"))
    mark = len(sim.requests())
    result = workspace.apply()

    calls = sim.requests_to("/account-link/connected-accounts", since=mark)
    assert [c["query"] for c in calls] == [{"provider": provider_sent}], calls
    if error is None:
        assert result.returncode == 0, str(result)
        assert outputs(workspace)["id"] == expected_id
    else:
        assert result.returncode != 0, str(result)
        assert f"Error: {error}\n" in result.output, str(result)


SUBNET_QUERY_CASES = [
    # (id, data-source attributes, query sent, data-source id)
    # Empty strings stay out of the query; false and 0 go out.
    ("region_only", {"region": "US_WEST_2"},
     {"region": "US_WEST_2", "forceRefresh": "false", "numOfHosts": "0"}, f"{ORG}-"),
    ("every_filter",
     {"connected_account_id": MAIN_ACCOUNT, "region": "US_WEST_2", "sddc_id": "sddc-1", "force_refresh": True,
      "instance_type": "I3EN_METAL", "sddc_type": "1NODE", "num_hosts": 3},
     {"linkedAccountId": MAIN_ACCOUNT, "region": "US_WEST_2", "sddc": "sddc-1", "forceRefresh": "true",
      "instanceType": "I3EN_METAL", "sddcType": "1NODE", "numOfHosts": "3"}, f"{ORG}-{MAIN_ACCOUNT}"),
]


@pytest.mark.parametrize("attributes,query,expected_id", [c[1:] for c in SUBNET_QUERY_CASES],
                         ids=[c[0] for c in SUBNET_QUERY_CASES])
def test_subnet_lookup_query(workspace, sim, attributes, query, expected_id):
    workspace.write_config(sim.provider_block(), data_block("qel_customer_subnets", attributes),
                           output_block("subnets", "data.qel_customer_subnets.x"))
    mark = len(sim.requests())
    result = workspace.apply()
    assert result.returncode == 0, str(result)

    calls = sim.requests_to("/account-link/compatible-subnets", since=mark)
    assert [(c["method"], c["path"], c["query"]) for c in calls] == [
        ("GET", f"/qel/api/orgs/{ORG}/account-link/compatible-subnets", query)], calls
    subnets = outputs(workspace)["subnets"]
    assert subnets["id"] == expected_id
    assert_vpc_order(subnets["ids"], US_WEST_2_VPCS)


# What the simulator says of a failure it was told to give, after the
# error's identifier: the service's own words reach the user.
INJECTED = " [Failure injected by qel-sim.]"

SERVICE_FAILURES = [
    # (id, failing request, configuration, error text)
    ("org_not_found", None, {"org_id": "no-such-org"}, data_block("qel_org", {}),
     "Error while reading org information for no-such-org: com.zandor.plix.std.errors.not_found"
     " [Organization no-such-org not found.]"),
    ("org_forbidden", ("GET", f"/qel/api/orgs/{ORG}", 403), {}, data_block("qel_org", {}),
     f"Error while reading org information for {ORG}: com.zandor.plix.std.errors.unauthorized" + INJECTED),
    ("accounts_unavailable", ("GET", "/qel/api/orgs/*/account-link/connected-accounts", 503), {},
     data_block("qel_connected_accounts", {"account_number": "111122223333"}),
     f'error while reading accounts from org "{ORG}": com.zandor.plix.std.errors.service_unavailable' + INJECTED),
    # A failed call beats the empty number only when the number is given.
    ("accounts_unavailable_empty_number", ("GET", "/qel/api/orgs/*/account-link/connected-accounts", 503), {},
     data_block("qel_connected_accounts", {"account_number": ""}),
     "account number is a required parameter and cannot be empty"),
    ("subnets_failing", ("GET", "/qel/api/orgs/*/account-link/compatible-subnets", 500), {},
     data_block("qel_customer_subnets", {"region": "US_WEST_2"}),
     f'Error while reading subnets IDs from org "{ORG}": com.zandor.plix.std.errors.internal_server_error' + INJECTED),
    # The service refuses an unknown linked account as a bad request, an
    # error this operation does not declare: the reply cannot be turned into
    # an error record, and the user sees the conversion failure (the joined
    # text begins with a blank) with the undeclared error in brackets.
    ("subnets_unknown_account", None, {},
     data_block("qel_customer_subnets", {"region": "US_WEST_2", "connected_account_id": "acct-gone"}),
     f'Error while reading subnets IDs from org "{ORG}":  Binding type cannot be nil '
     '[com.zandor.plix.std.errors.invalid_request: Connected account acct-gone not found.]'),
]


@pytest.mark.parametrize("fault,provider_overrides,block,error", [c[1:] for c in SERVICE_FAILURES],
                         ids=[c[0] for c in SERVICE_FAILURES])
def test_service_failure(workspace, sim, faults, fault, provider_overrides, block, error):
    if fault:
        faults(harness.request_fault(*fault))
    workspace.write_config(sim.provider_block(**provider_overrides), block)
    # A persistent 503 would otherwise wait out the transient-failure
    # backoff (tested in test_tls): one try shows the final error at once.
    result = workspace.apply(env={**debug_env(workspace), "QEL_HTTP_RETRY_ATTEMPTS": "1"})
    assert result.returncode != 0, str(result)
    assert f"Error: {error}\n" in result.output, str(result)
    if "qel_customer_subnets" in block:
        # The ids line is written before the failure, with nothing collected.
        assert subnet_debug_lines(workspace) == [""], subnet_debug_lines(workspace)


def test_refresh_token_the_console_rejects(workspace, sim):
    workspace.write_config(sim.provider_block(refresh_token="revoked-token"), data_block("qel_org", {}))
    mark = len(sim.requests())
    result = workspace.apply()
    assert result.returncode != 0, str(result)
    # The console's reply is shown whole, after the status.
    match = re.search(r"Error: Error creating connector : status code 400 trying to get dalo auth token\. (\{.*\}) \n",
                      result.output)
    assert match, str(result)
    assert json.loads(match.group(1))["error"] == "invalid_grant"
    # Nothing reached the service without a token.
    assert not [r for r in sim.requests()[mark:] if r["path"].startswith("/qel/")], sim.requests()[mark:]


def test_quickstart_example_against_the_default_seed(workspace, tmp_path):
    # The example as a user copies it: token and organisation from the
    # environment (its variables left unset), the endpoints from variables.
    default_sim = harness.Sim(tmp_path / "default-sim")
    try:
        for tf in (harness.REPO_ROOT / "examples" / "quickstart").glob("*.tf"):
            workspace.write(tf.read_text(), name=tf.name)
        env = {"API_TOKEN": default_sim.REFRESH_TOKEN, "ORG_ID": default_sim.ORG_ID,
               "TF_VAR_qel_url": default_sim.url, "TF_VAR_dalo_url": default_sim.url,
               "TF_VAR_account_number": "123456789012"}
        result = workspace.apply(env=env)
        assert result.returncode == 0, str(result)
        out = outputs(workspace)
    finally:
        default_sim.stop()
    assert out["org_id"] == default_sim.ORG_ID
    assert out["org_name"] == "QEL Simulator Organization"
    assert out["connected_account_id"] == "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d"
    assert_vpc_order(out["subnet_ids"], [["subnet-0a1b2c3d4e5f60001", "subnet-0a1b2c3d4e5f60002"],
                                         ["subnet-0f9e8d7c6b5a40001", "subnet-0f9e8d7c6b5a40002"]])
    assert sorted(out["availability_zones"]) == ["us-west-2a", "us-west-2b", "us-west-2c"]
