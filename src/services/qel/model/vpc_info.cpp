/*
 * Defines the binding-type accessors of the five VPC records, each a call to
 * bindings::StructTypeOf, and their descriptors. The field tables are in the header.
 */
#include "services/qel/model/vpc_info.hpp"

namespace qel::services::model {

bindings::StructTypePtr SubnetRouteTableInfoBindingType() { return bindings::StructTypeOf<SubnetRouteTableInfo>(); }
bindings::StructTypePtr SubnetBindingType() { return bindings::StructTypeOf<Subnet>(); }
bindings::StructTypePtr AvailableZoneInfoBindingType() { return bindings::StructTypeOf<AvailableZoneInfo>(); }
bindings::StructTypePtr RouteTableInfoBindingType() { return bindings::StructTypeOf<RouteTableInfo>(); }
bindings::StructTypePtr VpcInfoBindingType() { return bindings::StructTypeOf<VpcInfo>(); }

}  // namespace qel::services::model

// Written after the namespace closes, hence the full names. The same five records appear in the
// ELSEWHERE list of the header.
PLIX_RECORD_DESCRIPTORS(qel::services::model::SubnetRouteTableInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::Subnet);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AvailableZoneInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::RouteTableInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::VpcInfo);
