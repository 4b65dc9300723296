/*
 * Supplies the struct type accessors and descriptor lines for the linked VPC, its subnets, the
 * connected services and the two list results. It contains no logic of its own, so a change of
 * fields belongs in the header and only a new, renamed or removed record touches this code.
 */
#include "services/grixt-qel-aws-integration/model/linked_vpc.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

bindings::StructTypePtr LinkedSubnetInfoBindingType() { return bindings::StructTypeOf<LinkedSubnetInfo>(); }
bindings::StructTypePtr LinkedVpcInfoBindingType() { return bindings::StructTypeOf<LinkedVpcInfo>(); }
bindings::StructTypePtr LinkedVpcsListResultBindingType() { return bindings::StructTypeOf<LinkedVpcsListResult>(); }
bindings::StructTypePtr ConnectedServiceStatusBindingType() { return bindings::StructTypeOf<ConnectedServiceStatus>(); }
bindings::StructTypePtr ConnectedServiceListResultBindingType() {
  return bindings::StructTypeOf<ConnectedServiceListResult>();
}

}  // namespace qel::services::grixt_qel_aws_integration::model

// The set of types here has to equal the ELSEWHERE set at the end of the header.
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::LinkedSubnetInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::LinkedVpcInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::LinkedVpcsListResult);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::ConnectedServiceStatus);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::ConnectedServiceListResult);
