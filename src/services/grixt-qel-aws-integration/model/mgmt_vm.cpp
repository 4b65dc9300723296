/*
 * Defines the struct type accessors and descriptor lines for the management appliance records,
 * from the small service and attachment entries up to the list result that contains them.
 */
#include "services/grixt-qel-aws-integration/model/mgmt_vm.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

bindings::StructTypePtr MgmtServiceEntryBindingType() { return bindings::StructTypeOf<MgmtServiceEntry>(); }
bindings::StructTypePtr IpAttachmentPairBindingType() { return bindings::StructTypeOf<IpAttachmentPair>(); }
bindings::StructTypePtr MgmtVmInfoBindingType() { return bindings::StructTypeOf<MgmtVmInfo>(); }
bindings::StructTypePtr MgmtVmsListResultBindingType() { return bindings::StructTypeOf<MgmtVmsListResult>(); }

}  // namespace qel::services::grixt_qel_aws_integration::model

// The arguments are spelled from the outermost namespace because the namespace block is already
// closed; each line has its counterpart in the header.
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::MgmtServiceEntry);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::IpAttachmentPair);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::MgmtVmInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::MgmtVmsListResult);
