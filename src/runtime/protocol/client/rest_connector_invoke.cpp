// Performing a call over HTTP: the input is serialized by the connection
// metadata's REST mapping, sent with the connector's HTTP client, and the
// reply (or the transport failure) becomes the call's result or standard
// error value.

#include <algorithm>
#include <cctype>

#include "runtime/bindings/std_error_values.hpp"
#include "runtime/common/operation_id.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"
#include "runtime/data/serializers/rest/request_serializer.hpp"
#include "runtime/data/serializers/rest/response_deserializer.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/lib/rest/url_wire_form.hpp"
#include "runtime/log/logger.hpp"
#include "runtime/protocol/client/rest_connector.hpp"
#include "runtime/protocol/client/rest_user_agent.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"

namespace plix::protocol::client {
namespace {

constexpr const char* kInvalidRequest = "com.zandor.plix.std.errors.invalid_request";
constexpr const char* kServiceUnavailable = "com.zandor.plix.std.errors.service_unavailable";
constexpr const char* kTimedOut = "com.zandor.plix.std.errors.timed_out";
constexpr const char* kUnauthenticated = "com.zandor.plix.std.errors.unauthenticated";
constexpr const char* kInternalServerError = "com.zandor.plix.std.errors.internal_server_error";

constexpr const char* kDefaultContentType = "application/json";
constexpr const char* kContextHeaderPrefix = "plix-ctx-";
constexpr const char* kSessionHeader = "zandor-api-session-id";

// A failed call: the standard error `errorName` with one message, made
// from the runtime error `key` (which logs its text).
core::MethodResult Fail(const char* errorName, const std::string& key, const l10n::ErrorArgs& args = {}) {
  const l10n::Error message = l10n::NewRuntimeError(key, args);
  return core::MethodResult::Failure(
      bindings::CreateErrorValueFromMessages(*bindings::StdErrorDefinition(errorName), l10n::ErrorList{message}));
}

// The message that follows a transport failure's own: its full text (the
// method, the URL and what happened) under a key that tells the failure
// kind, so that a reader of the error can say which setting governs it.
const char* TransportDetailKey(const rest::TransportError& error) {
  switch (error.kind) {
    case rest::TransportFailure::kConnectionRefused: return "plix.protocol.client.transport.refused";
    case rest::TransportFailure::kTimedOut: return "plix.protocol.client.transport.connect_timeout";
    case rest::TransportFailure::kStalled: return "plix.protocol.client.transport.stalled";
    case rest::TransportFailure::kCertificateInvalid: return "plix.protocol.client.transport.certificate";
    case rest::TransportFailure::kResponseBody: return "plix.protocol.client.transport.response_body";
    case rest::TransportFailure::kTimeLimitExceeded:
      return error.callerDeadline ? "plix.protocol.client.transport.deadline"
                                  : "plix.protocol.client.transport.time_limit";
    case rest::TransportFailure::kCancelled: return "plix.protocol.client.transport.cancelled";
    case rest::TransportFailure::kReplyTooLarge: return "plix.protocol.client.transport.reply_too_large";
    case rest::TransportFailure::kInvalidRequest: return "plix.protocol.client.transport.invalid_request";
    case rest::TransportFailure::kOther: break;
  }
  return "plix.protocol.client.transport.other";
}

// The standard error of a transport failure, with its message, then the
// failure's full text.
core::MethodResult TransportFailed(const rest::TransportError& error) {
  const char* name = kInvalidRequest;
  std::string key = "plix.protocol.client.request.error";
  l10n::ErrorArgs args = {{"errMsg", error.message}};
  switch (error.kind) {
    case rest::TransportFailure::kConnectionRefused:
      name = kServiceUnavailable, key = "plix.server.unavailable", args = {};
      break;
    case rest::TransportFailure::kTimedOut:
    case rest::TransportFailure::kStalled:  // a network read that timed out
      name = kTimedOut, key = "plix.server.timedout", args = {};
      break;
    case rest::TransportFailure::kCertificateInvalid:
      name = kUnauthenticated, key = "plix.security.authentication.certificate.invalid", args = {};
      break;
    case rest::TransportFailure::kResponseBody:
      name = kInternalServerError, key = "plix.protocol.client.response.error", args = {};
      break;
    case rest::TransportFailure::kTimeLimitExceeded:
    case rest::TransportFailure::kCancelled:
    case rest::TransportFailure::kReplyTooLarge:  // the message says which limit
    case rest::TransportFailure::kInvalidRequest:
    case rest::TransportFailure::kOther: break;
  }
  const l10n::ErrorList messages{l10n::NewRuntimeError(key, args),
                                 l10n::NewRuntimeError(TransportDetailKey(error), {{"errMsg", error.message}})};
  return core::MethodResult::Failure(
      bindings::CreateErrorValueFromMessages(*bindings::StdErrorDefinition(name), messages));
}

// The metadata as the generated client stored it: by value or shared.
const OperationRestMetadata* AsRestMetadata(const std::any& value) {
  if (const auto* md = std::any_cast<OperationRestMetadata>(&value)) return md;
  if (const auto* md = std::any_cast<std::shared_ptr<const OperationRestMetadata>>(&value)) return md->get();
  if (const auto* md = std::any_cast<std::shared_ptr<OperationRestMetadata>>(&value)) return md->get();
  return nullptr;
}

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Headers of the request: parameters and credentials, the default content
// type, the user agent, the application context and the session id.
rest::HttpHeaders RequestHeaders(const rest::Request& serialized, bool defaultContentType,
                                 const core::ExecutionContext& context) {
  rest::HttpHeaders headers;
  for (const auto& [name, value] : serialized.InputHeaders()) headers.Set(name, value);
  if (!headers.Has("Content-Type") && defaultContentType) headers.Set("Content-Type", kDefaultContentType);
  headers.Set("User-Agent", RestUserAgent());

  if (const auto& application = context.ApplicationContext()) {
    for (const auto& [key, value] : application->GetAllProperties()) {
      if (!value) continue;
      const std::string name = Lower(key);
      if (name == "user-agent")
        headers.Set("User-Agent", *value + " " + RestUserAgent());
      else if (name == "accept-language")
        headers.Set("Accept-Language", *value);
      else
        headers.Set(kContextHeaderPrefix + name, *value);
    }
  }

  if (const auto& security = context.SecurityContext()) {
    const std::any scheme = security->Property(security::kSchemeIdKey);
    const auto* schemeId = std::any_cast<std::string>(&scheme);
    if (schemeId != nullptr && *schemeId == security::kSessionIdSchemeId) {
      const std::any session = security->Property(security::kSessionIdKey);
      if (const auto* id = std::any_cast<std::string>(&session)) {
        headers.Set(kSessionHeader, *id);
      } else {
        log::RuntimeLogger().Errorf(
            "Invalid session ID in security context. Skipping setting request header. Expected string but was %s",
            rest::PropertyTypeName(session));
      }
    }
  }
  return headers;
}

}  // namespace

core::MethodResult RestConnector::Invoke(const std::string&, const std::string&, const data::DataValuePtr& input,
                                         const core::ExecutionContextPtr& givenContext) {
  const core::ExecutionContextPtr context = givenContext ? givenContext : NewExecutionContext();
  if (const auto& application = context->ApplicationContext()) common::InsertOperationId(*application);

  if (!connectionMetadata_) return Fail(kInvalidRequest, "plix.bindings.stub.rest_metadata.unavailable");
  const auto entry = connectionMetadata_->find(std::string(kRestMetadataKey));
  if (entry == connectionMetadata_->end()) return Fail(kInvalidRequest, "plix.bindings.stub.rest_metadata.unavailable");
  const OperationRestMetadata* metadata = AsRestMetadata(entry->second);
  if (metadata == nullptr) return Fail(kInvalidRequest, "plix.bindings.stub.rest_metadata.type.mismatch");

  const auto structure = data::As<data::StructValue>(input);
  if (!structure) return Fail(kInvalidRequest, "plix.protocol.server.rest.response.not_structure");

  auto serialized = rest::SerializeRequests(*structure, context.get(), metadata);
  if (!serialized) {
    return Fail(kInvalidRequest, "plix.data.serializers.json.marshall.error",
                {{"errorMessage", rest::ErrorText(serialized.error())}});
  }

  rest::HttpRequest request;
  request.method = metadata->HttpMethod();
  request.url = Url() + serialized->URLPath();
  request.body = serialized->RequestBody();
  // The URL as it goes on the wire, escapes included.
  log::RuntimeLogger().Debugf("Invoking action: %q and url: %q", request.method, rest::UrlWireForm(request.url));
  request.headers = RequestHeaders(*serialized, EnableDefaultContentType(), *context);

  auto response = HttpClient().Do(request);
  if (response && response->status == 401 && renewal_) {
    // Refused credentials: the service has not acted, so the call goes once
    // more with renewed ones, which this connector keeps for its next calls.
    if (auto renewed = renewal_->Renew(context->SecurityContext()); renewed && renewed != context->SecurityContext()) {
      context->SetSecurityContext(renewed);
      securityContext_ = std::move(renewed);
      if (auto again = rest::SerializeRequests(*structure, context.get(), metadata)) {
        request.headers = RequestHeaders(*again, EnableDefaultContentType(), *context);
        response = HttpClient().Do(request);
      }
    }
  }
  if (!response) return TransportFailed(response.error());

  auto decoded = rest::DeserializeResponse(response->status, response->body);
  if (!decoded) {
    // A reply past the value limit is refused as one past the size limit is.
    if (const auto* runtime = std::get_if<l10n::Error>(&decoded.error());
        runtime != nullptr && runtime->ID() == cleanjson::kTooManyValuesKey) {
      return Fail(kInvalidRequest, "plix.protocol.client.request.error",
                  {{"errMsg", request.method + " \"" + rest::UrlWireForm(request.url) + "\": " + runtime->Text()}});
    }
    return Fail(kInternalServerError, "plix.protocol.client.response.unmarshall.error");
  }
  if (decoded->error) return core::MethodResult::Failure(std::move(decoded->error));
  return core::MethodResult::Success(std::move(decoded->result));
}

}  // namespace plix::protocol::client
