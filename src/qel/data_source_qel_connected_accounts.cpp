#include "qel/data_source_qel_connected_accounts.hpp"

#include "qel/not_available.hpp"

namespace qel {

tfplugin::Resource dataSourceQelConnectedAccounts() {
  tfplugin::Resource r;
  r.schema = {
      {"provider_type",
       tfplugin::String().Optional().Default("AWS").Description("The cloud provider of the SDDC (AWS or NullSky).")},
      {"account_number", tfplugin::String().Required().Description("AWS account number.")},
      {"id", tfplugin::String().Computed().Description(
                 "The corresponding connected (customer) account UUID this connection is attached to.")},
  };
  r.read = dataSourceQelConnectedAccountsRead;
  return r;
}

tfplugin::Status dataSourceQelConnectedAccountsRead(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kConnectedAccountsDataSourceName, "read");
}

}  // namespace qel
