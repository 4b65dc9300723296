/*
 * Parses URI text with libcurl's URL API. HasScheme decides the path: text with a scheme is parsed
 * and read back in normalised form, while other text is only checked against a base and kept as
 * written.
 */
#include "runtime/bindings/url.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace plix::bindings {
namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// RFC 3986 scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
bool HasScheme(std::string_view text) {
  const auto colon = text.find(':');
  // A colon at index 0 leaves no scheme. This test also ensures that text[0] exists below.
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // In "a/b:c" the slash before the colon ends up here, so the text counts as relative.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Accepts schemes libcurl has no support for, and keeps "/../" and "/./" in paths instead of
// removing them.
constexpr unsigned kFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;

}  // namespace

std::expected<Url, std::string> Url::Parse(std::string_view text) {
  UrlHandle handle(curl_url(), &curl_url_cleanup);
  if (!handle) return std::unexpected("out of memory");
  // libcurl needs null-terminated text, which a string_view does not guarantee.
  const std::string input(text);
  if (HasScheme(text)) {
    if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), kFlags); rc != CURLUE_OK) {
      return std::unexpected(curl_url_strerror(rc));
    }
    char* out = nullptr;
    if (CURLUcode rc = curl_url_get(handle.get(), CURLUPART_URL, &out, 0); rc != CURLUE_OK) {
      return std::unexpected(curl_url_strerror(rc));
    }
    // libcurl allocated the text, so it is copied before curl_free releases it.
    std::string normalised(out);
    curl_free(out);
    return Url(std::move(normalised), true);
  }
  // A relative reference is checked by resolving it against a fixed base;
  // it keeps its own text.
  curl_url_set(handle.get(), CURLUPART_URL, "http://relative.invalid/", 0);
  if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), kFlags); rc != CURLUE_OK) {
    return std::unexpected(curl_url_strerror(rc));
  }
  return Url(input, false);
}

}  // namespace plix::bindings
