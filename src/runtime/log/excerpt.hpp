// A short, printable piece of a text received from a peer (a reply body),
// safe to put in a message or a log line whatever the peer sent: cut to a
// bounded length, ill-formed UTF-8 and control characters replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plix::log {

inline constexpr std::size_t kExcerptBytes = 200;

// At most `maxBytes` bytes of `text` (cut at a character boundary), each
// control character as U+FFFD; when cut, followed by "... (<n> bytes)"
// with the full length.
std::string PrintableExcerpt(std::string_view text, std::size_t maxBytes = kExcerptBytes);

}  // namespace plix::log
