#pragma once

#include <string>
#include <string_view>

namespace plix::rest {

// The URL as it may go on the wire: bytes that cannot appear in a URL
// (space, control characters, non-ASCII, braces, quotes, ...) and a "%"
// that starts no valid escape are percent-encoded; everything else,
// existing escapes included, is kept. So a path holding a literal "{y}"
// is sent as "%7By%7D".
std::string UrlWireForm(std::string_view url);

}  // namespace plix::rest
