// Feeds arbitrary bytes to the plugin SDK's msgpack decoder, the one every
// configuration, plan and state from the host goes through, against a block
// with every shape a schema can declare. Besides surviving any input (the
// sanitizers catch what does not), a value it accepts must encode, and the
// encoding must decode to a value that encodes to the same bytes: planned
// and applied states are the decoded values written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_block.hpp"
#include "tfplugin/internal/msgpack_codec.hpp"

using namespace tfplugin;
using fuzzing::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto block = fuzzing::FuzzBlock();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  auto value = internal::DecodeMsgpack(*block, bytes);
  if (!value) {
    if (value.error().empty()) Fail("a decoding failure without a message", "");
    return 0;
  }
  auto encoded = internal::EncodeMsgpack(*block, *value);
  if (!encoded) Fail("a decoded value does not encode", encoded.error());
  auto again = internal::DecodeMsgpack(*block, *encoded);
  if (!again) Fail("the decoder refuses the encoder's bytes", again.error());
  auto reencoded = internal::EncodeMsgpack(*block, *again);
  if (!reencoded) Fail("a value read back does not encode", reencoded.error());
  if (*reencoded != *encoded) Fail("encoding is not stable across a round trip", "");
  return 0;
}
