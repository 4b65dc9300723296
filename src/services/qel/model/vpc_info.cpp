#include "services/qel/model/vpc_info.hpp"

namespace qel::services::model {

bindings::StructTypePtr SubnetRouteTableInfoBindingType() { return bindings::StructTypeOf<SubnetRouteTableInfo>(); }
bindings::StructTypePtr SubnetBindingType() { return bindings::StructTypeOf<Subnet>(); }
bindings::StructTypePtr AvailableZoneInfoBindingType() { return bindings::StructTypeOf<AvailableZoneInfo>(); }
bindings::StructTypePtr RouteTableInfoBindingType() { return bindings::StructTypeOf<RouteTableInfo>(); }
bindings::StructTypePtr VpcInfoBindingType() { return bindings::StructTypeOf<VpcInfo>(); }

}  // namespace qel::services::model
