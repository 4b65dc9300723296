/*
 * Converts seed JSON into the simulator's starting state and back. On the way in, all readers
 * share one error string: loops stop once it is set, and state_from_seed hands out the state only
 * if it is still empty at the end. Accounts and VPCs are nested under their organisation in the
 * JSON but kept in flat lists in the state, tied to it by org_id. Overrides work on a finished
 * state and must keep those ids in step, since the way out uses them to nest the entries again.
 */
#include "sim/seed.hpp"

#include "sim/object_reader.hpp"

namespace qelsim {
namespace {

// Stops at the first value that is not a string and returns what it has so far. The failure is
// reported through the owner, so the caller has to look at the shared error, not at the map.
std::map<std::string, std::string> string_map(ObjectReader& owner, const char* key, const json& object) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : object.items()) {
    if (!value.is_string()) {
      owner.fail(key, "must map names to strings");
      break;
    }
    out[name] = value.get<std::string>();
  }
  return out;
}

// The organisation comes from the enclosing entry, not from the account's own JSON. After a
// failure the result may be half filled; state_from_seed then drops the whole state.
ConnectedAccount read_account(const json& j, const std::string& path, const std::string& orgId, SimTime now,
                              std::string& error) {
  ObjectReader o(j, path, error);
  ConnectedAccount a;
  a.id = o.required_string("id");
  a.org_id = orgId;
  a.account_number = o.required_string("account_number");
  a.state = o.optional_string("state", "ACTIVE");
  a.provider = o.optional_string("provider", "AWS");
  // Defaults build on members read earlier, so id and account_number must come first. Account
  // 123456789012 gets the stack name "qel-account-link-123456789012" and the payer role
  // "arn:aws:iam::123456789012:role/qel-payer".
  a.cf_stack_name = o.optional_string("cf_stack_name", "qel-account-link-" + a.account_number);
  std::string role = "arn:aws:iam::" + a.account_number + ":role/";
  a.policy_payer_arn = o.optional_string("policy_payer_arn", role + "qel-payer");
  a.policy_service_arn = o.optional_string("policy_service_arn", role + "qel-service");
  a.policy_external_id = o.optional_string("policy_external_id", a.id);
  a.policy_payer_linked_arn = o.optional_string("policy_payer_linked_arn", role + "qel-payer-linked");
  a.region_to_az_to_shadow_mapping = o.optional_object("region_to_az_to_shadow_mapping");
  // Checks both levels: each region must hold an object, and each zone in it a string. An empty
  // mapping, or a region without zones, passes.
  for (const auto& [region, zones] : a.region_to_az_to_shadow_mapping.items()) {
    bool ok = zones.is_object();
    if (ok)
      for (const auto& [zone, shadow] : zones.items()) ok = ok && shadow.is_string();
    if (!ok) {
      o.fail("region_to_az_to_shadow_mapping", "must map regions to maps of zone names to account ids");
      break;
    }
  }
  a.created = now;
  // Keep this list in step with the members read above; a member added there has to be named here
  // too.
  o.reject_unknown({"id", "account_number", "state", "provider", "cf_stack_name", "policy_payer_arn",
                    "policy_service_arn", "policy_external_id", "policy_payer_linked_arn",
                    "region_to_az_to_shadow_mapping"});
  return a;
}

// Whether connected_account_id names a real account is not checked here; state_from_seed does that
// once everything is read.
CustomerVpc read_vpc(const json& j, const std::string& path, const std::string& orgId, std::string& error) {
  ObjectReader o(j, path, error);
  CustomerVpc v;
  v.vpc_id = o.required_string("vpc_id");
  v.org_id = orgId;
  v.connected_account_id = o.required_string("connected_account_id");
  v.region = o.required_string("region");
  v.cidr_block = o.required_string("cidr_block");
  v.description = o.optional_string("description", v.vpc_id);
  json subnets = o.optional_array("subnets");
  for (size_t i = 0; i < subnets.size() && error.empty(); ++i) {
    // The child path carries the index, so an error can point at one subnet, such as
    // "orgs[0].vpcs[1].subnets[0]".
    ObjectReader s(subnets[i], o.child_path("subnets", i), error);
    CustomerSubnet sn;
    sn.subnet_id = s.required_string("subnet_id");
    sn.cidr_block = s.required_string("cidr_block");
    sn.availability_zone = s.required_string("availability_zone");
    sn.name = s.optional_string("name", sn.subnet_id);
    sn.note = s.optional_string("note", "");
    sn.compatible = s.optional_bool("compatible", true);
    s.reject_unknown({"subnet_id", "cidr_block", "availability_zone", "name", "note", "compatible"});
    v.subnets.push_back(std::move(sn));
  }
  o.reject_unknown({"vpc_id", "connected_account_id", "region", "cidr_block", "description", "subnets"});
  return v;
}

}  // namespace

// Parsed once, on the first call; the reference stays good until the program ends. A syntax error
// in the literal would throw from that call. Members left out here, such as the account's state
// and role names, get their defaults in state_from_seed.
const json& default_seed() {
  static const json seed = json::parse(R"({
  "refresh_tokens": ["qel-sim-refresh-token"],
  "user": {"id": "5c2f8a0e-3b1d-4e7a-9f60-2a8c4d1e7b35", "name": "sim-user@qel.example"},
  "orgs": [{
    "id": "6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a09",
    "name": "qel-sim-org",
    "display_name": "QEL Simulator Organization",
    "org_type": "CUSTOMER",
    "project_state": "CREATED",
    "properties": {"defaultRegion": "US_WEST_2"},
    "connected_accounts": [{
      "id": "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d",
      "account_number": "123456789012",
      "region_to_az_to_shadow_mapping": {
        "us-west-2": {"us-west-2a": "210987654321", "us-west-2b": "210987654321", "us-west-2c": "210987654321"}
      }
    }],
    "vpcs": [
      {"vpc_id": "vpc-0a1b2c3d4e5f60718", "connected_account_id": "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d",
       "region": "us-west-2", "cidr_block": "10.10.0.0/16", "description": "sim-app-vpc",
       "subnets": [
         {"subnet_id": "subnet-0a1b2c3d4e5f60001", "cidr_block": "10.10.0.0/24", "availability_zone": "us-west-2a", "name": "app-a"},
         {"subnet_id": "subnet-0a1b2c3d4e5f60002", "cidr_block": "10.10.1.0/24", "availability_zone": "us-west-2b", "name": "app-b"}
       ]},
      {"vpc_id": "vpc-0f9e8d7c6b5a40321", "connected_account_id": "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d",
       "region": "us-west-2", "cidr_block": "10.20.0.0/16", "description": "sim-data-vpc",
       "subnets": [
         {"subnet_id": "subnet-0f9e8d7c6b5a40001", "cidr_block": "10.20.0.0/24", "availability_zone": "us-west-2a", "name": "data-a"},
         {"subnet_id": "subnet-0f9e8d7c6b5a40002", "cidr_block": "10.20.1.0/24", "availability_zone": "us-west-2c", "name": "data-c",
          "compatible": false, "note": "The subnet's route table has no route to the internet gateway."}
       ]}
    ]
  }]
})");
  return seed;
}

// Reads organisation by organisation, then checks links between entries. Missing lists count as
// empty, so a seed without tokens or organisations is accepted.
std::expected<SimState, std::string> state_from_seed(const json& seed, SimTime now) {
  std::string error;
  SimState state;
  ObjectReader root(seed, "", error);
  json tokens = root.optional_array("refresh_tokens");
  for (size_t i = 0; i < tokens.size() && error.empty(); ++i) {
    if (!tokens[i].is_string() || tokens[i].get<std::string>().empty())
      root.fail("refresh_tokens[" + std::to_string(i) + "]", "must be a non-empty string");
    else
      state.refresh_tokens.push_back(tokens[i].get<std::string>());
  }
  ObjectReader user(root.optional_object("user"), "user", error);
  state.user.id = user.optional_string("id", "5c2f8a0e-3b1d-4e7a-9f60-2a8c4d1e7b35");
  state.user.name = user.optional_string("name", "sim-user@qel.example");
  user.reject_unknown({"id", "name"});

  json orgs = root.optional_array("orgs");
  for (size_t i = 0; i < orgs.size() && error.empty(); ++i) {
    ObjectReader o(orgs[i], root.child_path("orgs", i), error);
    Org org;
    org.id = o.required_string("id");
    // Defaults chain: an organisation given only the id "o1" is also named and displayed as "o1".
    org.name = o.optional_string("name", org.id);
    org.display_name = o.optional_string("display_name", org.name);
    org.org_type = o.optional_string("org_type", "CUSTOMER");
    org.project_state = o.optional_string("project_state", "CREATED");
    org.properties = string_map(o, "properties", o.optional_object("properties"));
    org.created = now;
    json accounts = o.optional_array("connected_accounts");
    // Needs org.id to be read already, since every account and VPC is stamped with it.
    for (size_t k = 0; k < accounts.size() && error.empty(); ++k)
      state.accounts.push_back(read_account(accounts[k], o.child_path("connected_accounts", k), org.id, now, error));
    json vpcs = o.optional_array("vpcs");
    for (size_t k = 0; k < vpcs.size() && error.empty(); ++k)
      state.vpcs.push_back(read_vpc(vpcs[k], o.child_path("vpcs", k), org.id, error));
    o.reject_unknown(
        {"id", "name", "display_name", "org_type", "project_state", "properties", "connected_accounts", "vpcs"});
    // emplace leaves an existing entry alone, so without this check a second organisation with the
    // same id would vanish silently while its accounts and VPCs stayed.
    if (error.empty() && state.orgs.contains(org.id)) o.fail("id", "repeats the organisation " + org.id);
    // The key is copied before the organisation is moved from: std::move is only a cast, and a
    // pair builds its first member before its second.
    state.orgs.emplace(org.id, std::move(org));
  }
  root.reject_unknown({"refresh_tokens", "user", "orgs"});
  // The account must belong to the VPC's own organisation; a matching id under another one does
  // not count. An earlier error is kept, not overwritten.
  for (const auto& v : state.vpcs) {
    if (!error.empty()) break;
    bool known = false;
    for (const auto& a : state.accounts) known = known || (a.id == v.connected_account_id && a.org_id == v.org_id);
    if (!known)
      error = "the VPC " + v.vpc_id + " names the connected account " + v.connected_account_id +
              ", which its organisation does not have";
  }
  if (!error.empty()) return std::unexpected(error);
  return state;
}

// Extra tokens are added even when no organisation id is given. The first organisation is the one
// state.orgs yields first, whatever the order in the seed.
void apply_seed_overrides(SimState& state, const SeedOverrides& overrides) {
  for (const auto& token : overrides.extraRefreshTokens) state.refresh_tokens.push_back(token);
  if (overrides.orgId.empty() || state.orgs.empty()) return;
  auto first = state.orgs.begin();
  std::string oldId = first->first;
  // Id and organisation are copied out because erase destroys the element and invalidates the
  // iterator. A map key cannot be changed in place, hence the removal and reinsertion.
  Org org = first->second;
  state.orgs.erase(first);
  org.id = overrides.orgId;
  state.orgs[org.id] = org;
  // Accounts and VPCs refer to the organisation by id and would be orphaned under the old one.
  for (auto& a : state.accounts)
    if (a.org_id == oldId) a.org_id = org.id;
  for (auto& v : state.vpcs)
    if (v.org_id == oldId) v.org_id = org.id;
}

// Writes just the members state_from_seed accepts, so the result can be read back. Defaults filled
// in on reading appear as explicit values, while creation times are left out and become the time
// of the next reading.
json seed_from_state(const SimState& state) {
  json orgs = json::array();
  for (const auto& [id, org] : state.orgs) {
    json accounts = json::array();
    for (const auto& a : state.accounts) {
      // Picks this organisation's entries out of the flat list; with none, the member is an empty
      // array.
      if (a.org_id != id) continue;
      accounts.push_back({{"id", a.id},
                          {"account_number", a.account_number},
                          {"state", a.state},
                          {"provider", a.provider},
                          {"cf_stack_name", a.cf_stack_name},
                          {"policy_payer_arn", a.policy_payer_arn},
                          {"policy_service_arn", a.policy_service_arn},
                          {"policy_external_id", a.policy_external_id},
                          {"policy_payer_linked_arn", a.policy_payer_linked_arn},
                          {"region_to_az_to_shadow_mapping", a.region_to_az_to_shadow_mapping}});
    }
    json vpcs = json::array();
    for (const auto& v : state.vpcs) {
      if (v.org_id != id) continue;
      json subnets = json::array();
      for (const auto& s : v.subnets)
        subnets.push_back({{"subnet_id", s.subnet_id},
                           {"cidr_block", s.cidr_block},
                           {"availability_zone", s.availability_zone},
                           {"name", s.name},
                           {"note", s.note},
                           {"compatible", s.compatible}});
      vpcs.push_back({{"vpc_id", v.vpc_id},
                      {"connected_account_id", v.connected_account_id},
                      {"region", v.region},
                      {"cidr_block", v.cidr_block},
                      {"description", v.description},
                      {"subnets", subnets}});
    }
    orgs.push_back({{"id", org.id},
                    {"name", org.name},
                    {"display_name", org.display_name},
                    {"org_type", org.org_type},
                    {"project_state", org.project_state},
                    {"properties", org.properties},
                    {"connected_accounts", accounts},
                    {"vpcs", vpcs}});
  }
  return {{"refresh_tokens", state.refresh_tokens},
          {"user", {{"id", state.user.id}, {"name", state.user.name}}},
          {"orgs", orgs}};
}

}  // namespace qelsim
