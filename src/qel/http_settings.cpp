#include "qel/http_settings.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace qel {
namespace {

using std::chrono::milliseconds;

// Reads a limit from `name` into `limit`; zero is accepted only where it
// switches the limit off.
std::expected<void, std::string> Override(const char* name, bool zeroAllowed, milliseconds& limit) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return {};
  const std::string_view value(text);
  double seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // Up to a day: a limit is there to end a call, not to let it run forever.
  const bool valid = ec == std::errc() && end == value.data() + value.size() && std::isfinite(seconds) &&
                     seconds >= 0 && seconds <= 86400 && (zeroAllowed || seconds > 0);
  if (!valid) {
    return std::unexpected(std::string(name) + " must be a number of seconds" + (zeroAllowed ? "" : " above 0") +
                           " up to 86400, not \"" + std::string(value.substr(0, 40)) + "\"");
  }
  limit = milliseconds(static_cast<milliseconds::rep>(std::ceil(seconds * 1000)));
  return {};
}

// Reads a whole number of `unit` from `least` to `most` into `target`.
template <class T>
std::expected<void, std::string> OverrideCount(const char* name, const char* unit, std::uint64_t least,
                                               std::uint64_t most, T& target) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return {};
  const std::string_view value(text);
  std::uint64_t count = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (ec != std::errc() || end != value.data() + value.size() || count < least || count > most) {
    return std::unexpected(std::string(name) + " must be a number of " + unit + " from " + std::to_string(least) +
                           " up to " + std::to_string(most) + ", not \"" + std::string(value.substr(0, 40)) + "\"");
  }
  target = static_cast<T>(count);
  return {};
}

std::string EnvironmentText(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? text : "";
}

}  // namespace

std::expected<plix::rest::HttpClientSettings, std::string> HttpSettingsFromEnvironment() {
  plix::rest::HttpClientSettings settings;
  for (auto result : {Override(kRequestTimeoutEnv, true, settings.timeout),
                      Override(kConnectTimeoutEnv, false, settings.connectTimeout),
                      Override(kStallTimeoutEnv, true, settings.stallTimeout),
                      // From 1 KiB (less would fail ordinary replies) to 4 GiB.
                      OverrideCount(kMaxReplyBytesEnv, "bytes", 1024, std::uint64_t{4} << 30, settings.maxReplyBytes),
                      OverrideCount(kRetryAttemptsEnv, "tries", 1, 10, settings.transientRetry.maxAttempts)}) {
    if (!result) return std::unexpected(result.error());
  }
  settings.extraCaFile = EnvironmentText(kCertFileEnv);
  settings.extraCaDirs = EnvironmentText(kCertDirEnv);
  return settings;
}

}  // namespace qel
