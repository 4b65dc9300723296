/*
 * Provides what the list results share: two link records, a base struct with the paging, sorting
 * and link values, and one field table for that base. A concrete list result derives from the base
 * to gain the members and hands the table to RecordWithHeader to describe them. The base and the
 * table must therefore change together, and such a change reaches each list result built on them.
 */
#pragma once

// Links between network resources and the header that opens every list
// result of the network integration API.

#include "services/record_vocabulary.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

struct ResourceLink {
  std::optional<std::string> Action;
  std::optional<std::string> Href;
  std::optional<std::string> Rel;

  static constexpr auto kRecord = bindings::Record<ResourceLink>(
      "com.zandor.model.resource_link",
      bindings::Field("action", "Action", &ResourceLink::Action, type::Opt(type::String)),
      bindings::Field("href", "Href", &ResourceLink::Href, type::Opt(type::String)),
      bindings::Field("rel", "Rel", &ResourceLink::Rel, type::Opt(type::String)));
};

// Has the same members as ResourceLink but a different record name. They are unrelated C++ types,
// so one cannot be assigned to the other.
struct SelfResourceLink {
  std::optional<std::string> Action;
  std::optional<std::string> Href;
  std::optional<std::string> Rel;

  static constexpr auto kRecord = bindings::Record<SelfResourceLink>(
      "com.zandor.model.self_resource_link",
      bindings::Field("action", "Action", &SelfResourceLink::Action, type::Opt(type::String)),
      bindings::Field("href", "Href", &SelfResourceLink::Href, type::Opt(type::String)),
      bindings::Field("rel", "Rel", &SelfResourceLink::Rel, type::Opt(type::String)));
};

// Native names drop the leading underscore of "_self", "_links", "_schema".
struct ListResultHeader {
  // Stored by value inside std::optional, which needs the complete type, so SelfResourceLink has
  // to be defined above.
  std::optional<SelfResourceLink> Self;
  std::vector<ResourceLink> Links;
  std::optional<std::string> Schema;
  std::optional<std::string> Cursor;
  std::optional<bool> SortAscending;
  std::optional<std::string> SortBy;
  // Reported separately from the entries; nothing here keeps it equal to the size of a derived
  // struct's Results.
  std::optional<std::int64_t> ResultCount;
};

// The seven entries match the seven members of the base. A member added there without an entry
// here would compile but stay out of the table. The pointers are to base members, which the
// language lets apply to any publicly derived list result.
inline constexpr auto kListResultHeaderFields = std::tuple{
    bindings::Field("_self", "Self", &ListResultHeader::Self, type::Opt(type::Ref<SelfResourceLink>)),
    bindings::Field("_links", "Links", &ListResultHeader::Links, type::Opt(type::List(type::Ref<ResourceLink>))),
    bindings::Field("_schema", "Schema", &ListResultHeader::Schema, type::Opt(type::String)),
    bindings::Field("cursor", "Cursor", &ListResultHeader::Cursor, type::Opt(type::String)),
    bindings::Field("sort_ascending", "SortAscending", &ListResultHeader::SortAscending, type::Opt(type::Boolean)),
    bindings::Field("sort_by", "SortBy", &ListResultHeader::SortBy, type::Opt(type::String)),
    bindings::Field("result_count", "ResultCount", &ListResultHeader::ResultCount, type::Opt(type::Integer)),
};

bindings::StructTypePtr ResourceLinkBindingType();
bindings::StructTypePtr SelfResourceLinkBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::ResourceLink);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::SelfResourceLink);
