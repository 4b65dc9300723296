#pragma once

// Standard Base64 with padding (RFC 4648, section 4), over OpenSSL.

#include <expected>
#include <string>
#include <string_view>

#include "runtime/data/scalar_values.hpp"

namespace plix::bindings {

std::string Base64Encode(const data::Bytes& bytes);

// Rejects characters outside the alphabet, a length that is not a multiple
// of four and padding anywhere but at the end; the error tells where.
std::expected<data::Bytes, std::string> Base64Decode(std::string_view text);

}  // namespace plix::bindings
