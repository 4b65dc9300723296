/*
 * Appends to the text of a failed call, in round brackets, a hint at the setting that governs the
 * failure. Both entry points reduce the failure to a kind word for transportHint: kindOf derives
 * it from a transport error, while a service call's error carries it as the tail of a message
 * identifier. The words from both sources therefore have to agree with those transportHint
 * compares. A failure without a matching hint keeps its text unchanged.
 */
#include "qel/service_error_text.hpp"

#include <string_view>

#include "qel/http_settings.hpp"

namespace qel {
namespace {

constexpr std::string_view kTransportKeyPrefix = "plix.protocol.client.transport.";

// The provider setting that chose the address in a failure's text, by the
// paths each endpoint serves.
std::string addressSetting(std::string_view text) {
  // The first match wins, so the order matters: a URL with the path /dalo/qel/x holds two of these
  // markers and is put down to dalo_url.
  if (text.find("/dalo/") != text.npos) return "dalo_url";
  if (text.find("/cloud-service/") != text.npos) return "grixt_reverse_proxy_url";
  if (text.find("/qel/") != text.npos) return "qel_url";
  return "";
}

std::string addressHint(std::string_view text) {
  const std::string setting = addressSetting(text);
  return setting.empty() ? "" : "the address comes from " + setting;
}

// What to look at for each kind of transport failure.
std::string transportHint(std::string_view kind, std::string_view text) {
  if (kind == "refused" || kind == "other") return addressHint(text);
  if (kind == "connect_timeout") {
    std::string hint = addressHint(text);
    // Without a recognised path the address part is dropped together with its semicolon, leaving
    // the limit's name alone.
    return (hint.empty() ? "" : hint + "; ") + kConnectTimeoutEnv + " sets the connect limit";
  }
  if (kind == "stalled") return std::string(kStallTimeoutEnv) + " sets the stall limit";
  if (kind == "time_limit") return std::string(kRequestTimeoutEnv) + " sets the request time limit";
  if (kind == "deadline") return "the operation's time ran out; the resource's timeouts block sets it";
  if (kind == "cancelled") return "cancelled by the host: the run was interrupted or stopped";
  if (kind == "reply_too_large") return std::string(kMaxReplyBytesEnv) + " sets the reply size limit";
  if (kind == "certificate") {
    return std::string(kCertFileEnv) + " and " + kCertDirEnv + " name certificate authorities to trust";
  }
  // Kinds with no setting to point at, such as response_body and invalid_request, end here, as
  // does a word this chain does not know.
  return "";
}

std::string withHint(std::string text, const std::string& hint) {
  return hint.empty() ? text : text + " (" + hint + ")";
}

// The kind names of the runtime's transport failure messages.
std::string_view kindOf(const plix::rest::TransportError& error) {
  using plix::rest::TransportFailure;
  switch (error.kind) {
    case TransportFailure::kConnectionRefused: return "refused";
    case TransportFailure::kTimedOut: return "connect_timeout";
    case TransportFailure::kStalled: return "stalled";
    case TransportFailure::kCertificateInvalid: return "certificate";
    case TransportFailure::kResponseBody: return "response_body";
    // One failure kind splits in two, because a deadline set by the caller and the request's own
    // time limit are governed by different settings.
    case TransportFailure::kTimeLimitExceeded: return error.callerDeadline ? "deadline" : "time_limit";
    case TransportFailure::kCancelled: return "cancelled";
    case TransportFailure::kReplyTooLarge: return "reply_too_large";
    case TransportFailure::kInvalidRequest: return "invalid_request";
    case TransportFailure::kOther: break;
  }
  return "other";
}

}  // namespace

std::string transportErrorText(const plix::rest::TransportError& error) {
  return withHint(error.message, transportHint(kindOf(error), error.message));
}

std::string serviceErrorText(const qel::services::client::CallError& error) {
  std::string text = error.TextWithDetail();
  const plix::stderrors::StandardError* record = error.Cause();
  if (record == nullptr) return text;
  for (const auto& message : record->Messages) {
    // The first message with a transport key decides: plix.protocol.client.transport.stalled
    // yields the kind "stalled". The address is then sought in that message's own text, not in the
    // full error text.
    if (!message.Id.starts_with(kTransportKeyPrefix)) continue;
    return withHint(std::move(text), transportHint(std::string_view(message.Id).substr(kTransportKeyPrefix.size()),
                                                   message.DefaultMessage));
  }
  return text;
}

}  // namespace qel
