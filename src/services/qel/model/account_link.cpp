/*
 * Defines the binding-type accessors for the connected-account and subnet records, and issues the
 * descriptor macro for each of the five. Every accessor asks StructTypeOf for the type of its own
 * record.
 */
#include "services/qel/model/account_link.hpp"

namespace qel::services::model {

bindings::StructTypePtr AwsCustomerConnectedAccountBindingType() {
  return bindings::StructTypeOf<AwsCustomerConnectedAccount>();
}
bindings::StructTypePtr SubnetInfoBindingType() { return bindings::StructTypeOf<SubnetInfo>(); }
bindings::StructTypePtr VpcInfoSubnetsBindingType() { return bindings::StructTypeOf<VpcInfoSubnets>(); }
bindings::StructTypePtr AwsCompatibleSubnetsBindingType() { return bindings::StructTypeOf<AwsCompatibleSubnets>(); }
bindings::StructTypePtr AwsSubnetBindingType() { return bindings::StructTypeOf<AwsSubnet>(); }

}  // namespace qel::services::model

// The list mirrors the ELSEWHERE lines at the end of the header; keep both in step when a record
// is added, renamed or removed.
PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsCustomerConnectedAccount);
PLIX_RECORD_DESCRIPTORS(qel::services::model::SubnetInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::VpcInfoSubnets);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsCompatibleSubnets);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsSubnet);
