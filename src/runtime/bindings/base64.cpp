/*
 * Converts between bytes and Base64 text through OpenSSL's block functions. Encoding sizes the
 * buffer up front; decoding validates the text itself, then lets OpenSSL decode it and cuts off
 * the bytes that padding added.
 */
#include "runtime/bindings/base64.hpp"

#include <openssl/evp.h>

#include <cctype>

namespace plix::bindings {
namespace {

bool InAlphabet(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'; }

std::string IllegalAt(std::size_t position) { return "illegal base64 data at input byte " + std::to_string(position); }

}  // namespace

std::string Base64Encode(const data::Bytes& bytes) {
  // Four characters for each started group of three bytes: 4 bytes give 8.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
  return out;
}

std::expected<data::Bytes, std::string> Base64Decode(std::string_view text) {
  // OpenSSL's block decoder is lenient about padding and blanks; the
  // strict form is checked first.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // A "=" before the counted padding is rejected here: "a===" fails at byte 1.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!InAlphabet(text[i])) return std::unexpected(IllegalAt(i));
  }
  if (text.size() % 4 != 0) return std::unexpected(IllegalAt(text.size() - text.size() % 4));
  if (text.empty()) return data::Bytes{};
  data::Bytes out(text.size() / 4 * 3);
  const int decoded =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (decoded < 0) return std::unexpected(IllegalAt(0));
  // OpenSSL counts padding as zero bytes: "QQ==" decodes to 3, and taking off 2 leaves the real 1.
  out.resize(static_cast<std::size_t>(decoded) - padding);
  return out;
}

}  // namespace plix::bindings
