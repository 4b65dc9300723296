/*
 * Turns a text stream into key and text pairs and passes each one to the caller's function as soon
 * as its line is read. A failure therefore stops the reading but takes nothing back: pairs from
 * earlier lines have already been stored.
 */
#include "runtime/l10n/catalog_text_reader.hpp"

#include <cctype>
#include <string_view>

#include "runtime/log/print_args.hpp"

namespace plix::l10n {

namespace {

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::expected<void, PlainError> ReadCatalogText(
    std::istream& text, const std::function<void(const std::string&, const std::string&)>& store) {
  std::string raw;
  while (std::getline(text, raw)) {
    // Measured before trimming, so white space around the line counts toward the limit.
    if (raw.size() > kMaxCatalogLineLength) {
      return std::unexpected(
          PlainError("catalog line too long: more than " + std::to_string(kMaxCatalogLineLength) + " bytes"));
    }
    const std::string line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    // Only the first '=' splits: "a = b=c" gives key "a" and text "b=c". Without '=' the whole
    // line is the key and the text is empty, which is reported as a missing value.
    const std::string key = Trim(std::string_view(line).substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : Trim(std::string_view(line).substr(eq + 1));
    if (value.empty()) return std::unexpected(PlainError(log::Format("No value for key: %s in catalog file", key)));
    if (key.empty()) return std::unexpected(PlainError(log::Format("No key for value: %s in catalog file", value)));
    store(key, value);
  }
  // The loop ends the same way at the end of the text and on a failed read; only bad() tells them
  // apart.
  if (text.bad()) return std::unexpected(PlainError("error reading catalog text"));
  return {};
}

}  // namespace plix::l10n
