#include "qel/unanswered_call.hpp"
#include "qel/resource_qel_public_ip.hpp"

#include <algorithm>
#include <expected>
#include <optional>
#include <regex>
#include <utility>
#include <string>

#include "qel/created_object_read.hpp"
#include "qel/provider_log.hpp"
#include "qel/sddc_find.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"
#include "runtime/common/operation_id.hpp"
#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"

namespace qel {
namespace {

namespace api = services::grixt_qel_aws_integration::api;
namespace model = services::grixt_qel_aws_integration::model;

using NetworkClient = api::DefaultGrixQelAwsIntegrationClient;

constexpr const char* kReverseProxyUrlKey = "grixt_reverse_proxy_url";
constexpr const char* kIpKey = "ip";
constexpr const char* kDisplayNameKey = "display_name";

// The first step of every handler: a network client on a connector of the
// handler's own, made for `reverseProxyUrl` with a token exchange at the
// provider's configured console. Nothing is shared with other handlers.
std::expected<NetworkClient, tfplugin::Result> networkClient(const std::string& reverseProxyUrl,
                                                             const ConnectorWrapper& wrapper) {
  auto connector = getGrixtReverseProxyUrlConnector(reverseProxyUrl, wrapper.DaloURL(), wrapper.HttpSettings());
  if (!connector) {
    return std::unexpected(tfplugin::Fail("Error getting connector for reverse proxy url : " + connector.error()));
  }
  return api::NewDefaultGrixQelAwsIntegrationClient(*std::move(connector));
}

tfplugin::Value optionalText(const std::optional<std::string>& text) {
  return text ? tfplugin::Value(*text) : tfplugin::Value::Null();
}

tfplugin::Result writeAddress(tfplugin::ResourceData& d, const model::PublicIp& address) {
  return d.SetAll({{kIpKey, optionalText(address.Ip)}, {kDisplayNameKey, optionalText(address.DisplayName)}});
}

// An import that names the address together with its proxy,
// "<grixt_reverse_proxy_url>,<id>", split into the two: an import knows
// nothing but the id, and the address cannot be read without its proxy.
// Only a state without a proxy URL (one just imported) is looked at.
tfplugin::Result takeProxyUrlFromImportedId(tfplugin::ResourceData& d) {
  if (!d.GetString(kReverseProxyUrlKey).empty()) return tfplugin::Ok();
  const std::string id = d.Id();
  const auto separator = id.rfind(kPublicIpImportIdSeparator);
  if (separator == std::string::npos || separator == 0 || separator + 1 == id.size()) return tfplugin::Ok();
  if (auto r = d.Set(kReverseProxyUrlKey, id.substr(0, separator)); !r) return r;
  d.SetId(id.substr(separator + 1));
  return tfplugin::Ok();
}

// The organisation and SDDC whose network manager `reverseProxyUrl` leads
// to, from its path ".../orgs/{org}/sddcs/{sddc}/...", when it has one.
std::optional<std::pair<std::string, std::string>> proxiedSddc(const std::string& reverseProxyUrl) {
  static const std::regex kOrgAndSddc("/orgs/([^/?#]+)/sddcs/([^/?#]+)");
  std::smatch match;
  if (!std::regex_search(reverseProxyUrl, match, kOrgAndSddc)) return std::nullopt;
  return std::pair{match[1].str(), match[2].str()};
}

// Whether the SDDC behind the address's proxy is gone for certain, asked of
// the service's own API (not of the network manager that went with it).
// An SDDC of another organisation than the provider's cannot be asked.
bool proxiedSddcGone(const tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const auto sddc = proxiedSddc(d.GetString(kReverseProxyUrlKey));
  if (!sddc || sddc->first != wrapper.OrgID()) return false;
  auto gone = sddcConfirmedGone(wrapper.Connector(), sddc->first, sddc->second);
  return gone && *gone;
}

// After a read by id answered "not found" (`notFound`, its text): the
// address is forgotten only when the list of addresses does not hold it
// either. Forgetting one that exists would make the next apply allocate a
// second address while the first stays allocated, unmanaged. When the list
// fails the read fails too: a refresh can be run again. Once the SDDC
// behind the proxy is gone its network manager answers "not found" to the
// list as well, for good: then, and only when the service confirms the SDDC
// gone, the address (which went with it) is forgotten instead of failing
// every later refresh.
tfplugin::Result confirmAddressGone(NetworkClient& client, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const std::string& notFound) {
  const std::string id = d.Id();
  auto list = client.ListPublicIps();
  if (!list && isNotFound(list.error()) && proxiedSddcGone(d, wrapper)) {
    providerLog().Infof("Public IP with ID %s not found: the SDDC behind its proxy is gone, and the address with it",
                        id);
    d.SetId("");
    return tfplugin::Ok();
  }
  if (!list) {
    return tfplugin::Fail("Error getting public IP with ID " + id + " : " + notFound,
                          "The network manager's read says the address is gone, and its list of addresses, asked "
                          "to confirm that, failed (" +
                              serviceErrorText(list.error()) +
                              "). The address stays in the state as it was; refresh again once the network manager "
                              "answers.");
  }
  const auto listed =
      std::ranges::find_if(list->Results, [&](const model::PublicIp& address) { return address.Id == id; });
  if (listed == list->Results.end()) {
    d.SetId("");
    return tfplugin::Ok();
  }
  providerLog().Infof(
      "Public IP with ID %s is in the network manager's list of addresses although its read "
      "answered not found: the listed record is read instead",
      id);
  return writeAddress(d, *listed);
}

tfplugin::Result readById(NetworkClient& client, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  auto address = client.GetPublicIp(id);
  if (!address) {
    if (isNotFound(address.error())) {
      providerLog().Infof("Public IP with ID %s not found", id);
      return confirmAddressGone(client, d, wrapper, serviceErrorText(address.error()));
    }
    return tfplugin::Fail("Error getting public IP with ID " + id + " : " + serviceErrorText(address.error()));
  }
  return writeAddress(d, *address);
}

// Without an id the address is looked up by its display name. A listed
// record without a display name has no name to match, so it never matches.
tfplugin::Result readByDisplayName(NetworkClient& client, tfplugin::ResourceData& d) {
  const std::string displayName = d.GetString(kDisplayNameKey);
  if (displayName.empty()) return tfplugin::Ok();
  auto list = client.ListPublicIps();
  if (!list) return tfplugin::Fail("Error getting list of public IPs : " + serviceErrorText(list.error()));
  for (const auto& address : list->Results) {
    if (address.DisplayName == displayName) return writeAddress(d, address);
  }
  return tfplugin::Ok();
}

}  // namespace

tfplugin::Result resourcePublicIpCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  auto client = networkClient(d.GetString(kReverseProxyUrlKey), wrapper);
  if (!client) return std::move(client.error());

  const std::string id = plix::common::NewOpId();
  model::PublicIp request;
  request.DisplayName = d.GetString(kDisplayNameKey);  // present, also when empty
  request.Id = id;
  const UnansweredCallWatch watch;
  auto created = client->CreatePublicIp(id, request);
  if (!created) {
    // The id is this call's own, so a PUT that failed or got no answer may
    // still have allocated the address under it. Recording the id makes
    // the host keep the object (tainted): the next refresh keeps it if the
    // address exists and forgets it if not, and nothing is left unmanaged.
    d.SetId(id);
    const std::string cause =
        watch.SentWithoutReply() ? mayHaveCreated("public IP " + id) : serviceErrorText(created.error());
    return tfplugin::Fail("Error creating public IP : " + cause,
                          "The address may have been allocated with ID " + id +
                              ": it is kept in the state, marked tainted, and the next refresh forgets it if "
                              "it does not exist.");
  }

  // A reply without an id still answers for the address at the id this
  // call chose (the PUT went to its URL); keeping that id lets the host
  // manage and release the address instead of losing track of it.
  d.SetId(created->Id && !created->Id->empty() ? *created->Id : id);
  return readCreatedObject(
      d, [&] { return resourcePublicIpRead(ctx, d, wrapper); }, "Public IP with ID " + d.Id() + " not found");
}

tfplugin::Result resourcePublicIpRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  if (auto r = takeProxyUrlFromImportedId(d); !r) return r;
  auto client = networkClient(d.GetString(kReverseProxyUrlKey), wrapper);
  if (!client) return std::move(client.error());
  return d.Id().empty() ? readByDisplayName(*client, d) : readById(*client, d, wrapper);
}

tfplugin::Result resourcePublicIpUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  // Only the proxy URL changes in place; the new one must give a connector
  // before the address is read through it.
  if (auto client = networkClient(d.GetString(kReverseProxyUrlKey), wrapper); !client) {
    return std::move(client.error());
  }
  return resourcePublicIpRead(ctx, d, wrapper);
}

tfplugin::Result resourcePublicIpDelete(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  auto client = networkClient(d.GetString(kReverseProxyUrlKey), wrapper);
  if (!client) return std::move(client.error());
  const std::string id = d.Id();
  const UnansweredCallWatch watch;
  if (auto released = client->DeletePublicIp(id, true); !released) {
    if (watch.SentWithoutReply()) {
      return tfplugin::Fail("Error deleting public IP with ID " + id + " : " +
                            mayHaveCarriedOut("the release", "refresh to see whether the address is gone"));
    }
    return tfplugin::Fail("Error deleting public IP with ID " + id + " : " + serviceErrorText(released.error()));
  }
  d.SetId("");
  return tfplugin::Ok();
}

}  // namespace qel
