/*
 * Looks up one connected account by its account number and makes that account's id the id of the
 * data source. The schema function binds the read through withConnectorWrapper, which hands it the
 * configured wrapper. The read lists the organisation's accounts of one provider type and then
 * picks the match here, because the account number is not part of the request.
 */
#include "qel/data_source_qel_connected_accounts.hpp"

#include <string>

#include "qel/handler.hpp"
#include "qel/quote.hpp"
#include "qel/service_error_text.hpp"
#include "services/qel/orgs/account_link/connected_accounts_client.hpp"

namespace qel {

namespace {

constexpr const char* kProviderTypeKey = "provider_type";
constexpr const char* kAccountNumberKey = "account_number";

}  // namespace

tfplugin::Resource dataSourceQelConnectedAccounts() {
  tfplugin::Resource r;
  r.schema = {
      {kProviderTypeKey,
       tfplugin::String().Optional().Default("AWS").Description("The cloud provider of the SDDC (AWS or NullSky).")},
      {kAccountNumberKey, tfplugin::String().Required().Description("AWS account number.")},
      {"id", tfplugin::String().Computed().Description(
                 "The corresponding connected (customer) account UUID this connection is attached to.")},
  };
  r.read = withConnectorWrapper(dataSourceQelConnectedAccountsRead);
  return r;
}

tfplugin::Result dataSourceQelConnectedAccountsRead(tfplugin::Context&, tfplugin::ResourceData& d,
                                                    ConnectorWrapper& wrapper) {
  const std::string& orgId = wrapper.OrgID();
  const std::string providerType = d.GetString(kProviderTypeKey);
  const std::string accountNumber = d.GetString(kAccountNumberKey);

  // The provider filter always goes out; the list is asked for before the
  // account number is checked.
  auto client = services::orgs::account_link::NewDefaultConnectedAccountsClient(wrapper.Connector());
  auto accounts = client.Get(orgId, providerType);

  // Tested ahead of the call's outcome, so an empty number is reported as such even when the
  // listing failed as well.
  if (accountNumber.empty()) {
    return tfplugin::Fail("account number is a required parameter and cannot be empty");
  }
  // Has to stay above the loop, which dereferences the list.
  if (!accounts) {
    return tfplugin::Fail("error while reading accounts from org " + quoteValue(orgId) + ": " +
                          serviceErrorText(accounts.error()));
  }

  // Several accounts may carry the number: the last one in the service's
  // order wins. An account without a number never matches.
  std::string candidate;
  // With accounts 111 -> a, 222 -> b and 111 -> c, looking for 111 sets candidate to a and then to
  // c, so c becomes the id.
  for (const auto& account : *accounts) {
    if (account.AccountNumber == accountNumber) candidate = account.Id;
  }
  // Also true when the last match carries an empty id; in both cases the read fails without
  // setting an id.
  if (candidate.empty()) {
    return tfplugin::Fail("no connected account found with the account number : " + quoteValue(accountNumber) + " ");
  }
  d.SetId(candidate);
  return tfplugin::Ok();
}

}  // namespace qel
