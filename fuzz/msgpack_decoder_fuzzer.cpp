// Feeds arbitrary bytes to the plugin SDK's msgpack decoder, the one every
// configuration, plan and state from the host goes through, against a block
// with every shape a schema can declare. Besides surviving any input (the
// sanitizers catch what does not), a value it accepts must encode, and the
// encoding must decode to a value that encodes to the same bytes: planned
// and applied states are the decoded values written back.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/msgpack_codec.hpp"

namespace {

using namespace tfplugin;
using tfplugin::internal::Block;
using tfplugin::internal::BlockRole;

std::shared_ptr<const Block> FuzzBlock() {
  SchemaMap nested = {
      {"name", String().Required()},
      {"size", Int().Optional()},
      {"tags", ListOf(Schema::Type::String).Optional()},
  };
  SchemaMap schema = {
      {"name", String().Required()},
      {"count", Int().Optional()},
      {"enabled", Bool().Optional().Default(Value(true))},
      {"zones", ListOf(Schema::Type::String).Optional()},
      {"sizes", ListOf(Schema::Type::Int).Optional()},
      {"labels", MapOf(Schema::Type::String).Optional()},
      {"limits", MapOf(Schema::Type::Int).Optional()},
      {"rule", ListOfBlocks(nested).Optional()},
      {"nodes", ListOfBlocks(nested).Computed()},
      {"secret", String().Optional().Sensitive()},
  };
  ResourceTimeouts timeouts;
  timeouts.create = std::chrono::minutes(30);
  timeouts.del = std::chrono::minutes(10);
  return internal::BuildBlock(schema, BlockRole::Resource, timeouts);
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<const Block> block = FuzzBlock();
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
