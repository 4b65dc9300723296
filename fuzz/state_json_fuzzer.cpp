// Feeds arbitrary bytes to the SDK's reading of stored state (the host's
// JSON form, in a state upgrade) against a block with every shape a schema
// can declare. The fast reader builds values from the JSON library's SAX
// events and hands anything it does not take alone to the document reader;
// wherever it answers, its answer must be the document reader's: the same
// value, or the same error text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_block.hpp"
#include "tfplugin/internal/json_codec.hpp"

using namespace tfplugin;
using fuzzing::Fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto block = fuzzing::FuzzBlock();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto document = internal::DecodeJsonByDocument(*block, text);
  const auto sax = internal::DecodeJsonBySax(*block, text);
  if (!sax) return 0;  // left to the document reader
  if (sax->has_value() != document.has_value()) {
    Fail("the two readers disagree on whether the text is valid",
         sax->has_value() ? document.error() : sax->error());
  }
  if (document.has_value()) {
    if (!(**sax == *document)) Fail("the two readers read different values", std::string(text));
  } else if (sax->error() != document.error()) {
    Fail("the two readers give different errors", sax->error() + " | " + document.error());
  }
  return 0;
}
