#pragma once

// Turns catalogue keys and arguments into texts for one language, and
// formats numbers and date-times for one locale and time zone.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/l10n/error.hpp"
#include "runtime/l10n/language_tag.hpp"
#include "runtime/l10n/message_catalog.hpp"
#include "runtime/l10n/time_zone.hpp"
#include "runtime/log/print_args.hpp"

namespace plix::l10n {

using DateTime = std::chrono::system_clock::time_point;

// A message argument of any kind that FormatInterfaceParam knows.
using InterfaceParam =
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, float, double, std::string, DateTime>;

class MessageFormatter {
 public:
  // Absent settings default to: accept locale English (also when the
  // catalogue lacks the requested one), format locale = accept locale, time
  // zone UTC (no zone), precision 2, format "SHORT_DATE_TIME".
  static MessageFormatter New(const std::optional<LanguageTag>& acceptLocale,
                              const std::optional<LanguageTag>& formatLocale, std::optional<TimeZone> timezone,
                              std::shared_ptr<const MessageCatalog> catalog,
                              const std::optional<std::string>& dateTimeFormat, std::optional<int> precision);

  // The key's text with every "{name}" replaced by its parameter; an
  // unknown key gives "Unknown message ID <key> requested". Parameters the
  // text does not name, and placeholders left unfilled, are logged.
  std::string GetLocalizedMessage(std::string_view key, const ErrorArgs& params) const;
  // The key's text used as a printf-style format for the arguments.
  std::string GetPositionalArgMessage(std::string_view key, std::span<const log::PrintArg> args) const;

  // Fixed-point with the given number of decimals, else the formatter's.
  std::string FormatFloat(double value, std::optional<int> precision = std::nullopt) const;
  // The layout of the format name (the formatter's own when none is given)
  // in the formatter's time zone; an unknown name gives the empty text.
  std::string FormatDateTime(DateTime value, std::optional<std::string_view> formatName = std::nullopt) const;
  // Floats through FormatFloat, date-times through FormatDateTime, anything
  // else in its default text form.
  std::string FormatInterfaceParam(const InterfaceParam& value) const;

  const std::string& DateTimeFormat() const { return dateTimeFormat_; }
  int FloatPrecision() const { return floatPrecision_; }
  const LanguageTag& AcceptLocale() const { return acceptLocale_; }
  const LanguageTag& FormatLocale() const { return formatLocale_; }
  // The IANA name of the time zone, "UTC" for the default.
  std::string TimeZoneName() const;

 private:
  MessageFormatter(LanguageTag acceptLocale, LanguageTag formatLocale)
      : acceptLocale_(std::move(acceptLocale)), formatLocale_(std::move(formatLocale)) {}

  std::string LookupText(std::string_view key) const;

  LanguageTag acceptLocale_;
  LanguageTag formatLocale_;
  std::shared_ptr<const MessageCatalog> catalog_;  // the message printer's catalogue
  std::optional<TimeZone> timezone_;               // none: UTC
  int floatPrecision_ = 2;
  std::string dateTimeFormat_;
};

}  // namespace plix::l10n
