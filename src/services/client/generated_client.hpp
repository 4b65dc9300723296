#pragma once

// The one pattern every generated client follows. A client is built from
// its description (operation_description.hpp); for each call it turns the
// native arguments into the "operation-input" structure, hands the
// operation's REST metadata to the connector, invokes the operation through
// the connector's API provider and converts the reply into the native
// output, or the error value into its typed standard error record.
//
// A client adds no locking: setting the connection metadata and invoking
// must not interleave with another call on the same connector, which is the
// connector owner's matter.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/bindings/native_type.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/core/identifiers.hpp"
#include "runtime/core/method_definition.hpp"
#include "runtime/core/method_result.hpp"
#include "runtime/protocol/client/connector.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"
#include "services/client/call_error.hpp"
#include "services/client/operation_description.hpp"

namespace qel::services::client {

using plix::protocol::client::ConnectorPtr;

// What every client of one interface shares, built once (see
// SharedDefinitionsSlot); per operation, in the description's order, its
// input type and its REST metadata as the connector receives them.
struct InterfaceDefinitions {
  plix::core::InterfaceDefinition interfaceDefinition;
  std::map<std::string, std::optional<plix::core::MethodDefinition>> methodNameToDefMap;
  std::map<std::string, plix::bindings::BindingTypePtr> errorBindingMap;
  std::vector<plix::bindings::StructTypePtr> inputTypes;
  std::vector<std::shared_ptr<const plix::protocol::OperationRestMetadata>> restMetadata;
};

class GeneratedClient {
 public:
  GeneratedClient(const Interface& description, ConnectorPtr connector);
  virtual ~GeneratedClient() = default;

  const std::string& InterfaceName() const { return interfaceName_; }
  const plix::core::InterfaceDefinition& InterfaceDefinition() const { return definitions_->interfaceDefinition; }
  const std::vector<plix::core::MethodIdentifier>& MethodIdentifiers() const {
    return definitions_->interfaceDefinition.MethodIdentifiers();
  }
  // Keyed by wire name; an entry holds no definition when its builder failed.
  // Shared by every client of the interface that has a connector.
  const std::map<std::string, std::optional<plix::core::MethodDefinition>>& MethodNameToDefMap() const {
    return definitions_->methodNameToDefMap;
  }
  // The six common standard errors plus every error any operation declares.
  const std::map<std::string, plix::bindings::BindingTypePtr>& ErrorBindingMap() const {
    return definitions_->errorBindingMap;
  }
  const plix::core::InterfaceIdentifier& InterfaceIdentifier() const { return interfaceIdentifier_; }
  const ConnectorPtr& Connector() const { return connector_; }
  const Interface& Description() const { return description_; }

  // Calls the connector's API provider with this client's interface name.
  plix::core::MethodResult Invoke(const plix::core::ExecutionContextPtr& context, const std::string& methodName,
                                  const plix::data::DataValuePtr& input);

 protected:
  // An operation with output: the arguments in the order of its parameters.
  template <class Output, class... Args>
  std::expected<Output, CallError> Call(std::string_view wireName, const Args&... args) {
    auto reply = Perform(wireName, {plix::bindings::NativeBox::Of<Args>(args)...});
    if (!reply) return std::unexpected(std::move(reply.error()));
    auto converted = reply->converter->template ConvertToNative<Output>(reply->output, reply->operation->output);
    if (!converted) return std::unexpected(JoinedError(converted.error()));
    return std::move(*converted);
  }

  // An operation without output: success as soon as no error value came.
  template <class... Args>
  std::expected<void, CallError> CallWithoutOutput(std::string_view wireName, const Args&... args) {
    auto reply = Perform(wireName, {plix::bindings::NativeBox::Of<Args>(args)...});
    if (!reply) return std::unexpected(std::move(reply.error()));
    return {};
  }

 private:
  struct Reply {
    const Operation* operation;
    plix::bindings::TypeConverterPtr converter;
    plix::data::DataValuePtr output;
  };

  // Everything of a call but the conversion of its output.
  std::expected<Reply, CallError> Perform(std::string_view wireName, std::vector<plix::bindings::NativeBox> args);
  static CallError JoinedError(const plix::l10n::ErrorList& errors);

  const Interface& description_;
  std::string interfaceName_;
  std::shared_ptr<const InterfaceDefinitions> definitions_;
  plix::core::InterfaceIdentifier interfaceIdentifier_;
  ConnectorPtr connector_;
};

}  // namespace qel::services::client
