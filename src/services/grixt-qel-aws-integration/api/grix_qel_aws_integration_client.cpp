/*
 * Describes twenty REST operations in one static table, from which the rest of the code works. A
 * client method passes its operation's wire name and its arguments to Call or CallWithoutOutput of
 * GeneratedClient, which received the table in the constructor. The free InputType and
 * RestMetadata functions look up the same wire name in the same table and need no client or
 * connector. The wire name string is the only link between the table and its users, so renaming an
 * entry means changing its method and both of its functions too.
 */
#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::grixt_qel_aws_integration::api {

using namespace client;  // NOLINT: the description reads as a table

namespace {

// Every operation of this interface declares the same five errors.
std::vector<DeclaredError> Errors() {
  // The statuses end up in errorCodeMap keyed by error type name, such as "NotFound" to 404.
  // ServiceUnavailable and InternalServerError are also in CommonErrors, but there with status 0.
  // A new vector is built on each call, so each table entry gets its own list.
  return {errors::InvalidRequest(400), errors::Unauthorized(403), errors::ServiceUnavailable(503),
          errors::InternalServerError(500), errors::NotFound(404)};
}

}  // namespace

// The table is a function-local static: it is built once, on the first call, and that
// initialization is thread-safe. Clients and lookup functions then share the one const object by
// reference.
const Interface& GrixQelAwsIntegrationInterface() {
  // Designated initializers must follow the order in which the struct declares its members, and a
  // member left out takes its default; entries without .successCode rely on that, while the three
  // with a Void output state 204. The last argument of PathParam must match a placeholder in
  // .urlTemplate, as "vifId" does with {vifId}. The order of .params matters too, because the
  // client methods pass their values without names.
  static const Interface kInterface{
      .className = "DefaultGrixQelAwsIntegrationClient",
      .name = "com.zandor.api.grix_qel_aws_integration",
      .generation = Generation::NetworkIntegration,
      .operations = {
          {.wireName = "attach_vif",
           .httpMethod = "POST",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/vifs/{vifId}",
           .successCode = 204,
           .params = {PathParam("vif_id", type::String, "vifId"), QueryParam("action", "action", type::String)},
           .output = type::Void.Build(),
           .errors = Errors()},
          {.wireName = "create_public_ip",
           .httpMethod = "PUT",
           .urlTemplate = "/cloud-service/api/v1/infra/public-ips/{publicIpId}",
           .params = {PathParam("public_ip_id", type::String, "publicIpId"),
                      BodyParam("public_ip", type::Ref<model::PublicIp>)},
           .output = type::Ref<model::PublicIp>.Build(),
           .errors = Errors()},
          {.wireName = "delete_public_ip",
           .httpMethod = "DELETE",
           .urlTemplate = "/cloud-service/api/v1/infra/public-ips/{publicIpId}",
           .successCode = 204,
           .params = {PathParam("public_ip_id", type::String, "publicIpId"),
                      QueryParam("force", "force", type::Opt(type::Boolean))},
           .output = type::Void.Build(),
           .errors = Errors()},
          {.wireName = "delete_vif_by_id",
           .httpMethod = "DELETE",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/vifs/{vifId}",
           .successCode = 204,
           .params = {PathParam("vif_id", type::String, "vifId")},
           .output = type::Void.Build(),
           .errors = Errors()},
          {.wireName = "get_dx_bgp_info",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/bgp",
           .params = {},
           .output = type::Ref<model::DirectConnectBgpInfo>.Build(),
           .errors = Errors()},
          {.wireName = "get_linked_vpc",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/linked-vpcs/{linkedVpcId}",
           .params = {PathParam("linked_vpc_id", type::String, "linkedVpcId")},
           .output = type::Ref<model::LinkedVpcInfo>.Build(),
           .errors = Errors()},
          {.wireName = "get_mgmt_vm_info",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/mgmt-vms/{vmId}",
           .params = {PathParam("vm_id", type::String, "vmId")},
           .output = type::Ref<model::MgmtVmInfo>.Build(),
           .errors = Errors()},
          {.wireName = "get_public_ip",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/public-ips/{publicIpId}",
           .params = {PathParam("public_ip_id", type::String, "publicIpId")},
           .output = type::Ref<model::PublicIp>.Build(),
           .errors = Errors()},
          {.wireName = "get_realized_state_status",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/realized-state/status",
           .params = {QueryParam("intent_path", "intent_path", type::String)},
           .output = type::Ref<model::QelConsolidatedRealizedStatus>.Build(),
           .errors = Errors()},
          {.wireName = "get_sddc_user_config",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/sddc-user-config",
           .params = {},
           .output = type::Ref<model::SddcUserConfiguration>.Build(),
           .errors = Errors()},
          {.wireName = "list_accounts",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/accounts",
           .params = {},
           .output = type::Ref<model::QELAccounts>.Build(),
           .errors = Errors()},
          {.wireName = "list_advertised_routes",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/routes/advertised",
           .params = {},
           .output = type::Ref<model::BGPAdvertisedRoutes>.Build(),
           .errors = Errors()},
          {.wireName = "list_connected_services",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/linked-vpcs/{linkedVpcId}/connected-services",
           .params = {PathParam("linked_vpc_id", type::String, "linkedVpcId")},
           .output = type::Ref<model::ConnectedServiceListResult>.Build(),
           .errors = Errors()},
          {.wireName = "list_learned_routes",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/routes/learned",
           .params = {},
           .output = type::Ref<model::BGPLearnedRoutes>.Build(),
           .errors = Errors()},
          {.wireName = "list_linked_vpcs",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/linked-vpcs",
           .params = {},
           .output = type::Ref<model::LinkedVpcsListResult>.Build(),
           .errors = Errors()},
          {.wireName = "list_mgmt_vms",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/mgmt-vms",
           .params = {},
           .output = type::Ref<model::MgmtVmsListResult>.Build(),
           .errors = Errors()},
          {.wireName = "list_public_ips",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/public-ips",
           .params = {},
           .output = type::Ref<model::PublicIpsListResult>.Build(),
           .errors = Errors()},
          {.wireName = "list_vifs",
           .httpMethod = "GET",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/vifs",
           .params = {},
           .output = type::Ref<model::VifsListResult>.Build(),
           .errors = Errors()},
          {.wireName = "update_connected_service",
           .httpMethod = "PUT",
           .urlTemplate = "/cloud-service/api/v1/infra/linked-vpcs/{linkedVpcId}/connected-services/{serviceName}",
           .params = {PathParam("linked_vpc_id", type::String, "linkedVpcId"),
                      PathParam("service_name", type::String, "serviceName"),
                      BodyParam("connected_service_status", type::Ref<model::ConnectedServiceStatus>)},
           .output = type::Ref<model::ConnectedServiceStatus>.Build(),
           .errors = Errors()},
          {.wireName = "update_dx_bgp_info",
           .httpMethod = "PUT",
           .urlTemplate = "/cloud-service/api/v1/infra/direct-connect/bgp",
           .params = {BodyParam("direct_connect_bgp_info", type::Ref<model::DirectConnectBgpInfo>)},
           .output = type::Ref<model::DirectConnectBgpInfo>.Build(),
           .errors = Errors()},
      }};
  return kInterface;
}

// Hands the base class the shared table and the connector; this class adds no state of its own.
DefaultGrixQelAwsIntegrationClient::DefaultGrixQelAwsIntegrationClient(ConnectorPtr connector)
    : GeneratedClient(GrixQelAwsIntegrationInterface(), std::move(connector)) {}

// The client is constructed directly in the caller's object, so no copy or move of it takes place.
DefaultGrixQelAwsIntegrationClient NewDefaultGrixQelAwsIntegrationClient(ConnectorPtr connector) {
  return DefaultGrixQelAwsIntegrationClient(std::move(connector));
}

// AttachVif("v1", "a1") stands for a POST to /cloud-service/api/v1/infra/direct-connect/vifs/v1
// with action=a1 in the query.
std::expected<void, CallError> DefaultGrixQelAwsIntegrationClient::AttachVif(const std::string& vifId,
                                                                             const std::string& action) {
  // Both arguments are strings, so swapping them would still compile; they must follow the table's
  // order, vif_id and then action.
  return CallWithoutOutput("attach_vif", vifId, action);
}

// The id comes from the caller and goes into the URL, with publicIp as the PUT body. The result is
// a PublicIp of its own; the argument is const and stays as it was.
std::expected<model::PublicIp, CallError> DefaultGrixQelAwsIntegrationClient::CreatePublicIp(
    const std::string& publicIpId, const model::PublicIp& publicIp) {
  return Call<model::PublicIp>("create_public_ip", publicIpId, publicIp);
}

// An unset force is passed on as std::nullopt rather than as false. The table types the parameter
// as Opt(Boolean), so the two cases stay distinct up to the call.
std::expected<void, CallError> DefaultGrixQelAwsIntegrationClient::DeletePublicIp(const std::string& publicIpId,
                                                                                  std::optional<bool> force) {
  return CallWithoutOutput("delete_public_ip", publicIpId, force);
}

// Uses the same URL as attach_vif; the DELETE method and the lack of an action parameter set the
// two apart.
std::expected<void, CallError> DefaultGrixQelAwsIntegrationClient::DeleteVifById(const std::string& vifId) {
  return CallWithoutOutput("delete_vif_by_id", vifId);
}

// The resource has a fixed URL and no id, so the wire name is the only argument. UpdateDxBgpInfo
// takes the same model type at the same URL, so a value read here can be edited and passed to it.
std::expected<model::DirectConnectBgpInfo, CallError> DefaultGrixQelAwsIntegrationClient::GetDxBgpInfo() {
  return Call<model::DirectConnectBgpInfo>("get_dx_bgp_info");
}

// The result type given to Call must be the model named in the table's .output, LinkedVpcInfo
// here; the compiler does not compare the two.
std::expected<model::LinkedVpcInfo, CallError> DefaultGrixQelAwsIntegrationClient::GetLinkedVpc(
    const std::string& linkedVpcId) {
  return Call<model::LinkedVpcInfo>("get_linked_vpc", linkedVpcId);
}

// The table knows this parameter as vm_id and the URL as {vmId}; the call passes just the value,
// so neither name appears here.
std::expected<model::MgmtVmInfo, CallError> DefaultGrixQelAwsIntegrationClient::GetMgmtVmInfo(const std::string& vmId) {
  return Call<model::MgmtVmInfo>("get_mgmt_vm_info", vmId);
}

// Shares its URL template with create_public_ip and delete_public_ip, so one publicIpId addresses
// the same resource in the three methods.
std::expected<model::PublicIp, CallError> DefaultGrixQelAwsIntegrationClient::GetPublicIp(
    const std::string& publicIpId) {
  return Call<model::PublicIp>("get_public_ip", publicIpId);
}

// intentPath travels as the intent_path query parameter and not as part of the URL path, which is
// fixed for this operation. The table types it as a plain String, not an Opt, so callers must
// supply a value.
std::expected<model::QelConsolidatedRealizedStatus, CallError>
DefaultGrixQelAwsIntegrationClient::GetRealizedStateStatus(const std::string& intentPath) {
  return Call<model::QelConsolidatedRealizedStatus>("get_realized_state_status", intentPath);
}

// Read access only: the interface has no operation that writes this configuration.
std::expected<model::SddcUserConfiguration, CallError> DefaultGrixQelAwsIntegrationClient::GetSddcUserConfig() {
  return Call<model::SddcUserConfiguration>("get_sddc_user_config");
}

// Like the other lists, this returns one model object rather than a vector.
std::expected<model::QELAccounts, CallError> DefaultGrixQelAwsIntegrationClient::ListAccounts() {
  return Call<model::QELAccounts>("list_accounts");
}

// Advertised and learned routes have separate URLs and separately named model types, so this
// result and that of ListLearnedRoutes need their own handling.
std::expected<model::BGPAdvertisedRoutes, CallError> DefaultGrixQelAwsIntegrationClient::ListAdvertisedRoutes() {
  return Call<model::BGPAdvertisedRoutes>("list_advertised_routes");
}

// The list belongs to a single linked VPC. UpdateConnectedService extends this URL by a service
// name to reach one entry.
std::expected<model::ConnectedServiceListResult, CallError> DefaultGrixQelAwsIntegrationClient::ListConnectedServices(
    const std::string& linkedVpcId) {
  return Call<model::ConnectedServiceListResult>("list_connected_services", linkedVpcId);
}

std::expected<model::BGPLearnedRoutes, CallError> DefaultGrixQelAwsIntegrationClient::ListLearnedRoutes() {
  return Call<model::BGPLearnedRoutes>("list_learned_routes");
}

// The table describes no paging or filter parameters for this list, so a caller cannot ask for a
// part of it.
std::expected<model::LinkedVpcsListResult, CallError> DefaultGrixQelAwsIntegrationClient::ListLinkedVpcs() {
  return Call<model::LinkedVpcsListResult>("list_linked_vpcs");
}

// The URL is the one GetMgmtVmInfo uses, without the id at the end.
std::expected<model::MgmtVmsListResult, CallError> DefaultGrixQelAwsIntegrationClient::ListMgmtVms() {
  return Call<model::MgmtVmsListResult>("list_mgmt_vms");
}

// Uses the collection URL; the create, get and delete operations append a publicIpId to it.
std::expected<model::PublicIpsListResult, CallError> DefaultGrixQelAwsIntegrationClient::ListPublicIps() {
  return Call<model::PublicIpsListResult>("list_public_ips");
}

// The interface has no operation that reads a single virtual interface, so looking one up goes
// through this list.
std::expected<model::VifsListResult, CallError> DefaultGrixQelAwsIntegrationClient::ListVifs() {
  return Call<model::VifsListResult>("list_vifs");
}

// With "vpc1" and "svc1" the template becomes
// /cloud-service/api/v1/infra/linked-vpcs/vpc1/connected-services/svc1, and connectedServiceStatus
// is the PUT body.
std::expected<model::ConnectedServiceStatus, CallError> DefaultGrixQelAwsIntegrationClient::UpdateConnectedService(
    const std::string& linkedVpcId, const std::string& serviceName,
    const model::ConnectedServiceStatus& connectedServiceStatus) {
  // The two strings must stay in this order: swapped, they would still compile and fill each
  // other's placeholder.
  return Call<model::ConnectedServiceStatus>("update_connected_service", linkedVpcId, serviceName,
                                             connectedServiceStatus);
}

// The one argument is the body; with no path parameter, the URL is used as it is written in the
// table.
std::expected<model::DirectConnectBgpInfo, CallError> DefaultGrixQelAwsIntegrationClient::UpdateDxBgpInfo(
    const model::DirectConnectBgpInfo& directConnectBgpInfo) {
  return Call<model::DirectConnectBgpInfo>("update_dx_bgp_info", directConnectBgpInfo);
}

// Yields the fields vif_id and action. An input type is built from names and types but not places,
// so nothing passed to it tells a path parameter from a query parameter.
plix::bindings::StructTypePtr grixQelAwsIntegrationAttachVifInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "attach_vif");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationCreatePublicIpInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "create_public_ip");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationDeletePublicIpInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "delete_public_ip");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationDeleteVifByIdInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "delete_vif_by_id");
}
// With no parameters the field list is empty, yet the result still comes from
// NewOperationInputType; the null fallback is for names missing from the table.
plix::bindings::StructTypePtr grixQelAwsIntegrationGetDxBgpInfoInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "get_dx_bgp_info");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationGetLinkedVpcInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "get_linked_vpc");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationGetMgmtVmInfoInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "get_mgmt_vm_info");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationGetPublicIpInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "get_public_ip");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationGetRealizedStateStatusInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "get_realized_state_status");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationGetSddcUserConfigInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "get_sddc_user_config");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListAccountsInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_accounts");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListAdvertisedRoutesInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_advertised_routes");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListConnectedServicesInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_connected_services");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListLearnedRoutesInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_learned_routes");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListLinkedVpcsInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_linked_vpcs");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListMgmtVmsInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_mgmt_vms");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListPublicIpsInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_public_ips");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationListVifsInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "list_vifs");
}
// Three fields go in, in table order: linked_vpc_id, service_name and connected_service_status.
plix::bindings::StructTypePtr grixQelAwsIntegrationUpdateConnectedServiceInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "update_connected_service");
}
plix::bindings::StructTypePtr grixQelAwsIntegrationUpdateDxBgpInfoInputType() {
  return InputTypeOf(GrixQelAwsIntegrationInterface(), "update_dx_bgp_info");
}
// POST with success code 204; pathParamsNameMap takes vif_id to vifId, and queryParamsNameMap
// takes action to action. The table's generation is NetworkIntegration, so neither this function
// nor the ones below add an entry to errorHeadersNameMap.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationAttachVifRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "attach_vif");
}
// bodyParamActualName becomes public_ip, the canonical name of the body parameter.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationCreatePublicIpRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "create_public_ip");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationDeletePublicIpRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "delete_public_ip");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationDeleteVifByIdRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "delete_vif_by_id");
}
// With no parameters, the loop that fills the name and type maps adds nothing and
// bodyParamActualName keeps its default; the five error statuses are still filled in.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetDxBgpInfoRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "get_dx_bgp_info");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetLinkedVpcRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "get_linked_vpc");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetMgmtVmInfoRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "get_mgmt_vm_info");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetPublicIpRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "get_public_ip");
}
// The sole parameter is a query parameter, so queryParamsNameMap gets one entry, intent_path, and
// pathParamsNameMap gets none.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetRealizedStateStatusRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "get_realized_state_status");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationGetSddcUserConfigRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "get_sddc_user_config");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListAccountsRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_accounts");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListAdvertisedRoutesRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_advertised_routes");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListConnectedServicesRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_connected_services");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListLearnedRoutesRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_learned_routes");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListLinkedVpcsRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_linked_vpcs");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListMgmtVmsRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_mgmt_vms");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListPublicIpsRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_public_ips");
}
plix::protocol::OperationRestMetadata grixQelAwsIntegrationListVifsRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "list_vifs");
}
// Each of the two path parameters goes into paramsTypeMap twice, under its canonical and its
// placeholder name; with the body parameter that makes five entries there, against three in
// fields.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationUpdateConnectedServiceRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "update_connected_service");
}
// Only the body is described: bodyParamActualName becomes direct_connect_bgp_info, and the path
// and query maps get no entries.
plix::protocol::OperationRestMetadata grixQelAwsIntegrationUpdateDxBgpInfoRestMetadata() {
  return RestMetadataOf(GrixQelAwsIntegrationInterface(), "update_dx_bgp_info");
}

}  // namespace qel::services::grixt_qel_aws_integration::api
