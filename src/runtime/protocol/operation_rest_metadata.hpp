#pragma once

// One operation's REST mapping: method, path template and which input
// fields travel in the path, the query, headers or the body. Built afresh
// by a generated client for each call and read-only afterwards.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bindings/binding_types.hpp"

namespace plix::protocol {

using BindingTypeMap = std::map<std::string, bindings::BindingTypePtr>;
using NameMap = std::map<std::string, std::string>;

// The record's fields, in their order; meant for designated initialisers.
struct OperationRestMetadataFields {
  BindingTypeMap fields{};            // input field wire name -> binding type
  NameMap fieldNameMap{};             // input field wire name -> native name
  BindingTypeMap paramsTypeMap{};     // carried, not read
  NameMap pathParamsNameMap{};        // field name (may be dotted) -> placeholder name
  NameMap queryParamsNameMap{};       // field name -> query parameter name
  NameMap headerParamsNameMap{};      // field name -> header name
  std::string dispatchParam{};        // "name=value" put first in the query, or empty
  std::string bodyParamActualName{};  // the field that is the whole body, or empty
  std::string httpMethod{};
  std::string urlTemplate{};  // "/qel/api/orgs/{org}/sddcs/{sddc}", may hold a query part
  std::int64_t successCode = 0;
  std::map<std::string, std::int64_t> errorCodeMap{};  // carried, not read
  NameMap resultHeadersNameMap{};                      // carried, not read
  NameMap errorHeadersNameMap{};                       // carried, not read
};

class OperationRestMetadata {
 public:
  OperationRestMetadata() = default;
  explicit OperationRestMetadata(OperationRestMetadataFields fields) : f_(std::move(fields)) {}

  const BindingTypeMap& Fields() const { return f_.fields; }
  const NameMap& FieldNameMap() const { return f_.fieldNameMap; }
  const BindingTypeMap& ParamsTypeMap() const { return f_.paramsTypeMap; }
  const NameMap& PathParamsNameMap() const { return f_.pathParamsNameMap; }
  const NameMap& QueryParamsNameMap() const { return f_.queryParamsNameMap; }
  const NameMap& HeaderParamsNameMap() const { return f_.headerParamsNameMap; }
  const std::string& DispatchParam() const { return f_.dispatchParam; }
  const std::string& BodyParamActualName() const { return f_.bodyParamActualName; }
  const std::string& HttpMethod() const { return f_.httpMethod; }
  const std::string& UrlTemplate() const { return f_.urlTemplate; }
  std::int64_t SuccessCode() const { return f_.successCode; }
  const std::map<std::string, std::int64_t>& ErrorCodeMap() const { return f_.errorCodeMap; }
  const NameMap& ResultHeadersNameMap() const { return f_.resultHeadersNameMap; }
  const NameMap& ErrorHeadersNameMap() const { return f_.errorHeadersNameMap; }

  // The input field names of the path, query and header parameters.
  std::vector<std::string> PathVariableFieldNames() const;
  std::vector<std::string> QueryParamFieldNames() const;
  std::vector<std::string> HeaderFieldNames() const;

  // The path and query to append to the connector's base URL. pathParams
  // maps placeholder names and queryParams query parameter names to their
  // texts; values and query names are percent-encoded, so no value can
  // change the shape of the path or add a parameter. A placeholder without
  // a value stays as it is; only the first occurrence of each is filled.
  std::string GetUrlPath(const NameMap& pathParams, const NameMap& queryParams, std::string_view dispatchParam) const;

 private:
  OperationRestMetadataFields f_;
};

// RFC 3986 percent-encoding: every byte but letters, digits and "-._~" as
// "%" and two upper-case hexadecimal digits.
std::string PercentEncode(std::string_view text);

}  // namespace plix::protocol
