/*
 * Builds the organization record from the shared entity header plus its own optional members, with
 * the free-form properties held in a nested record.
 */
#pragma once

// An organisation of the qel service.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// Wraps the map in a record of its own, so an organization can have no properties record at all,
// or have one whose map is empty.
struct OrgProperties {
  StringMap Values;

  static constexpr auto kRecord = bindings::Record<OrgProperties>(
      "com.zandor.qel.model.org_properties",
      bindings::Field("values", "Values", &OrgProperties::Values, type::Opt(type::Map(type::String, type::String))));
};

// Only members declared here are optional throughout; the inherited Id is always there to identify
// the organization.
struct Organization : EntityHeader {
  std::optional<std::string> OrgType;
  std::optional<std::string> DisplayName;
  std::optional<std::string> Name;
  std::optional<std::string> ProjectState;
  std::optional<OrgProperties> Properties;

  // Adds the header's fields to the ones listed here; kEntityHeaderFields must not be repeated
  // field by field.
  static constexpr auto kRecord = RecordWithHeader<Organization>(
      "com.zandor.qel.model.organization", kEntityHeaderFields,
      bindings::Field("org_type", "OrgType", &Organization::OrgType, type::Opt(type::String)),
      bindings::Field("display_name", "DisplayName", &Organization::DisplayName, type::Opt(type::String)),
      bindings::Field("name", "Name", &Organization::Name, type::Opt(type::String)),
      bindings::Field("project_state", "ProjectState", &Organization::ProjectState, type::Opt(type::String)),
      bindings::Field("properties", "Properties", &Organization::Properties, type::Opt(type::Ref<OrgProperties>)));
};

bindings::StructTypePtr OrgPropertiesBindingType();
bindings::StructTypePtr OrganizationBindingType();

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::OrgProperties);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::Organization);
