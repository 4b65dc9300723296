/*
 * Defines the struct type accessors and descriptor lines for the two link records; the list header
 * has neither, as it is not a record by itself.
 */
#include "services/grixt-qel-aws-integration/model/list_result_header.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

bindings::StructTypePtr ResourceLinkBindingType() { return bindings::StructTypeOf<ResourceLink>(); }
bindings::StructTypePtr SelfResourceLinkBindingType() { return bindings::StructTypeOf<SelfResourceLink>(); }

}  // namespace qel::services::grixt_qel_aws_integration::model

PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::ResourceLink);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::SelfResourceLink);
