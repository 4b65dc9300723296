#pragma once

// The declarative description of a generated client: its interface and,
// per operation, the parameters with where each travels, the HTTP mapping,
// the output and the declared standard errors. Every client is one such
// description plus thin typed methods; the call path itself is shared
// (GeneratedClient).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/bindings/binding_types.hpp"
#include "services/client/naming.hpp"

namespace qel::services::client {

// The two generations of clients differ in their method identifier names,
// their error-header map and their connection metadata.
enum class Generation {
  Qel,                 // identifiers carry the wire name
  NetworkIntegration,  // identifiers carry the lower camel case name
};

enum class Place { Path, Query, Body };

struct Parameter {
  std::string canonicalName;        // "linked_account_path_id"
  std::string nativeName;           // "LinkedAccountPathId"
  plix::bindings::BindingTypePtr type;
  Place place = Place::Path;
  std::string wireName;             // placeholder or query key; empty for the body
};

// A path parameter fills the placeholder of its own name unless told another.
template <class Spec>
Parameter PathParam(std::string canonicalName, Spec type, std::string placeholder = "") {
  std::string wire = placeholder.empty() ? canonicalName : std::move(placeholder);
  return {canonicalName, UpperCamel(canonicalName), type.Build(), Place::Path, std::move(wire)};
}

template <class Spec>
Parameter QueryParam(std::string canonicalName, std::string key, Spec type) {
  return {canonicalName, UpperCamel(canonicalName), type.Build(), Place::Query, std::move(key)};
}

template <class Spec>
Parameter BodyParam(std::string canonicalName, Spec type) {
  return {canonicalName, UpperCamel(canonicalName), type.Build(), Place::Body, ""};
}

// A standard error an operation declares, with the status its metadata
// carries for it.
struct DeclaredError {
  std::string typeName;    // "NotFound"
  std::string identifier;  // "com.zandor.plix.std.errors.not_found"
  std::function<plix::bindings::BindingTypePtr()> bindingType;
  std::int64_t status = 0;
};

struct Operation {
  std::string wireName;  // "get", "attach_vif"
  std::string httpMethod;
  std::string urlTemplate;
  std::int64_t successCode = 200;
  std::vector<Parameter> params;
  plix::bindings::BindingTypePtr output;  // VoidType for operations without output
  std::vector<DeclaredError> errors;
};

struct InterfaceDefinitions;  // generated_client.hpp

// Where a description keeps what every client built on it shares (its
// method definitions, error bindings, input types and REST metadata): built
// by the first such client, read-only afterwards. A copy, or a description
// assigned to, starts without it; a description is not changed once a
// client has been built on it.
class SharedDefinitionsSlot {
 public:
  SharedDefinitionsSlot() = default;
  SharedDefinitionsSlot(const SharedDefinitionsSlot&) {}
  SharedDefinitionsSlot& operator=(const SharedDefinitionsSlot&);
  ~SharedDefinitionsSlot();

  // The shared definitions, built by `build` under the slot's lock the
  // first time.
  std::shared_ptr<const InterfaceDefinitions> GetOrBuild(
      const std::function<std::shared_ptr<const InterfaceDefinitions>()>& build) const;

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const InterfaceDefinitions> definitions_;
};

struct Interface {
  std::string className;  // "DefaultSddcsClient"
  std::string name;       // "com.zandor.qel.orgs.sddcs"
  Generation generation = Generation::Qel;
  std::vector<Operation> operations;  // in the constructor's order
  SharedDefinitionsSlot shared = {};

  // The operation of that wire name, or null.
  const Operation* Find(std::string_view wireName) const;
};

// The method name an identifier and a definition carry.
std::string IdentifierName(Generation generation, const Operation& operation);

}  // namespace qel::services::client
