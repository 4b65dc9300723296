"""Configuration the host rejects before anything is created: the attribute
validators (through `tofu validate`) and the SDDC's instance-type check on
storage capacity (through `tofu plan`)."""

import json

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


def sddc(**overrides):
    return config("resource", "qel_sddc", **overrides)


def with_timeouts(block, **timeouts):
    lines = "".join(f"    {k} = {harness.hcl_string(v)}\n" for k, v in timeouts.items())
    return block[:-2] + "  timeouts {\n" + lines + "  }\n}\n"


HOSTS_FROM_A_VARIABLE = 'variable "hosts" {\n  default = 2.5\n}\n'
RANGE = " to be a whole number from -9223372036854775808 to 9223372036854775807, got "

# What the user sees for each mistake: the error's summary and detail, the
# configuration line it points at (its attribute, or the block's header),
# and the step that refuses it. A value known at validate is refused there;
# one known only at plan (a variable) is refused by the plan.
REFUSED = [
    ("num_host_not_whole", "validate", sddc(num_host=2.5),
     "expected num_host to be a whole number, got 2.5", "", "num_host = 2.5"),
    ("num_host_explicit_null", "validate", sddc().replace("num_host = 1", "num_host = null"),
     "Missing required argument", 'The argument "num_host" is required and cannot be null.', "num_host = null"),
    ("num_host_1e30", "validate", sddc().replace("num_host = 1", "num_host = 1e30"),
     "expected num_host" + RANGE + "1e+30", "", "num_host = 1e30"),
    ("num_host_beyond_64_bits", "validate", sddc(num_host=2**63),
     "expected num_host" + RANGE + "9223372036854775808", "", f"num_host = {2**63}"),
    ("num_host_not_whole_from_a_variable", "plan",
     HOSTS_FROM_A_VARIABLE + sddc().replace("num_host = 1", "num_host = var.hosts"),
     "expected num_host to be a whole number, got 2.5", "", "num_host = var.hosts"),
    ("timeout_zero", "validate", with_timeouts(sddc(), create="0s"),
     "expected timeouts.create to be a duration of at least 1ms, got 0s", "", 'create = "0s"'),
    ("timeout_negative", "validate", with_timeouts(sddc(), delete="-5m"),
     "expected timeouts.delete to be a duration of at least 1ms, got -5m", "", 'delete = "-5m"'),
    ("site_recovery_sddc_id_empty", "validate", config("resource", "qel_site_recovery", sddc_id=""),
     "sddc_id must not be empty", "", 'sddc_id = ""'),
    ("wabe_node_sddc_id_empty", "validate", config("resource", "qel_wabe_node", sddc_id=""),
     "sddc_id must not be empty", "", 'sddc_id = ""'),
    ("subnets_sddc_id_empty", "validate", config("data", "qel_customer_subnets", sddc_id=""),
     "sddc_id must not be empty", "", 'sddc_id = ""'),
    # The rule between two attributes points at the capacity where it is
    # written, and at the block where it is missing.
    ("i3_with_capacity_at_the_attribute", "plan", sddc(host_instance_type="I3_METAL", storage_capacity="15TB"),
     'storage_capacity is not supported for host_instance_type "I3_METAL"', "", 'storage_capacity = "15TB"'),
    ("r5_without_capacity_at_the_block", "plan", sddc(host_instance_type="R5_METAL"),
     'storage_capacity is required for host_instance_type "R5_METAL"', "", 'resource "qel_sddc" "x" {'),
]


def errors_of(workspace, step):
    """The error diagnostics of `tofu validate` or `tofu plan`, as JSON."""
    if step == "validate":
        result = workspace.run("validate", "-json", "-no-color")
        found = json.loads(result.stdout)["diagnostics"]
    else:
        result = workspace.run("plan", "-json", "-input=false", "-no-color")
        found = [json.loads(line)["diagnostic"] for line in result.stdout.splitlines()
                 if line.startswith("{") and json.loads(line).get("type") == "diagnostic"]
    return result, [d for d in found if d["severity"] == "error"]


@pytest.mark.parametrize("step,block,summary,detail,line", [c[1:] for c in REFUSED], ids=[c[0] for c in REFUSED])
def test_refused_at_its_step_with_its_attribute(configured, step, block, summary, detail, line):
    workspace, provider = configured
    workspace.write_config(provider, block)
    if step == "plan":
        validated, early = errors_of(workspace, "validate")
        assert validated.returncode == 0 and early == [], str(validated)
    result, errors = errors_of(workspace, step)
    assert result.returncode != 0, str(result)
    assert [(e["summary"], e["detail"]) for e in errors] == [(summary, detail)], str(result)
    assert errors[0]["snippet"]["code"].strip() == line, errors[0]
