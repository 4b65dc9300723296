/*
 * Holds the members shared by several top-level records, plus a tuple describing them, so that
 * each such record inherits the data and passes the tuple to RecordWithHeader.
 */
#pragma once

// The entity header that opens SDDCs, tasks, organisations and connected
// accounts.

#include "services/record_vocabulary.hpp"

namespace qel::services::model {

struct EntityHeader {
  DateTime Updated;
  std::string UserId;
  std::string UpdatedByUserId;
  DateTime Created;
  // Initialized because a plain integer would otherwise start out indeterminate.
  std::int64_t Version = 0;
  std::optional<std::string> UpdatedByUserName;
  std::string UserName;
  std::string Id;
};

// A bare tuple rather than a kRecord, since the header is not a record in its own right. Pointers
// to EntityHeader members also work on the structs derived from it.
inline constexpr auto kEntityHeaderFields = std::tuple{
    bindings::Field("updated", "Updated", &EntityHeader::Updated, type::DateTime),
    bindings::Field("user_id", "UserId", &EntityHeader::UserId, type::String),
    bindings::Field("updated_by_user_id", "UpdatedByUserId", &EntityHeader::UpdatedByUserId, type::String),
    bindings::Field("created", "Created", &EntityHeader::Created, type::DateTime),
    bindings::Field("version", "Version", &EntityHeader::Version, type::Integer),
    bindings::Field("updated_by_user_name", "UpdatedByUserName", &EntityHeader::UpdatedByUserName,
                    type::Opt(type::String)),
    bindings::Field("user_name", "UserName", &EntityHeader::UserName, type::String),
    bindings::Field("id", "Id", &EntityHeader::Id, type::String),
};

}  // namespace qel::services::model
