#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/excerpt.hpp"
#include "runtime/log/utf8.hpp"

namespace plix::cleanjson {

const std::string& JsonDecodeError::Text() const {
  if (const auto* runtime = RuntimeError()) return runtime->Text();
  return std::get<l10n::PlainError>(error_).Text();
}

namespace {

using data::DataValuePtr;
using Json = nlohmann::json;

// The JSON library's exception id for a number too large for a double.
constexpr int kNumberOverflowId = 406;
// How much of the JSON library's syntax error text is kept: its position
// and reason, and the start of the token it failed in.
constexpr std::size_t kSyntaxErrorBytes = 300;

// Builds the data values while the JSON library reads the text: containers
// are placed in their parent when they open and filled as they are read.
class DataValueBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit DataValueBuilder(std::size_t maxValues) : maxValues_(maxValues) {}

  std::optional<JsonDecodeError> failure;
  DataValuePtr root;

  bool null() override { return Put(data::NewOptionalValue()); }
  bool boolean(bool value) override { return Put(data::NewBooleanValue(value)); }
  bool number_integer(number_integer_t value) override { return Put(data::NewIntegerValue(value)); }
  bool number_unsigned(number_unsigned_t value) override {
    // Above the signed range the number is read as a double, which rounds
    // the exact integer just as reading its text would.
    if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return Put(data::NewIntegerValue(static_cast<std::int64_t>(value)));
    }
    return Put(data::NewDoubleValue(static_cast<double>(value)));
  }
  bool number_float(number_float_t value, const string_t& text) override {
    std::int64_t integer = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (ec == std::errc() && end == text.data() + text.size()) return Put(data::NewIntegerValue(integer));
    return Put(data::NewDoubleValue(value));
  }
  bool string(string_t& value) override { return Put(data::NewStringValue(std::move(value))); }
  bool binary(binary_t&) override {
    failure.emplace(l10n::NewRuntimeError("plix.data.serializers.unsupported.json.type", {{"jsonType", "binary"}}));
    return false;
  }
  bool start_object(std::size_t) override {
    if (TooDeep()) return false;
    auto object = data::NewStructValue("");
    if (!Put(object)) return false;
    open_.push_back({object, nullptr, {}});
    return true;
  }
  bool key(string_t& name) override {
    open_.back().key = std::move(name);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (TooDeep()) return false;
    auto list = data::NewListValue();
    if (!Put(list)) return false;
    open_.push_back({nullptr, list, {}});
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    if (error.id == kNumberOverflowId) {
      failure.emplace(l10n::NewRuntimeErrorNoParam("plix.data.invalid.json.number"));
    } else {
      // The library's text quotes the whole token it failed in, which may
      // be most of a huge reply.
      failure.emplace(l10n::PlainError(log::PrintableExcerpt(error.what(), kSyntaxErrorBytes)));
    }
    return false;
  }

 private:
  bool TooDeep() {
    if (open_.size() < kMaxJsonNesting) return false;
    failure.emplace(l10n::PlainError("JSON text nested deeper than " + std::to_string(kMaxJsonNesting) + " levels"));
    return true;
  }

  struct Open {
    std::shared_ptr<data::StructValue> object;
    std::shared_ptr<data::ListValue> list;
    std::string key;
  };

  bool Put(DataValuePtr value) {
    if (++values_ > maxValues_) {
      failure.emplace(l10n::NewRuntimeError(kTooManyValuesKey, {{"limit", std::to_string(maxValues_)}}));
      return false;
    }
    if (open_.empty()) {
      root = std::move(value);
    } else if (open_.back().list) {
      open_.back().list->Add(std::move(value));
    } else {
      open_.back().object->SetField(open_.back().key, std::move(value));
    }
    return true;
  }

  std::vector<Open> open_;
  std::size_t maxValues_;
  std::size_t values_ = 0;
};

// The text's bytes as the JSON library reads them. Read through plain
// `const char*`, the library's lexer and parser would be the same template
// instances as every other user's of the library in the program, and the
// linker keeps one copy of each, compiled under whichever file's flags it
// met first; through a type of the decoder's own they are compiled here,
// under this file's (see src/runtime/CMakeLists.txt).
struct TextByte {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at = nullptr;

  reference operator*() const { return *at; }
  TextByte& operator++() {
    ++at;
    return *this;
  }
  TextByte operator++(int) {
    TextByte before = *this;
    ++at;
    return before;
  }
  bool operator==(const TextByte&) const = default;
};

}  // namespace

std::expected<DataValuePtr, JsonDecodeError> JsonToDataValueDecoder::Decode(std::string_view json,
                                                                            TrailingText trailing) const {
  // The JSON library refuses ill-formed UTF-8; strings read it as U+FFFD.
  std::string repaired;
  if (!log::IsValidUtf8(json)) {
    repaired = log::ReplaceInvalidUtf8(json);
    json = repaired;
  }
  DataValueBuilder builder(maxValues_);
  const bool strict = trailing == TrailingText::kReject;
  const bool ok = Json::sax_parse(TextByte{json.data()}, TextByte{json.data() + json.size()}, &builder,
                                  Json::input_format_t::json, strict);
  if (!ok || builder.failure) {
    if (builder.failure) return std::unexpected(std::move(*builder.failure));
    return std::unexpected(JsonDecodeError(l10n::PlainError("invalid JSON text")));
  }
  return builder.root;
}

}  // namespace plix::cleanjson
