#include "services/grixt-qel-aws-integration/model/linked_vpc.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

bindings::StructTypePtr LinkedSubnetInfoBindingType() { return bindings::StructTypeOf<LinkedSubnetInfo>(); }
bindings::StructTypePtr LinkedVpcInfoBindingType() { return bindings::StructTypeOf<LinkedVpcInfo>(); }
bindings::StructTypePtr LinkedVpcsListResultBindingType() { return bindings::StructTypeOf<LinkedVpcsListResult>(); }
bindings::StructTypePtr ConnectedServiceStatusBindingType() { return bindings::StructTypeOf<ConnectedServiceStatus>(); }
bindings::StructTypePtr ConnectedServiceListResultBindingType() { return bindings::StructTypeOf<ConnectedServiceListResult>(); }

}  // namespace qel::services::grixt_qel_aws_integration::model
