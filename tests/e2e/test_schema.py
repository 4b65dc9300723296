"""The schema the host receives, compared with the provider's documented tables."""

import pytest

import harness

S, N, B = "string", "number", "bool"
LIST_S, MAP_S = ["list", "string"], ["map", "string"]

WABE_SUFFIX_DESCRIPTION = (
    "The custom extension suffix for WABE must contain 13 characters or less, be composed of letters, "
    "numbers, ., - characters only. The suffix is appended to com.zandor.hqzDr- to form the full "
    "extension key. ")


# An attribute the tables give no description text, described for the
# generated documentation: the test asks that it has one, not which.
DOCUMENTED = "<described for the docs>"


def attr(type_, mode, description=None, sensitive=False):
    return {"type": type_, "mode": mode, "description": description, "sensitive": sensitive}


def timeouts_block(**default_minutes):
    """A timeouts block whose keys tell their defaults: {"create": 300, ...}."""
    return {"nesting": "single", "blocks": {}, "attributes": {
        op: attr(S, "optional", f'How long the {op} may take (default {minutes} minutes), as a duration such as "90m" or "6h".')
        for op, minutes in default_minutes.items()}}


# A resource's id as the host sees it when the provider does not declare it.
IMPLICIT_ID = {"id": attr(S, "computed")}
# An optional attribute with a fixed default reaches the host as optional and
# computed: the plan carries the default where the configuration has none.
DEFAULTED = "optional+computed"
# Optional and computed: left out of the configuration, the value the
# service chose (or an import read) is kept.
SERVICE_CHOSEN = "optional+computed"

PROVIDER = {
    "attributes": {
        # Required, but with an environment default, so optional to the host.
        "refresh_token": attr(S, "optional", DOCUMENTED, sensitive=True),
        "org_id": attr(S, "optional", DOCUMENTED),
        "qel_url": attr(S, "optional", DOCUMENTED),
        "dalo_url": attr(S, "optional", DOCUMENTED),
    },
    "blocks": {},
}

RESOURCES = {
    "qel_sddc": {
        "attributes": {
            **IMPLICIT_ID,
            "sddc_name": attr(S, "required", DOCUMENTED),
            "num_host": attr(N, "required", DOCUMENTED),
            "region": attr(S, "required", DOCUMENTED),
            "storage_capacity": attr(S, "optional", DOCUMENTED),
            "host_instance_type": attr(S, SERVICE_CHOSEN, DOCUMENTED),
            "provider_type": attr(S, DEFAULTED, DOCUMENTED),
            "deployment_type": attr(S, DEFAULTED, DOCUMENTED),
            "sso_domain": attr(S, DEFAULTED, DOCUMENTED),
            "vpc_cidr": attr(S, SERVICE_CHOSEN, DOCUMENTED),
            "vxlan_subnet": attr(S, "optional", DOCUMENTED),
            "sddc_type": attr(S, SERVICE_CHOSEN, DOCUMENTED),
            "sddc_template_id": attr(S, "optional", DOCUMENTED),
            "delay_account_link": attr(B, DEFAULTED, DOCUMENTED),
            "skip_creating_vxlan": attr(B, DEFAULTED, DOCUMENTED),
            "cluster_id": attr(S, "computed", DOCUMENTED),
            "sddc_state": attr(S, "computed", DOCUMENTED),
            "hqz_url": attr(S, "computed", DOCUMENTED),
            "cloud_username": attr(S, "computed", DOCUMENTED),
            "cloud_password": attr(S, "computed", DOCUMENTED, sensitive=True),
            "grixt_reverse_proxy_url": attr(S, "computed", DOCUMENTED),
        },
        "blocks": {
            "account_link_sddc_config": {
                "nesting": "list",
                "attributes": {
                    "customer_subnet_ids": attr(LIST_S, "optional", DOCUMENTED),
                    "connected_account_id": attr(S, "optional", DOCUMENTED),
                },
                "blocks": {},
            },
            "timeouts": timeouts_block(create=300, update=300, delete=180),
        },
    },
    "qel_site_recovery": {
        "attributes": {
            **IMPLICIT_ID,
            "sddc_id": attr(S, "required", "SDDC identifier"),
            "wabe_extension_key_suffix": attr(S, "optional", WABE_SUFFIX_DESCRIPTION),
            "site_recovery_state": attr(
                S, "computed",
                "Site recovery state. Possible values are: ACTIVATED, ACTIVATING, CANCELED, DEACTIVATED, "
                "DEACTIVATING, DELETED, FAILED"),
            "user_id": attr(S, "computed", "User id that last updated this record."),
            "user_name": attr(S, "computed", "User name that last updated this record."),
            "wabe_node": attr(MAP_S, "computed", DOCUMENTED),
            "jpq_node": attr(MAP_S, "computed", DOCUMENTED),
        },
        "blocks": {"timeouts": timeouts_block(create=30, delete=20)},
    },
    "qel_wabe_node": {
        "attributes": {
            **IMPLICIT_ID,
            "sddc_id": attr(S, "required", "SDDC identifier"),
            "wabe_node_extension_key_suffix": attr(S, "required", WABE_SUFFIX_DESCRIPTION),
            "wabe_instance": attr(MAP_S, "computed", DOCUMENTED),
        },
        "blocks": {"timeouts": timeouts_block(create=30, delete=20)},
    },
    "qel_public_ip": {
        "attributes": {
            **IMPLICIT_ID,
            "grixt_reverse_proxy_url": attr(
                S, "required", "GRIX API public endpoint url used for public IP resource management"),
            "ip": attr(S, "computed", "Public IP associated with the SDDC"),
            "display_name": attr(S, SERVICE_CHOSEN, "Display name/notes about this resource"),
        },
        "blocks": {},
    },
}

DATA_SOURCES = {
    "qel_org": {
        "attributes": {
            "id": attr(S, "computed", "Organization identifier."),
            "display_name": attr(S, "computed", DOCUMENTED),
            "name": attr(S, "computed", DOCUMENTED),
        },
        "blocks": {},
    },
    "qel_connected_accounts": {
        "attributes": {
            "provider_type": attr(S, DEFAULTED, "The cloud provider of the SDDC (AWS or NullSky)."),
            "account_number": attr(S, "required", "AWS account number."),
            "id": attr(
                S, "computed",
                "The corresponding connected (customer) account UUID this connection is attached to."),
        },
        "blocks": {},
    },
    "qel_sddc": {
        "attributes": {
            "sddc_id": attr(S, "required", "SDDC identifier"),
            "id": attr(S, "computed", "The SDDC's id, the same as sddc_id."),
            "sddc_name": attr(S, "computed", "The SDDC's name."),
            "sddc_state": attr(S, "computed", "The SDDC's state, as the service reports it."),
            "sddc_type": attr(S, "computed", "The SDDC's type, as the service reports it."),
            "num_host": attr(N, "computed", "The hosts the SDDC has (0 while it is being created)."),
            "region": attr(S, "computed", "The region the SDDC is in."),
            "hqz_url": attr(S, "computed", "URL of the SDDC's management appliance."),
            "cloud_username": attr(S, "computed", "The cloud administrator's user name."),
            "cloud_password": attr(S, "computed", "The cloud administrator's password.", sensitive=True),
            "grixt_reverse_proxy_url": attr(
                S, "computed", "The network manager's reverse-proxy URL (for qel_public_ip)."),
        },
        "blocks": {},
    },
    "qel_customer_subnets": {
        "attributes": {
            "id": attr(
                S, "computed",
                "The organisation id and the connected account id joined by a hyphen "
                "(<org id>-<connected_account_id>)."),
            "connected_account_id": attr(S, "optional", "The linked connected account identifier."),
            "region": attr(S, "required", "The QEL region of the cloud resources to work in. (e.g. US_WEST_2)"),
            "num_hosts": attr(N, "optional", DOCUMENTED),
            "sddc_id": attr(S, "optional", DOCUMENTED),
            "sddc_type": attr(S, "optional", DOCUMENTED),
            "force_refresh": attr(
                B, "optional",
                "When true, forces the mappings for datacenters to be refreshed for the connected account."),
            "instance_type": attr(S, "optional", "The server instance type to be used."),
            "customer_available_zones": attr(LIST_S, "computed", "A list of AWS availability zones."),
            "vpc_map": attr(MAP_S, "computed", DOCUMENTED),
            "ids": attr(LIST_S, "computed", "A list of AWS subnet IDs to create links to in the customer's account."),
        },
        "blocks": {},
    },
}


def mode_of(a):
    if a.get("required"):
        return "required"
    if a.get("optional") and a.get("computed"):
        return "optional+computed"
    if a.get("optional"):
        return "optional"
    if a.get("computed"):
        return "computed"
    return "none"


def normalise(block, expected):
    """The host's JSON form of a block, reduced to what the tables say (and,
    where `expected` asks only for a description, to whether it has one)."""
    attributes = {}
    for name, a in block.get("attributes", {}).items():
        description = a.get("description") or None
        if description and expected.get("attributes", {}).get(name, {}).get("description") == DOCUMENTED:
            description = DOCUMENTED
        attributes[name] = attr(a["type"], mode_of(a), description, bool(a.get("sensitive")))
    blocks = {}
    for name, nested in block.get("block_types", {}).items():
        inner = normalise(nested["block"], expected.get("blocks", {}).get(name, {}))
        blocks[name] = {"nesting": nested["nesting_mode"], **inner}
    return {"attributes": attributes, "blocks": blocks}


@pytest.fixture(scope="module")
def schema(tmp_path_factory, tofu, plugin_binary):
    ws = harness.Workspace(tmp_path_factory.mktemp("schema"), tofu, plugin_binary.parent)
    ws.write_config(harness.provider_block())
    schemas = ws.providers_schema()["provider_schemas"]
    (key,) = [k for k in schemas if k.endswith("/" + harness.PROVIDER_SOURCE)]
    return schemas[key]


def test_provider_configuration(schema):
    assert normalise(schema["provider"]["block"], PROVIDER) == PROVIDER


def test_registers_exactly_the_documented_types(schema):
    assert sorted(schema["resource_schemas"]) == sorted(RESOURCES)
    assert sorted(schema["data_source_schemas"]) == sorted(DATA_SOURCES)


@pytest.mark.parametrize("name", sorted(RESOURCES))
def test_resource_schema(schema, name):
    assert normalise(schema["resource_schemas"][name]["block"], RESOURCES[name]) == RESOURCES[name]


@pytest.mark.parametrize("name", sorted(DATA_SOURCES))
def test_data_source_schema(schema, name):
    assert normalise(schema["data_source_schemas"][name]["block"], DATA_SOURCES[name]) == DATA_SOURCES[name]
