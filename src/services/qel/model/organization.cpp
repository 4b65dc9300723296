/*
 * Defines the accessors for the organization record and its property map, then names both records
 * for their descriptors.
 */
#include "services/qel/model/organization.hpp"

namespace qel::services::model {

bindings::StructTypePtr OrgPropertiesBindingType() { return bindings::StructTypeOf<OrgProperties>(); }
bindings::StructTypePtr OrganizationBindingType() { return bindings::StructTypeOf<Organization>(); }

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS(qel::services::model::OrgProperties);
PLIX_RECORD_DESCRIPTORS(qel::services::model::Organization);
