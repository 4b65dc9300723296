#include "qel/data_source_qel_customer_subnets.hpp"

#include "qel/not_available.hpp"

namespace qel {
namespace {

using tfplugin::Schema;
namespace v = tfplugin::validation;

tfplugin::SchemaMap customerSubnetsSchema() {
  return {
      {"connected_account_id",
       tfplugin::String().Optional().Description("The linked connected account identifier.")},
      {"region", tfplugin::String().Required().Validate(v::StringIsNotEmpty()).Description(
                     "The QEL region of the cloud resources to work in. (e.g. US_WEST_2)")},
      {"num_hosts", tfplugin::Int().Optional().Description("The number of hosts .")},
      {"sddc_id", tfplugin::String().Optional().Description("Sddc ID.")},
      {"sddc_type", tfplugin::String().Optional().Description("Sddc Type.")},
      {"force_refresh",
       tfplugin::Bool().Optional().Description(
           "When true, forces the mappings for datacenters to be refreshed for the connected account.")},
      {"instance_type", tfplugin::String().Optional().Description("The server instance type to be used.")},
      {"customer_available_zones",
       tfplugin::ListOf(Schema::Type::String).Computed().Description("A list of AWS availability zones.")},
      // Declared for configurations that refer to it; the read never fills it.
      {"vpc_map", tfplugin::MapOf(Schema::Type::String).Computed()},
      {"ids", tfplugin::ListOf(Schema::Type::String).Computed().Description(
                  "A list of AWS subnet IDs to create links to in the customer's account.")},
  };
}

}  // namespace

tfplugin::Resource dataSourceQelCustomerSubnets() {
  tfplugin::Resource r;
  r.schema = customerSubnetsSchema();
  r.read = dataSourceQelCustomerSubnetsRead;
  return r;
}

tfplugin::Status dataSourceQelCustomerSubnetsRead(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kCustomerSubnetsDataSourceName, "read");
}

}  // namespace qel
