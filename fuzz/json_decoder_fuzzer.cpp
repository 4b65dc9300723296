// Feeds arbitrary bytes to the JSON decoder that reads every service reply.
// Besides surviving any input (the sanitizers catch what does not), a value
// it accepts must encode, and the encoding must read back to a value that
// encodes to the same text: what the runtime writes it can read again.
//
// The first byte picks the trailing-text rule (replies are read with the
// first value only, token exchanges strictly); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"

namespace {

using plix::cleanjson::DataValueToJsonEncoder;
using plix::cleanjson::JsonToDataValueDecoder;
using plix::cleanjson::TrailingText;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TrailingText trailing = (data[0] & 1) != 0 ? TrailingText::kIgnore : TrailingText::kReject;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const JsonToDataValueDecoder decoder;
  auto value = decoder.Decode(text, trailing);
  if (!value) {
    if (value.error().Text().empty()) Fail("a decoding failure without a message", text);
    return 0;
  }
  const DataValueToJsonEncoder encoder;
  auto encoded = encoder.Encode(*value);
  if (!encoded) Fail("a decoded value does not encode", encoded.error().Text());
  auto again = decoder.Decode(*encoded);
  if (!again) Fail("the decoder refuses the encoder's text", *encoded);
  auto reencoded = encoder.Encode(*again);
  if (!reencoded) Fail("a value read back does not encode", *encoded);
  if (*reencoded != *encoded) Fail("encoding is not stable across a round trip", *encoded);
  return 0;
}
