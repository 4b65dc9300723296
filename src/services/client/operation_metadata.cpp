/*
 * Turns one described operation into the two forms the runtime reads: a structure type for its
 * input and a REST metadata record. Both functions walk operation.params in declared order, and
 * the canonical name is the key that ties their results together.
 */
#include "services/client/operation_metadata.hpp"

#include "runtime/bindings/struct_value_builder.hpp"

namespace qel::services::client {

namespace bindings = plix::bindings;
namespace protocol = plix::protocol;

bindings::StructTypePtr InputType(const Operation& operation) {
  std::vector<bindings::InputField> fields;
  fields.reserve(operation.params.size());
  for (const Parameter& param : operation.params) {
    fields.push_back({param.canonicalName, param.nativeName, param.type});
  }
  return bindings::NewOperationInputType(fields);
}

protocol::OperationRestMetadata RestMetadata(Generation generation, const Operation& operation) {
  protocol::OperationRestMetadataFields f;
  for (const Parameter& param : operation.params) {
    f.fields.emplace(param.canonicalName, param.type);
    f.fieldNameMap.emplace(param.canonicalName, param.nativeName);
    f.paramsTypeMap.emplace(param.canonicalName, param.type);
    switch (param.place) {
      case Place::Path:
        f.pathParamsNameMap.emplace(param.canonicalName, param.wireName);
        // For attach_vif this puts both "vif_id" and "vifId" into paramsTypeMap, while fields and
        // fieldNameMap hold only "vif_id" for that parameter.
        f.paramsTypeMap.emplace(param.wireName, param.type);
        break;
      case Place::Query: f.queryParamsNameMap.emplace(param.canonicalName, param.wireName); break;
      // A plain assignment, so an operation can have one body parameter at most: a second would
      // replace the first.
      case Place::Body: f.bodyParamActualName = param.canonicalName; break;
    }
  }
  f.httpMethod = operation.httpMethod;
  f.urlTemplate = operation.urlTemplate;
  f.successCode = operation.successCode;
  // Only the operation's own errors get a status here; the CommonErrors list is not consulted.
  for (const DeclaredError& error : operation.errors) f.errorCodeMap.emplace(error.typeName, error.status);
  if (generation == Generation::Qel) f.errorHeadersNameMap.emplace("Unauthenticated.challenge", "WWW-Authenticate");
  return protocol::OperationRestMetadata(std::move(f));
}

}  // namespace qel::services::client
