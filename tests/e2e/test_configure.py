"""The configure step as the host drives it: a data source makes the host
configure the provider before reading it."""

import pytest

import harness

ORG_LOOKUP = 'data "qel_org" "this" {}\n'
# Endpoints nobody listens on, so that no case can reach a real service.
UNREACHABLE = {"qel_url": "http://127.0.0.1:9", "dalo_url": "http://127.0.0.1:9"}

CASES = [
    # (id, provider block settings, environment, expected text, text that must not appear)
    ("empty_token", {"refresh_token": "", "org_id": "org-1"}, {},
     "refresh token cannot be empty", "Error creating connector"),
    ("empty_token_beats_environment", {"refresh_token": "", "org_id": "org-1"}, {"API_TOKEN": "from-env"},
     "refresh token cannot be empty", "Error creating connector"),
    # Both values come from the environment: configure runs and gets as far as
    # connecting to the service.
    ("token_and_org_from_environment", {}, {"API_TOKEN": "from-env", "ORG_ID": "org-1"},
     "Error creating connector : ", "refresh token cannot be empty"),
    ("token_from_block", {"refresh_token": "from-block", "org_id": "org-1"}, {},
     "Error creating connector : ", "refresh token cannot be empty"),
]


@pytest.mark.parametrize("settings,env,expected,absent", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_configure(workspace, settings, env, expected, absent):
    workspace.write_config(harness.provider_block(**settings, **UNREACHABLE), ORG_LOOKUP)
    result = workspace.plan(env=env)
    assert result.returncode != 0, str(result)
    assert expected in result.output, str(result)
    assert absent not in result.output, str(result)


@pytest.mark.parametrize("missing,env", [
    ("refresh_token", {"ORG_ID": "org-1"}),
    ("org_id", {"API_TOKEN": "from-env"}),
], ids=["no_token_anywhere", "no_org_anywhere"])
def test_missing_required_setting_stops_before_configure(workspace, missing, env):
    workspace.write_config(harness.provider_block(**UNREACHABLE), ORG_LOOKUP)
    result = workspace.plan(env=env)
    assert result.returncode != 0, str(result)
    assert missing in result.output, str(result)
    assert "Error creating connector" not in result.output, str(result)


SDDC_PLAN = harness.hcl_block('resource "qel_sddc" "x"', {"sddc_name": "e2e", "num_host": 1, "region": "US_WEST_2"})


def test_token_and_org_from_environment_configure_against_the_console(workspace, sim):
    # Only the endpoints are written; planning a create calls configure and
    # the plan check, no handler.
    workspace.write_config(harness.provider_block(qel_url=sim.url, dalo_url=sim.url), SDDC_PLAN)
    result = workspace.plan(env={"API_TOKEN": sim.REFRESH_TOKEN, "ORG_ID": sim.ORG_ID})
    assert result.returncode == 0, str(result)
    assert "Plan: 1 to add" in result.output, str(result)


def test_token_the_console_refuses(workspace, sim):
    workspace.write_config(harness.provider_block(qel_url=sim.url, dalo_url=sim.url), SDDC_PLAN)
    result = workspace.plan(env={"API_TOKEN": "not-a-known-token", "ORG_ID": sim.ORG_ID})
    assert result.returncode != 0, str(result)
    assert "Error creating connector : status code 400 trying to get dalo auth token." in result.output, str(result)
