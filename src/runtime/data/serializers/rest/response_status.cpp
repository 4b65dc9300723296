/*
 * Sorts HTTP statuses into success and failure and gives each failure a standard error identifier
 * by binary search in a constant table.
 */
#include "runtime/data/serializers/rest/response_status.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace plix::rest {
namespace {

// The identifiers named here serve more than one use; those needed by a single row are written out
// in the table.
constexpr std::string_view kInvalidRequest = "com.zandor.plix.std.errors.invalid_request";
constexpr std::string_view kUnauthenticated = "com.zandor.plix.std.errors.unauthenticated";
constexpr std::string_view kUnauthorized = "com.zandor.plix.std.errors.unauthorized";
constexpr std::string_view kNotFound = "com.zandor.plix.std.errors.not_found";
constexpr std::string_view kTimedOut = "com.zandor.plix.std.errors.timed_out";
constexpr std::string_view kConcurrentChange = "com.zandor.plix.std.errors.concurrent_change";
constexpr std::string_view kError = "com.zandor.plix.std.errors.error";
constexpr std::string_view kServiceUnavailable = "com.zandor.plix.std.errors.service_unavailable";
constexpr std::string_view kInternalServerError = "com.zandor.plix.std.errors.internal_server_error";
constexpr std::string_view kUnableToAllocate = "com.zandor.plix.std.errors.unable_to_allocate_resource";

// Sorted by status, for a binary search.
constexpr std::array<std::pair<long, std::string_view>, 37> kStatusErrors{{
    {400, kInvalidRequest},
    {401, kUnauthenticated},
    {402, kUnauthorized},
    {403, kUnauthorized},
    {404, kNotFound},
    {405, kInvalidRequest},
    {406, kInvalidRequest},
    {407, kUnauthenticated},
    {408, kTimedOut},
    {409, kConcurrentChange},
    {410, kNotFound},
    {411, kInvalidRequest},
    {412, kInvalidRequest},
    {413, kInvalidRequest},
    {414, kInvalidRequest},
    {415, kInvalidRequest},
    {416, "com.zandor.plix.std.errors.resource_inaccessible"},
    {417, kInvalidRequest},
    {418, kError},
    {422, kInvalidRequest},
    {423, "com.zandor.plix.std.errors.resource_busy"},
    {424, kInvalidRequest},
    {426, kInvalidRequest},
    {428, kConcurrentChange},
    {429, kServiceUnavailable},
    {431, kInvalidRequest},
    {500, kInternalServerError},
    {501, kError},
    {503, kServiceUnavailable},
    {504, kTimedOut},
    {505, kInvalidRequest},
    {506, kInternalServerError},
    {507, kUnableToAllocate},
    {508, kInternalServerError},
    {509, kUnableToAllocate},
    {510, kInvalidRequest},
    {511, kUnauthenticated},
}};

// Guards the order the binary search relies on. It also catches an array size larger than the
// number of rows, since the spare rows would hold status 0 after 511. Equal neighbours still count
// as sorted, so a status listed twice would compile and the search would find its first row.
static_assert(std::ranges::is_sorted(kStatusErrors, {}, &std::pair<long, std::string_view>::first));

}  // namespace

// An exact list, not a range: 206 is no success here, and since the table lacks it too, it ends up
// as the internal server error.
bool IsSuccessStatus(long status) {
  return status == 200 || status == 201 || status == 202 || status == 204 || status == 304;
}

std::string_view StatusErrorIdentifier(long status) {
  // lower_bound gives the first row whose status is not below the one sought, so the match must be
  // confirmed. 404 lands on its own row; 502 lands on 503 and falls through to the default; 599
  // lands on end(), which has to be tested before the row is read.
  const auto it = std::ranges::lower_bound(kStatusErrors, status, {}, &std::pair<long, std::string_view>::first);
  if (it != kStatusErrors.end() && it->first == status) return it->second;
  return kInternalServerError;
}

}  // namespace plix::rest
