/*
 * Builds message texts from catalogue entries and formats numbers and date-times. Named and
 * positional messages share LookupText, which yields a text even for an unknown key, so problems
 * with a message are logged or shown in its text, not returned as errors. FormatInterfaceParam
 * picks the formatting by the type held, using the precision, date-time format and zone that New
 * has set.
 */
#include "runtime/l10n/message_formatter.hpp"

#include <date/date.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "runtime/l10n/date_time_formats.hpp"
#include "runtime/log/logger.hpp"

namespace plix::l10n {

MessageFormatter MessageFormatter::New(const std::optional<LanguageTag>& acceptLocale,
                                       const std::optional<LanguageTag>& formatLocale, std::optional<TimeZone> timezone,
                                       std::shared_ptr<const MessageCatalog> catalog,
                                       const std::optional<std::string>& dateTimeFormat, std::optional<int> precision) {
  LanguageTag accept = English();
  // A locale the catalogue lacks is replaced by English. The format locale is not checked this
  // way; when absent it takes the language chosen here.
  if (acceptLocale && catalog && catalog->HasLanguage(*acceptLocale)) accept = *acceptLocale;
  MessageFormatter formatter(accept, formatLocale.value_or(accept));
  formatter.catalog_ = std::move(catalog);
  formatter.timezone_ = std::move(timezone);
  formatter.floatPrecision_ = precision.value_or(2);
  formatter.dateTimeFormat_ = dateTimeFormat.value_or(std::string(kDefaultDateTimeFormat));
  log::RuntimeLogger().Infof("Message formatter created for %v, %v, %v, %v, %v", formatter.acceptLocale_.String(),
                             formatter.formatLocale_.String(), formatter.TimeZoneName(), formatter.floatPrecision_,
                             formatter.dateTimeFormat_);
  return formatter;
}

std::string MessageFormatter::TimeZoneName() const { return timezone_ ? timezone_->Name() : std::string("UTC"); }

std::string MessageFormatter::LookupText(std::string_view key) const {
  if (catalog_) {
    if (auto text = catalog_->Lookup(acceptLocale_, key)) return *text;
  }
  // The built-in wording serves when there is no catalogue or it has no entry for unknown keys.
  // The text is a format string whose %s receives the key.
  std::string unknown(kInvalidMessageIdText);
  if (catalog_) {
    if (auto text = catalog_->Lookup(acceptLocale_, kInvalidMessageIdKey)) unknown = *text;
  }
  return log::Format(unknown, key);
}

std::string MessageFormatter::GetLocalizedMessage(std::string_view key, const ErrorArgs& params) const {
  std::string text = LookupText(key);
  for (const auto& [name, value] : params) {
    // A parameter the text does not mention is logged, and the message is still built.
    if (text.find(name) == std::string::npos) {
      log::RuntimeLogger().Errorf("Error constructing message %s: Invalid parameter %s", key, name);
    }
    const std::string placeholder = "{" + name + "}";
    // The search resumes behind the inserted value, so a value containing its own placeholder is
    // not expanded again and the loop ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  // A remaining '{' is taken as a placeholder nobody filled; it is logged and stays in the
  // returned text.
  if (text.find('{') != std::string::npos) {
    log::RuntimeLogger().Errorf("Error constructing message %s: Insufficient parameters provided for message %s", key,
                                text);
  }
  return text;
}

std::string MessageFormatter::GetPositionalArgMessage(std::string_view key, std::span<const log::PrintArg> args) const {
  return log::Sprintf(LookupText(key), args);
}

std::string MessageFormatter::FormatFloat(double value, std::optional<int> precision) const {
  // A negative precision counts as 0 decimals.
  const int decimals = std::max(0, precision.value_or(floatPrecision_));
  if (!std::isfinite(value)) return log::DoubleText(value);
  // The largest double has 309 digits before the point, so with sign, point and 2 decimals it
  // takes 313 characters. Only a precision above 201 can overflow the buffer; to_chars then
  // reports an error and DoubleText takes over.
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return log::DoubleText(value);
  return std::string(buf, end);
}

std::string MessageFormatter::FormatDateTime(DateTime value, std::optional<std::string_view> formatName) const {
  const auto layout = DateTimeLayout(formatName.value_or(dateTimeFormat_));
  if (!layout) return "";
  const std::string fmt(*layout);
  // Whole seconds keep %S free of fraction digits. Flooring rounds to the earlier second for times
  // before 1970 too.
  const auto seconds = date::floor<std::chrono::seconds>(value);
  if (!timezone_) return date::format(fmt, seconds);  // a sys_time prints its zone as UTC
  const ZoneOffset zone = timezone_->At(seconds);
  // With an offset of two hours, 12:00 UTC becomes 14:00 local. A local time carries no zone of
  // its own, so the abbreviation and offset are passed to to_stream for %Z.
  const date::local_seconds local{seconds.time_since_epoch() + zone.offset};
  std::ostringstream out;
  date::to_stream(out, fmt.c_str(), local, &zone.abbreviation, &zone.offset);
  return out.str();
}

std::string MessageFormatter::FormatInterfaceParam(const InterfaceParam& value) const {
  // An alternative added to InterfaceParam needs its own overload here; without one the call fails
  // to compile or converts the value to another type.
  struct Visitor {
    const MessageFormatter& f;
    std::string operator()(std::monostate) const { return "<nil>"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t n) const { return std::to_string(n); }
    std::string operator()(std::uint64_t n) const { return std::to_string(n); }
    std::string operator()(float d) const { return f.FormatFloat(d); }
    std::string operator()(double d) const { return f.FormatFloat(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(DateTime t) const { return f.FormatDateTime(t); }
  };
  return std::visit(Visitor{*this}, value);
}

}  // namespace plix::l10n
