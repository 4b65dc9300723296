#pragma once

// The entity header of the disaster-recovery records. It differs from the
// core one: "created" comes before "updated_by_user_id", and
// "updated_by_user_name" is required.

#include "services/record_vocabulary.hpp"

namespace qel::services::draas::model {

struct EntityHeader {
  DateTime Updated;
  std::string UserId;
  DateTime Created;
  std::string UpdatedByUserId;
  std::int64_t Version = 0;
  std::string UpdatedByUserName;
  std::string UserName;
  std::string Id;
};

inline constexpr auto kEntityHeaderFields = std::tuple{
    bindings::Field("updated", "Updated", &EntityHeader::Updated, type::DateTime),
    bindings::Field("user_id", "UserId", &EntityHeader::UserId, type::String),
    bindings::Field("created", "Created", &EntityHeader::Created, type::DateTime),
    bindings::Field("updated_by_user_id", "UpdatedByUserId", &EntityHeader::UpdatedByUserId, type::String),
    bindings::Field("version", "Version", &EntityHeader::Version, type::Integer),
    bindings::Field("updated_by_user_name", "UpdatedByUserName", &EntityHeader::UpdatedByUserName, type::String),
    bindings::Field("user_name", "UserName", &EntityHeader::UserName, type::String),
    bindings::Field("id", "Id", &EntityHeader::Id, type::String),
};

}  // namespace qel::services::draas::model
