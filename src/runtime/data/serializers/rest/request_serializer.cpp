/*
 * Builds the parts of an HTTP request from an operation's input structure, steered by the
 * operation's metadata. SerializeRequests calls SerializeInput and then lays the authentication
 * headers over the header parameters. SerializeInput finds the body source first, turns path,
 * header and query parameters into text, encodes the body, and fills the Request last. The first
 * failure ends the work, so a caller gets a whole Request or an error.
 */
#include "runtime/data/serializers/rest/request_serializer.hpp"

#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"
#include "runtime/data/serializers/rest/authentication_headers.hpp"
#include "runtime/data/serializers/rest/nested_field_lookup.hpp"
#include "runtime/data/serializers/rest/parameter_text.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/logger.hpp"

namespace plix::rest {
namespace {

using NameMap = protocol::NameMap;

// Wire name -> text for every listed field that the input holds with a
// non-empty text; fields the lookup cannot find are left out.
std::expected<NameMap, SerializationError> ParameterTexts(const data::StructValue& input, const NameMap& names,
                                                          const protocol::OperationRestMetadata& metadata) {
  // A parameter whose text is empty, such as an unset optional, gets no entry here, the same
  // outcome as a field the lookup cannot find. A value of an unsupported kind does fail the whole
  // request.
  NameMap texts;
  for (const auto& [fieldName, wireName] : names) {
    auto value = LookupField(input, fieldName, metadata);
    if (!value) continue;
    auto text = ParameterText(*value);
    if (!text) return std::unexpected(text.error());
    // Two fields sharing a wire name leave one entry, the text of the field visited later.
    if (!text->empty()) texts.insert_or_assign(wireName, *std::move(text));
  }
  return texts;
}

// A path parameter of "." or ".." would be read as a dot segment and send
// the request elsewhere ("/orgs/o/sddcs/.." names "/orgs/o/"). Any other
// text, however many dots it holds, stays inside its own segment.
std::expected<void, SerializationError> RefuseDotSegments(const NameMap& pathTexts) {
  // The comparison is with the whole text: ".." is refused, while "..." and "a..b" pass.
  for (const auto& [wireName, text] : pathTexts) {
    if (text == "." || text == "..") {
      return std::unexpected(l10n::NewRuntimeError("plix.data.serializers.rest.path_param.dot_segment",
                                                   {{"param", wireName}, {"value", text}}));
    }
  }
  return {};
}

}  // namespace

std::expected<Request, SerializationError> SerializeInput(const data::StructValue& input,
                                                          const protocol::OperationRestMetadata* metadata) {
  if (metadata == nullptr) {
    return std::unexpected(l10n::NewRuntimeErrorNoParam("plix.data.serializers.rest.metadata.value.nil"));
  }

  data::DataValuePtr body;
  // A named body parameter makes that one field the entire JSON body; an empty name means the body
  // is gathered from the field name map further down.
  const bool bodyIsOneField = !metadata->BodyParamActualName().empty();
  if (bodyIsOneField) {
    auto field = LookupField(input, metadata->BodyParamActualName(), *metadata);
    // Unlike a path, query or header parameter, a named body field that cannot be found stops the
    // request.
    if (!field) {
      log::RuntimeLogger().Debugf("Body Param was not found, Error: %s ", ErrorText(field.error()));
      return std::unexpected(field.error());
    }
    body = *field;
  }

  auto pathTexts = ParameterTexts(input, metadata->PathParamsNameMap(), *metadata);
  if (!pathTexts) return std::unexpected(pathTexts.error());
  // This check must come before GetUrlPath puts the texts into the path.
  if (auto refused = RefuseDotSegments(*pathTexts); !refused) return std::unexpected(refused.error());
  auto headerTexts = ParameterTexts(input, metadata->HeaderParamsNameMap(), *metadata);
  if (!headerTexts) return std::unexpected(headerTexts.error());
  auto queryTexts = ParameterTexts(input, metadata->QueryParamsNameMap(), *metadata);
  if (!queryTexts) return std::unexpected(queryTexts.error());

  if (!bodyIsOneField) {
    // Every listed field the input holds, parameters included.
    auto fields = data::NewStructValue(input.Name());
    for (const auto& [fieldName, nativeName] : metadata->FieldNameMap()) {
      auto value = input.Field(fieldName);
      if (!value) {
        log::RuntimeLogger().Errorf("Input datavalue doesn't contain BodyField %s which is required ", fieldName);
        // A missing field is logged and left out of the JSON, and the request still goes ahead.
        continue;
      }
      // The key is the field's own name, not the native name it is mapped to.
      fields->SetField(fieldName, *value);
    }
    body = std::move(fields);
  }
  auto json = cleanjson::DataValueToJsonEncoder().Encode(body);
  if (!json) return std::unexpected(json.error());

  Request request;
  request.SetURLPath(metadata->GetUrlPath(*pathTexts, *queryTexts, metadata->DispatchParam()));
  request.SetInputHeaders(*headerTexts);
  request.SetRequestBody(*std::move(json));
  return request;
}

std::expected<Request, SerializationError> SerializeRequests(const data::StructValue& input,
                                                             const core::ExecutionContext* context,
                                                             const protocol::OperationRestMetadata* metadata) {
  auto request = SerializeInput(input, metadata);
  if (!request) {
    log::RuntimeLogger().Error(ErrorText(request.error()));
    return request;
  }
  // A null context becomes a null security context, so AuthenticationHeaders is called in either
  // case.
  auto headers = AuthenticationHeaders(context != nullptr ? context->SecurityContext().get() : nullptr);
  if (!headers) return std::unexpected(headers.error());
  // SetInputHeaders merges and overwrites, so adding these after the header parameters is what
  // lets authentication win a name clash.
  request->SetInputHeaders(*headers);
  return request;
}

}  // namespace plix::rest
