#include "services/client/generated_client.hpp"

#include <any>
#include <utility>

#include "lib/plix/std/errors/error_detail.hpp"
#include "lib/plix/std/errors/standard_errors.hpp"
#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/struct_value_builder.hpp"
#include "runtime/data/list_value.hpp"
#include "runtime/data/optional_value.hpp"
#include "runtime/data/struct_definition.hpp"
#include "runtime/log/logger.hpp"
#include "services/client/operation_metadata.hpp"
#include "services/client/standard_errors.hpp"

namespace qel::services::client {

namespace bindings = plix::bindings;
namespace core = plix::core;
namespace data = plix::data;

namespace {

std::vector<core::MethodIdentifier> IdentifiersOf(const Interface& description) {
  const core::InterfaceIdentifier id(description.name);
  std::vector<core::MethodIdentifier> ids;
  for (const Operation& operation : description.operations) {
    ids.emplace_back(id, IdentifierName(description.generation, operation));
  }
  return ids;
}

// A failure reply's body arrives as the error's "data": the void value for
// an empty body, whatever JSON value the body held otherwise. The records'
// "data" is an optional structure, which anything but an object would fail.
// A body that is no JSON object (an empty one, a proxy's "Not Found")
// carries no data, so it converts as absent and the status's error stands.
std::shared_ptr<data::ErrorValue> WithStructureDataOnly(const std::shared_ptr<data::ErrorValue>& error) {
  auto found = error->Fields().find("data");
  if (found == error->Fields().end() || !found->second || found->second->Type() == data::DataType::Structure ||
      found->second->Type() == data::DataType::Optional) {
    return error;
  }
  data::FieldTable fields = error->Fields();
  fields["data"] = std::make_shared<data::OptionalValue>(nullptr);
  return data::NewErrorValue(error->Name(), std::move(fields));
}

// The identifier of a standard error value and what it says, for a failure
// that has no binding type to convert the value with.
std::string CauseOf(const plix::stderrors::StandardError& error) {
  const std::string detail = plix::stderrors::Detail(error);
  return detail.empty() ? error.Text() : error.Text() + ": " + detail;
}

}  // namespace

namespace {

// The method definition of one operation, adding its declared errors to the
// error binding map; none, with the failing part logged, when a binding type
// yields no data definition, and none without a converter.
std::optional<core::MethodDefinition> BuildMethodDefinition(
    const Interface& description, const Operation& operation, const bindings::StructTypePtr& inputType,
    const bindings::TypeConverterPtr& converter, std::map<std::string, bindings::BindingTypePtr>& errorBindings) {
  if (!converter) return std::nullopt;
  const std::string where =
      description.className + "." + IdentifierName(description.generation, operation) + " method's ";
  auto input = converter->ConvertToDataDefinition(inputType);
  auto output = converter->ConvertToDataDefinition(operation.output);
  if (!input) {
    plix::log::RuntimeLogger().Errorf("Error in ConvertToDataDefinition for %sinput - %s", where,
                                      bindings::PLIXerrorsToError(input.error()).Text());
    return std::nullopt;
  }
  if (!output) {
    plix::log::RuntimeLogger().Errorf("Error in ConvertToDataDefinition for %soutput - %s", where,
                                      bindings::PLIXerrorsToError(output.error()).Text());
    return std::nullopt;
  }
  std::vector<core::ErrorDefinitionPtr> errors;
  for (const DeclaredError& error : operation.errors) {
    bindings::BindingTypePtr type = error.bindingType();
    errorBindings[error.identifier] = type;
    auto definition = converter->ConvertToDataDefinition(type);
    if (!definition) {
      plix::log::RuntimeLogger().Errorf("Error in ConvertToDataDefinition for %serrors.%s error - %s", where,
                                        error.typeName, bindings::PLIXerrorsToError(definition.error()).Text());
      return std::nullopt;
    }
    errors.push_back(std::dynamic_pointer_cast<data::ErrorDefinition>(*definition));
  }
  return core::NewMethodDefinition(core::MethodIdentifier(core::InterfaceIdentifier(description.name),
                                                          IdentifierName(description.generation, operation)),
                                   *input, *output, std::move(errors));
}

// Builders run on the complete record: each adds its declared errors to the
// error binding map, which starts with the common standard errors.
std::shared_ptr<const InterfaceDefinitions> BuildDefinitions(const Interface& description,
                                                             const bindings::TypeConverterPtr& converter) {
  auto built = std::make_shared<InterfaceDefinitions>(InterfaceDefinitions{
      .interfaceDefinition =
          core::InterfaceDefinition(core::InterfaceIdentifier(description.name), IdentifiersOf(description)),
      .methodNameToDefMap = {},
      .errorBindingMap = {},
      .inputTypes = {},
      .restMetadata = {}});
  for (const DeclaredError& error : CommonErrors()) built->errorBindingMap[error.identifier] = error.bindingType();
  for (const Operation& operation : description.operations) {
    bindings::StructTypePtr inputType = InputType(operation);
    built->methodNameToDefMap[operation.wireName] =
        BuildMethodDefinition(description, operation, inputType, converter, built->errorBindingMap);
    built->inputTypes.push_back(std::move(inputType));
    built->restMetadata.push_back(
        std::make_shared<const plix::protocol::OperationRestMetadata>(RestMetadata(description.generation, operation)));
  }
  return built;
}

}  // namespace

// The first client of an interface builds what all its clients share; a
// client without a connector has no converter to build definitions with, so
// it gets its own, without any, and leaves the shared ones to a later client.
GeneratedClient::GeneratedClient(const Interface& description, ConnectorPtr connector)
    : description_(description),
      interfaceName_(description.name),
      definitions_(connector ? description.shared.GetOrBuild(
                                   [&] { return BuildDefinitions(description, connector->TypeConverter()); })
                             : BuildDefinitions(description, nullptr)),
      interfaceIdentifier_(description.name),
      connector_(std::move(connector)) {}

core::MethodResult GeneratedClient::Invoke(const core::ExecutionContextPtr& context, const std::string& methodName,
                                           const data::DataValuePtr& input) {
  return connector_->GetApiProvider()->Invoke(interfaceName_, methodName, input, context);
}

std::expected<GeneratedClient::Reply, CallError> GeneratedClient::Perform(std::string_view wireName,
                                                                          std::vector<bindings::NativeBox> args) {
  const Operation* operation = description_.Find(wireName);
  if (!operation || !connector_ || args.size() != operation->params.size()) {
    return std::unexpected(CallError::Plain(description_.className + " cannot call " + std::string(wireName)));
  }
  const auto index = static_cast<std::size_t>(operation - description_.operations.data());
  bindings::TypeConverterPtr converter = connector_->TypeConverter();

  bindings::StructValueBuilder builder = bindings::NewStructValueBuilder(definitions_->inputTypes[index], converter);
  for (std::size_t i = 0; i < args.size(); ++i) builder.AddStructField(operation->params[i].nativeName, args[i]);
  auto input = builder.GetStructValue();
  if (!input) return std::unexpected(JoinedError(input.error()));

  plix::protocol::client::ConnectionMetadata metadata;
  metadata.emplace(std::string(plix::protocol::client::kRestMetadataKey), std::any(definitions_->restMetadata[index]));
  if (description_.generation == Generation::NetworkIntegration)
    metadata.emplace("isStreamingResponse", std::any(false));
  connector_->SetConnectionMetadata(std::move(metadata));
  core::ExecutionContextPtr context = connector_->NewExecutionContext();

  core::MethodResult result = Invoke(context, operation->wireName, *input);
  if (const std::shared_ptr<data::ErrorValue>& error = result.Error()) {
    // An identifier no operation of this client declares has no binding
    // type here; the converter then reports the missing type.
    const auto& errorBindings = definitions_->errorBindingMap;
    auto found = errorBindings.find(error->Name());
    bindings::BindingTypePtr type = found == errorBindings.end() ? nullptr : found->second;
    auto record = plix::stderrors::ConvertToStandardError(*converter, WithStructureDataOnly(error), type);
    if (!record) {
      CallError failure = JoinedError(record.error());
      // The undeclared error is the real cause: name it, or the user cannot act.
      if (!type) {
        auto cause = std::make_shared<const plix::stderrors::UntypedStandardError>(*error);
        failure = CallError::Untyped(failure.Text() + " [" + CauseOf(*cause) + "]", cause);
      }
      return std::unexpected(std::move(failure));
    }
    return std::unexpected(CallError::Standard(std::move(*record)));
  }
  return Reply{operation, std::move(converter), result.Output()};
}

CallError GeneratedClient::JoinedError(const plix::l10n::ErrorList& errors) {
  return CallError::Plain(bindings::PLIXerrorsToError(errors).Text());
}

}  // namespace qel::services::client
