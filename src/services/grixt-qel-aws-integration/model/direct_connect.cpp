/*
 * Holds the out-of-line side of the Direct Connect and BGP records: accessors that return a
 * record's struct type, and a descriptor macro for each of the same records. A record therefore
 * appears twice here and twice in the header, and those four places have to change together.
 */
#include "services/grixt-qel-aws-integration/model/direct_connect.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

// Each accessor wraps one StructTypeOf instantiation, so a caller gets the type through an
// ordinary function and need not name the template.
bindings::StructTypePtr VirtualInterfaceBindingType() { return bindings::StructTypeOf<VirtualInterface>(); }
bindings::StructTypePtr VifsListResultBindingType() { return bindings::StructTypeOf<VifsListResult>(); }
bindings::StructTypePtr DirectConnectBgpInfoBindingType() { return bindings::StructTypeOf<DirectConnectBgpInfo>(); }
bindings::StructTypePtr AdvertisedRouteBindingType() { return bindings::StructTypeOf<AdvertisedRoute>(); }
bindings::StructTypePtr BGPAdvertisedRoutesBindingType() { return bindings::StructTypeOf<BGPAdvertisedRoutes>(); }
bindings::StructTypePtr BGPLearnedRoutesBindingType() { return bindings::StructTypeOf<BGPLearnedRoutes>(); }

}  // namespace qel::services::grixt_qel_aws_integration::model

// These lines stand outside the namespace, hence the full path; each answers an ELSEWHERE line in
// the header.
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::VirtualInterface);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::VifsListResult);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::DirectConnectBgpInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::AdvertisedRoute);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::BGPAdvertisedRoutes);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::BGPLearnedRoutes);
