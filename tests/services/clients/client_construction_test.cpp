// What each client's constructor builds: the interface identifiers, the
// method identifiers in the client's order (camel case in the network
// integration client), one method definition per operation under its wire
// name, and the error binding map of the six common errors plus every error
// any operation declares.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/data/struct_definition.hpp"
#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"
#include "services/qel/draas/site_recovery_client.hpp"
#include "services/qel/draas/site_recovery_wabe_nodes_client.hpp"
#include "services/qel/draas/task_client.hpp"
#include "services/qel/orgs/account_link/compatible_subnets_client.hpp"
#include "services/qel/orgs/account_link/connected_accounts_client.hpp"
#include "services/qel/orgs/sddcs/hyxs_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"
#include "services/qel/orgs/tasks_client.hpp"
#include "services/qel/orgs_client.hpp"
#include "services/support/fake_connector.hpp"

namespace qel::services {
namespace {

using client::ConnectorPtr;
using client::GeneratedClient;

// Must stay above kCommon, which is built from it. Namespace-scope objects in one source file are
// initialized in the order of their definitions.
const std::string kErrors = "com.zandor.plix.std.errors.";
const std::set<std::string> kCommon = {kErrors + "internal_server_error", kErrors + "invalid_argument",
                                       kErrors + "operation_not_found",   kErrors + "unexpected_input",
                                       kErrors + "service_unavailable",   kErrors + "timed_out"};

// Adds the declared errors, given without their prefix, to a copy of the common ones. As the
// result is a set, order and repeats do not matter: two declared names that are not common give 6
// + 2 = 8 entries.
std::set<std::string> CommonAnd(std::initializer_list<const char*> declared) {
  std::set<std::string> all = kCommon;
  for (const char* name : declared) all.insert(kErrors + name);
  return all;
}

// One row of the table: how to build a client and what the built client must report. wireNames and
// identifierNames run in parallel, so entry i of both describes the same operation.
struct ConstructionCase {
  std::string name;
  // Returns the base type, so that factories of different client classes fit in one table.
  std::function<std::unique_ptr<GeneratedClient>(const ConnectorPtr&)> make;
  std::string interfaceName;
  std::vector<std::string> wireNames;
  std::vector<std::string> identifierNames;
  std::set<std::string> errorBindings;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConstructionCase. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const ConstructionCase& c, std::ostream* os) { *os << c.name; }

// Adapts a factory that returns a client by value to one that returns a pointer to the base. C is
// deduced from the function pointer, so the table only names the factory, and the client must be
// movable or copyable to reach the heap.
template <class C>
std::function<std::unique_ptr<GeneratedClient>(const ConnectorPtr&)> Make(C (*factory)(ConnectorPtr)) {
  return [factory](const ConnectorPtr& c) { return std::make_unique<C>(factory(c)); };
}

// Builds one row for each client. A new operation needs its name in both name lists at the same
// position, and a newly declared error needs an entry in CommonAnd, otherwise the exact
// comparisons in the test fail.
std::vector<ConstructionCase> Cases() {
  const std::vector<std::string> networkWire = {"attach_vif",
                                                "create_public_ip",
                                                "delete_public_ip",
                                                "delete_vif_by_id",
                                                "get_dx_bgp_info",
                                                "get_linked_vpc",
                                                "get_mgmt_vm_info",
                                                "get_public_ip",
                                                "get_realized_state_status",
                                                "get_sddc_user_config",
                                                "list_accounts",
                                                "list_advertised_routes",
                                                "list_connected_services",
                                                "list_learned_routes",
                                                "list_linked_vpcs",
                                                "list_mgmt_vms",
                                                "list_public_ips",
                                                "list_vifs",
                                                "update_connected_service",
                                                "update_dx_bgp_info"};
  // Must keep the order of networkWire, since the test pairs the two by index: attach_vif at index
  // 0 belongs to attachVif.
  const std::vector<std::string> networkIds = {"attachVif",
                                               "createPublicIp",
                                               "deletePublicIp",
                                               "deleteVifById",
                                               "getDxBgpInfo",
                                               "getLinkedVpc",
                                               "getMgmtVmInfo",
                                               "getPublicIp",
                                               "getRealizedStateStatus",
                                               "getSddcUserConfig",
                                               "listAccounts",
                                               "listAdvertisedRoutes",
                                               "listConnectedServices",
                                               "listLearnedRoutes",
                                               "listLinkedVpcs",
                                               "listMgmtVms",
                                               "listPublicIps",
                                               "listVifs",
                                               "updateConnectedService",
                                               "updateDxBgpInfo"};
  // The first string of each row becomes part of a test name, so it must be unique and hold only
  // letters, digits and underscores. For most clients the wire name and the identifier are equal,
  // so the same list appears twice.
  return {
      {"Orgs",
       Make(&NewDefaultOrgsClient),
       "com.zandor.qel.orgs",
       {"get", "list"},
       {"get", "list"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found"})},
      {"Sddcs",
       Make(&orgs::NewDefaultSddcsClient),
       "com.zandor.qel.orgs.sddcs",
       {"create", "delete", "get", "list", "patch"},
       {"create", "delete", "get", "list", "patch"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found", "invalid_request"})},
      {"Tasks",
       Make(&orgs::NewDefaultTasksClient),
       "com.zandor.qel.orgs.tasks",
       {"get", "list", "update"},
       {"get", "list", "update"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found", "invalid_request"})},
      {"Hyxs",
       Make(&orgs::sddcs::NewDefaultHyxsClient),
       "com.zandor.qel.orgs.sddcs.hyxs",
       {"create"},
       {"create"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found", "invalid_request"})},
      {"CompatibleSubnets",
       Make(&orgs::account_link::NewDefaultCompatibleSubnetsClient),
       "com.zandor.qel.orgs.account_link.compatible_subnets",
       {"get", "post"},
       {"get", "post"},
       CommonAnd({"unauthenticated", "unauthorized"})},
      {"ConnectedAccounts",
       Make(&orgs::account_link::NewDefaultConnectedAccountsClient),
       "com.zandor.qel.orgs.account_link.connected_accounts",
       {"delete", "get"},
       {"delete", "get"},
       CommonAnd({"unauthenticated", "unauthorized", "invalid_request"})},
      {"SiteRecovery",
       Make(&draas::NewDefaultSiteRecoveryClient),
       "com.zandor.qel.draas.site_recovery",
       {"delete", "get", "post"},
       {"delete", "get", "post"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found", "invalid_request"})},
      {"SiteRecoveryWabeNodes",
       Make(&draas::NewDefaultSiteRecoveryWabeNodesClient),
       "com.zandor.qel.draas.site_recovery_wabe_nodes",
       {"delete", "post"},
       {"delete", "post"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found", "invalid_request"})},
      {"DisasterRecoveryTask",
       Make(&draas::NewDefaultTaskClient),
       "com.zandor.qel.draas.task",
       {"get"},
       {"get"},
       CommonAnd({"unauthenticated", "unauthorized", "not_found"})},
      {"GrixQelAwsIntegration", Make(&grixt_qel_aws_integration::api::NewDefaultGrixQelAwsIntegrationClient),
       "com.zandor.api.grix_qel_aws_integration", networkWire, networkIds,
       CommonAnd({"invalid_request", "unauthorized", "not_found"})},
  };
}

class ClientConstruction : public ::testing::TestWithParam<ConstructionCase> {};

TEST_P(ClientConstruction, BuildsIdentifiersDefinitionsAndErrorBindings) {
  const ConstructionCase& c = GetParam();
  auto connector = std::make_shared<testing::FakeConnector>();
  std::unique_ptr<GeneratedClient> made = c.make(connector);

  EXPECT_EQ(made->InterfaceName(), c.interfaceName);
  EXPECT_EQ(made->InterfaceIdentifier().Name(), c.interfaceName);
  EXPECT_EQ(made->InterfaceDefinition().Identifier().Name(), c.interfaceName);
  // Compares the shared pointers, so the client must hold the very connector it was given.
  EXPECT_EQ(made->Connector(), connector);

  std::vector<std::string> ids;
  for (const auto& id : made->MethodIdentifiers()) {
    EXPECT_EQ(id.InterfaceName(), c.interfaceName);
    ids.push_back(id.Name());
  }
  // A vector comparison, so the order of the identifiers counts as well as their names.
  EXPECT_EQ(ids, c.identifierNames);
  ASSERT_EQ(made->InterfaceDefinition().MethodIdentifiers().size(), ids.size());

  // Equal sizes, together with finding each expected name below, prove that the map holds these
  // names and no others. The assertion stops the test early if an operation is missing or extra.
  ASSERT_EQ(made->MethodNameToDefMap().size(), c.wireNames.size());
  for (std::size_t i = 0; i < c.wireNames.size(); ++i) {
    auto entry = made->MethodNameToDefMap().find(c.wireNames[i]);
    ASSERT_NE(entry, made->MethodNameToDefMap().end()) << c.wireNames[i];
    // An entry can exist without a definition, as it does for a client built without a connector,
    // so finding the key is not enough.
    ASSERT_TRUE(entry->second.has_value()) << c.wireNames[i] << " has no definition";
    // The map is keyed by wire name, but the definition inside carries the client's own
    // identifier: the entry for get_public_ip must say getPublicIp.
    EXPECT_EQ(entry->second->Identifier().Name(), c.identifierNames[i]);
    ASSERT_NE(entry->second->InputDefinition(), nullptr);
    ASSERT_NE(entry->second->OutputDefinition(), nullptr);
  }

  // The keys are gathered into a set so that the map's order plays no part. The final comparison
  // then catches both missing and surplus bindings.
  std::set<std::string> bindings;
  for (const auto& [identifier, type] : made->ErrorBindingMap()) {
    EXPECT_NE(type, nullptr) << identifier;
    bindings.insert(identifier);
  }
  EXPECT_EQ(bindings, c.errorBindings);
}

// The lambda names each instance after its case, so a failure shows Orgs or Sddcs at the end of
// the test name and not a bare index.
INSTANTIATE_TEST_SUITE_P(Clients, ClientConstruction, ::testing::ValuesIn(Cases()),
                         [](const auto& instance) { return instance.param.name; });

TEST(MethodDefinitions, NameTheDeclaredErrorsInOrder) {
  auto client = orgs::NewDefaultSddcsClient(std::make_shared<testing::FakeConnector>());
  // at() throws if the operation is missing, which fails the test here rather than at a later
  // access.
  const auto& remove = client.MethodNameToDefMap().at("delete");
  ASSERT_TRUE(remove.has_value());
  std::vector<std::string> names;
  for (const auto& error : remove->ErrorDefinitions()) names.push_back(error->Name());
  // This is the order of the operation's own declaration, so a vector is compared and not a set.
  // The six common errors are absent: they belong to the client's binding map and not to a
  // method's definition.
  EXPECT_EQ(names, (std::vector<std::string>{kErrors + "unauthenticated", kErrors + "invalid_request",
                                             kErrors + "unauthorized", kErrors + "not_found"}));
  EXPECT_EQ(remove->Identifier().FullyQualifiedName(), "com.zandor.qel.orgs.sddcs.delete");
}

// The clients of one description share its definitions, built once even
// when the first clients are built at the same time on several threads.
TEST(SharedDefinitions, ClientsBuiltConcurrentlyShareOneSetOfDefinitions) {
  const client::Interface description = orgs::SddcsInterface();  // a copy: nothing built on it yet
  auto connector = std::make_shared<testing::FakeConnector>();
  constexpr int kThreads = 8;
  // Each thread writes only to its own element, and both vectors have their full size before the
  // threads start, so no lock is needed.
  std::vector<const void*> seen(kThreads);
  std::vector<std::size_t> defined(kThreads);
  {
    // std::jthread joins when it is destroyed, so the end of this block waits for all the threads.
    // The results may be read only after that.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // i is captured by value because the loop changes it while threads are running. The rest is
      // captured by reference and outlives the threads.
      threads.emplace_back([&, i] {
        GeneratedClient made(description, connector);
        // Only the address is kept, to be compared after this client is gone; it is never
        // dereferenced.
        seen[i] = &made.MethodNameToDefMap();
        // Each true has_value() adds 1, so the sum equals the number of operations only if this
        // thread saw every definition complete.
        for (const auto& [name, definition] : made.MethodNameToDefMap()) defined[i] += definition.has_value();
      });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    // The same address on every thread means that one map was built and shared, not eight equal
    // ones.
    EXPECT_EQ(seen[i], seen[0]) << "thread " << i;
    EXPECT_EQ(defined[i], description.operations.size()) << "thread " << i;
  }
  // The clients built on the threads no longer exist here, so the definitions must belong to the
  // description and not to the client that happened to build them.
  GeneratedClient later(description, connector);
  EXPECT_EQ(&later.MethodNameToDefMap(), seen[0]);
  // The temporary client lives until the end of the full expression, long enough for the two
  // addresses to be compared.
  EXPECT_EQ(&later.ErrorBindingMap(), &GeneratedClient(description, connector).ErrorBindingMap());
}

TEST(SharedDefinitions, AClientWithoutConnectorKeepsNoneFromLaterClients) {
  // A new copy makes the client without a connector the first one built on this description. On
  // the original, definitions from an earlier test could hide the effect.
  const client::Interface description = orgs::SddcsInterface();
  GeneratedClient unconnected(description, nullptr);
  // Without a connector the names are all still listed, but each entry is empty.
  ASSERT_EQ(unconnected.MethodNameToDefMap().size(), description.operations.size());
  for (const auto& [name, definition] : unconnected.MethodNameToDefMap()) EXPECT_FALSE(definition) << name;

  // Uses the same description object, so this would fail if the empty entries above had been
  // stored as the shared definitions.
  GeneratedClient connected(description, std::make_shared<testing::FakeConnector>());
  for (const auto& [name, definition] : connected.MethodNameToDefMap()) EXPECT_TRUE(definition) << name;
}

TEST(SharedDefinitions, ACopiedDescriptionBuildsItsOwn) {
  auto connector = std::make_shared<testing::FakeConnector>();
  // Built first and on the original description, so its definitions already exist when the copy
  // below is taken.
  const GeneratedClient original(orgs::SddcsInterface(), connector);
  client::Interface trimmed = orgs::SddcsInterface();
  // Keeps only the first operation. If the copy had taken over the definitions already built, the
  // client would still report the full set and not 1.
  trimmed.operations.resize(1);
  const GeneratedClient copied(trimmed, connector);
  EXPECT_EQ(copied.MethodNameToDefMap().size(), 1u);
  EXPECT_EQ(copied.MethodIdentifiers().size(), 1u);
  // The original still has all its operations, so trimming the copy has not reached back into the
  // shared definitions.
  EXPECT_EQ(original.MethodNameToDefMap().size(), orgs::SddcsInterface().operations.size());
}

}  // namespace
}  // namespace qel::services
