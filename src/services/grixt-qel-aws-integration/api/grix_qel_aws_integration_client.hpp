/*
 * Offers the operations at two levels. A client object, built from a connector, performs them; the
 * free functions return what the static description says about them and work without a client.
 * Methods report failure through std::expected, so a caller must check for a CallError before
 * using the value. The methods and both groups of free functions follow the same alphabetical
 * order by operation name, with one entry per operation in each.
 */
#pragma once

// Client of the network integration interface
// "com.zandor.api.grix_qel_aws_integration", reached through an SDDC's
// network manager reverse-proxy URL: public IP addresses, Direct Connect
// virtual interfaces and BGP, the linked VPC and its services, management
// appliances and realized state.

#include <expected>
#include <optional>
#include <string>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/grixt-qel-aws-integration/model/model.hpp"

namespace qel::services::grixt_qel_aws_integration::api {

// Has no data members of its own: the description and the connector go to GeneratedClient. The
// methods are not const, so they cannot be called on a const client.
class DefaultGrixQelAwsIntegrationClient : public client::GeneratedClient {
 public:
  // Explicit, so a ConnectorPtr does not turn into a client unnoticed. The pointer is taken by
  // value and moved on, so a caller that moves its own in avoids a copy.
  explicit DefaultGrixQelAwsIntegrationClient(client::ConnectorPtr connector);
  // The void value type means that success carries no data; only the error side has something to
  // read.
  std::expected<void, client::CallError> AttachVif(const std::string& vifId, const std::string& action);
  std::expected<model::PublicIp, client::CallError> CreatePublicIp(const std::string& publicIpId,
                                                                   const model::PublicIp& publicIp);
  // std::nullopt leaves force unset, which is not the same as passing false.
  std::expected<void, client::CallError> DeletePublicIp(const std::string& publicIpId, std::optional<bool> force);
  std::expected<void, client::CallError> DeleteVifById(const std::string& vifId);
  std::expected<model::DirectConnectBgpInfo, client::CallError> GetDxBgpInfo();
  std::expected<model::LinkedVpcInfo, client::CallError> GetLinkedVpc(const std::string& linkedVpcId);
  std::expected<model::MgmtVmInfo, client::CallError> GetMgmtVmInfo(const std::string& vmId);
  std::expected<model::PublicIp, client::CallError> GetPublicIp(const std::string& publicIpId);
  std::expected<model::QelConsolidatedRealizedStatus, client::CallError> GetRealizedStateStatus(
      const std::string& intentPath);
  std::expected<model::SddcUserConfiguration, client::CallError> GetSddcUserConfig();
  std::expected<model::QELAccounts, client::CallError> ListAccounts();
  std::expected<model::BGPAdvertisedRoutes, client::CallError> ListAdvertisedRoutes();
  // linkedVpcId selects the VPC whose services are listed; ListLinkedVpcs, in contrast, needs no
  // id.
  std::expected<model::ConnectedServiceListResult, client::CallError> ListConnectedServices(
      const std::string& linkedVpcId);
  std::expected<model::BGPLearnedRoutes, client::CallError> ListLearnedRoutes();
  std::expected<model::LinkedVpcsListResult, client::CallError> ListLinkedVpcs();
  std::expected<model::MgmtVmsListResult, client::CallError> ListMgmtVms();
  std::expected<model::PublicIpsListResult, client::CallError> ListPublicIps();
  std::expected<model::VifsListResult, client::CallError> ListVifs();
  // The returned status is a separate object from the one passed in, which is not modified.
  std::expected<model::ConnectedServiceStatus, client::CallError> UpdateConnectedService(
      const std::string& linkedVpcId, const std::string& serviceName,
      const model::ConnectedServiceStatus& connectedServiceStatus);
  // Takes a whole DirectConnectBgpInfo; there is no parameter for naming single fields to change.
  std::expected<model::DirectConnectBgpInfo, client::CallError> UpdateDxBgpInfo(
      const model::DirectConnectBgpInfo& directConnectBgpInfo);
};

// Does the same as calling the constructor, and likewise takes over the pointer passed in.
DefaultGrixQelAwsIntegrationClient NewDefaultGrixQelAwsIntegrationClient(client::ConnectorPtr connector);

// Refers to one static object that the clients and the functions below share, so the reference can
// be kept and repeated calls cost no rebuilding.
const client::Interface& GrixQelAwsIntegrationInterface();

// This and the other InputType functions look their operation up by wire name on each call. The
// fields are keyed by canonical names such as vif_id, not by URL placeholders such as vifId.
plix::bindings::StructTypePtr grixQelAwsIntegrationAttachVifInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationCreatePublicIpInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationDeletePublicIpInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationDeleteVifByIdInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationGetDxBgpInfoInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationGetLinkedVpcInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationGetMgmtVmInfoInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationGetPublicIpInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationGetRealizedStateStatusInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationGetSddcUserConfigInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListAccountsInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListAdvertisedRoutesInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListConnectedServicesInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListLearnedRoutesInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListLinkedVpcsInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListMgmtVmsInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListPublicIpsInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationListVifsInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationUpdateConnectedServiceInputType();
plix::bindings::StructTypePtr grixQelAwsIntegrationUpdateDxBgpInfoInputType();
// The RestMetadata functions return by value and build the metadata anew from the description on
// each call; a caller that needs it often can keep the result.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationAttachVifRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationCreatePublicIpRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationDeletePublicIpRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationDeleteVifByIdRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetDxBgpInfoRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetLinkedVpcRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetMgmtVmInfoRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetPublicIpRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetRealizedStateStatusRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetSddcUserConfigRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListAccountsRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListAdvertisedRoutesRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListConnectedServicesRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListLearnedRoutesRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListLinkedVpcsRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListMgmtVmsRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListPublicIpsRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListVifsRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationUpdateConnectedServiceRestMetadata();
plix::protocol::OperationRestMetadata grixQelAwsIntegrationUpdateDxBgpInfoRestMetadata();

}  // namespace qel::services::grixt_qel_aws_integration::api
