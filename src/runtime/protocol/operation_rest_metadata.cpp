/*
 * Turns an operation's URL template and its parameter texts into the path and query of a request.
 * GetUrlPath fills the placeholders first, then joins the dispatch text and the query parameters,
 * passing values through PercentEncode. The field name getters return the keys of the record's
 * maps, in sorted order.
 */
#include "runtime/protocol/operation_rest_metadata.hpp"

#include <curl/curl.h>

#include <memory>

namespace plix::protocol {
namespace {

std::vector<std::string> Keys(const NameMap& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  // Given length 0, curl_easy_escape measures the text with strlen, but an empty view may hold a
  // null or unterminated pointer.
  if (text.empty()) return {};
  // libcurl keeps exactly the unreserved characters; it needs no handle.
  std::unique_ptr<char, decltype(&curl_free)> encoded(
      curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
  return encoded ? std::string(encoded.get()) : std::string();
}

std::vector<std::string> OperationRestMetadata::PathVariableFieldNames() const { return Keys(f_.pathParamsNameMap); }
std::vector<std::string> OperationRestMetadata::QueryParamFieldNames() const { return Keys(f_.queryParamsNameMap); }
std::vector<std::string> OperationRestMetadata::HeaderFieldNames() const { return Keys(f_.headerParamsNameMap); }

std::string OperationRestMetadata::GetUrlPath(const NameMap& pathParams, const NameMap& queryParams,
                                              std::string_view dispatchParam) const {
  std::string path = f_.urlTemplate;
  for (const auto& [name, value] : pathParams) {
    const std::string placeholder = "{" + name + "}";
    if (auto at = path.find(placeholder); at != std::string::npos)
      path.replace(at, placeholder.size(), PercentEncode(value));
  }

  // The dispatch text goes in unencoded, because encoding would turn its "=" into "%3D".
  std::string items(dispatchParam);
  for (const auto& [name, value] : queryParams) {
    if (!items.empty()) items += '&';
    items += PercentEncode(name) + "=" + PercentEncode(value);
  }
  if (items.empty()) return path;
  // A "?" in a value is "%3F" by now, so one found here is the template's: "/a?x=1" with b=2 gives
  // "/a?x=1&b=2".
  return path + (path.find('?') == std::string::npos ? "?" : "&") + items;
}

}  // namespace plix::protocol
