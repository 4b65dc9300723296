/*
 * Defines the struct type accessors and descriptor lines for the SDDC configuration and for the
 * account pair.
 */
#include "services/grixt-qel-aws-integration/model/sddc_user_config.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

bindings::StructTypePtr SddcUserConfigurationBindingType() { return bindings::StructTypeOf<SddcUserConfiguration>(); }
bindings::StructTypePtr QELAccountsBindingType() { return bindings::StructTypeOf<QELAccounts>(); }

}  // namespace qel::services::grixt_qel_aws_integration::model

// Neither type contains the other, so each line concerns its own record alone.
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::SddcUserConfiguration);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::QELAccounts);
