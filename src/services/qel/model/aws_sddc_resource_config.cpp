/*
 * Supplies the out-of-line binding-type accessor and descriptor line that the header declares for
 * the deployed-resource record.
 */
#include "services/qel/model/aws_sddc_resource_config.hpp"

namespace qel::services::model {

bindings::StructTypePtr AwsSddcResourceConfigBindingType() { return bindings::StructTypeOf<AwsSddcResourceConfig>(); }

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsSddcResourceConfig);
