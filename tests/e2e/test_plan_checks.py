"""Configuration the host rejects before anything is created: the attribute
validators (through `tofu validate`) and the SDDC's instance-type check on
storage capacity (through `tofu plan`)."""

import pytest

import harness

# The provider block is complete so that only the resource is judged.
PROVIDER = harness.provider_block(refresh_token="e2e-refresh-token", org_id="e2e-org")

VALID = {
    ("resource", "qel_sddc"): {"sddc_name": "e2e", "num_host": 1, "region": "US_WEST_2"},
    ("resource", "qel_site_recovery"): {"sddc_id": "sddc-1"},
    ("resource", "qel_wabe_node"): {"sddc_id": "sddc-1", "wabe_node_extension_key_suffix": "a"},
    ("resource", "qel_public_ip"): {"grixt_reverse_proxy_url": "https://proxy.example"},
    ("data", "qel_customer_subnets"): {"region": "US_WEST_2"},
    ("data", "qel_connected_accounts"): {"account_number": "123456789012"},
}


def config(kind, type_name, **overrides):
    attributes = dict(VALID[(kind, type_name)])
    attributes.update(overrides)
    return harness.hcl_block(f'{kind} "{type_name}" "x"', attributes)


FOURTEEN = "abcdefghijklmn"
THIRTEEN = FOURTEEN[:13]

INVALID = [
    ("sddc_name_empty", "resource", "qel_sddc", {"sddc_name": ""}, "sddc_name must not be empty"),
    ("region_empty", "resource", "qel_sddc", {"region": ""}, "region must not be empty"),
    ("num_host_zero", "resource", "qel_sddc", {"num_host": 0}, "expected num_host to be at least (1), got 0"),
    ("num_host_negative", "resource", "qel_sddc", {"num_host": -2},
     "expected num_host to be at least (1), got -2"),
    ("storage_unknown_label", "resource", "qel_sddc", {"storage_capacity": "10TB"},
     "expected storage_capacity to be one of [15TB 20TB 25TB 30TB 35TB], got 10TB"),
    ("storage_wrong_case", "resource", "qel_sddc", {"storage_capacity": "15tb"},
     "expected storage_capacity to be one of [15TB 20TB 25TB 30TB 35TB], got 15tb"),
    ("instance_type_wrong_case", "resource", "qel_sddc", {"host_instance_type": "i3_metal"},
     "expected host_instance_type to be one of [I3_METAL R5_METAL], got i3_metal"),
    ("provider_type_unknown", "resource", "qel_sddc", {"provider_type": "GCP"},
     "expected provider_type to be one of [AWS NULLSKY], got GCP"),
    ("deployment_type_wrong_case", "resource", "qel_sddc", {"deployment_type": "multiaz"},
     "expected deployment_type to be one of [SingleAZ MultiAZ], got multiaz"),
    ("site_recovery_suffix_too_long", "resource", "qel_site_recovery", {"wabe_extension_key_suffix": FOURTEEN},
     f"expected length of wabe_extension_key_suffix to be in the range (0 - 13), got {FOURTEEN}"),
    ("wabe_node_suffix_empty", "resource", "qel_wabe_node", {"wabe_node_extension_key_suffix": ""},
     "expected length of wabe_node_extension_key_suffix to be in the range (1 - 13), got "),
    ("wabe_node_suffix_too_long", "resource", "qel_wabe_node", {"wabe_node_extension_key_suffix": FOURTEEN},
     f"expected length of wabe_node_extension_key_suffix to be in the range (1 - 13), got {FOURTEEN}"),
    ("subnets_region_empty", "data", "qel_customer_subnets", {"region": ""}, "region must not be empty"),
]


@pytest.mark.parametrize(
    "kind,type_name,overrides,message", [c[1:] for c in INVALID], ids=[c[0] for c in INVALID])
def test_validate_rejects(workspace, kind, type_name, overrides, message):
    workspace.write_config(PROVIDER, config(kind, type_name, **overrides))
    result = workspace.validate()
    assert result.returncode != 0, str(result)
    assert message in result.output, str(result)


# Each line is valid and sits at the edge of a rule above.
ACCEPTED = [
    ("sddc_minimal", "resource", "qel_sddc", {}),
    ("sddc_every_choice", "resource", "qel_sddc",
     {"storage_capacity": "35TB", "host_instance_type": "R5_METAL", "provider_type": "NULLSKY",
      "deployment_type": "MultiAZ", "delay_account_link": True, "skip_creating_vxlan": False}),
    ("site_recovery_suffix_empty", "resource", "qel_site_recovery", {"wabe_extension_key_suffix": ""}),
    ("site_recovery_suffix_13", "resource", "qel_site_recovery", {"wabe_extension_key_suffix": THIRTEEN}),
    ("wabe_node_suffix_13", "resource", "qel_wabe_node", {"wabe_node_extension_key_suffix": THIRTEEN}),
    ("public_ip", "resource", "qel_public_ip", {"display_name": "e2e"}),
    ("subnets", "data", "qel_customer_subnets", {"num_hosts": 0, "force_refresh": True}),
    ("connected_accounts", "data", "qel_connected_accounts", {"provider_type": "AWS"}),
]


@pytest.mark.parametrize(
    "kind,type_name,overrides", [c[1:] for c in ACCEPTED], ids=[c[0] for c in ACCEPTED])
def test_validate_accepts(workspace, kind, type_name, overrides):
    workspace.write_config(PROVIDER, config(kind, type_name, **overrides))
    result = workspace.validate()
    assert result.returncode == 0, str(result)


# The instance-type check runs while planning, after the provider is
# configured; it needs the service (see the `configured` fixture).
CUSTOMISER = [
    ("i3_with_capacity", {"host_instance_type": "I3_METAL", "storage_capacity": "15TB"},
     'storage_capacity is not supported for host_instance_type "I3_METAL"'),
    ("r5_without_capacity", {"host_instance_type": "R5_METAL"},
     'storage_capacity is required for host_instance_type "R5_METAL"'),
    ("r5_with_capacity", {"host_instance_type": "R5_METAL", "storage_capacity": "15TB"}, None),
    ("no_type_with_capacity", {"storage_capacity": "15TB"}, None),
]


@pytest.mark.parametrize("overrides,message", [c[1:] for c in CUSTOMISER], ids=[c[0] for c in CUSTOMISER])
def test_plan_checks_instance_type_against_storage(configured, overrides, message):
    workspace, provider = configured
    workspace.write_config(provider, config("resource", "qel_sddc", **overrides))
    result = workspace.plan()
    if message is None:
        assert result.returncode == 0, str(result)
        assert "storage_capacity is" not in result.output, str(result)
    else:
        assert result.returncode != 0, str(result)
        assert message in result.output, str(result)
