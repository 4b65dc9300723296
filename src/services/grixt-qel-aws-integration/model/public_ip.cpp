/*
 * Defines the struct type accessors and descriptor lines for a public address and its list result,
 * matching the declarations in the header.
 */
#include "services/grixt-qel-aws-integration/model/public_ip.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

bindings::StructTypePtr PublicIpBindingType() { return bindings::StructTypeOf<PublicIp>(); }
bindings::StructTypePtr PublicIpsListResultBindingType() { return bindings::StructTypeOf<PublicIpsListResult>(); }

}  // namespace qel::services::grixt_qel_aws_integration::model

// Element and list each need a line of their own; the list's line does not stand in for the
// element's.
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::PublicIp);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::PublicIpsListResult);
