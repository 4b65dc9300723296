#pragma once

// Builds an operation's input structure ("operation-input") from native
// arguments, each recorded under its native argument name ("Org").

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/bindings/native_type.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::bindings {

class StructValueBuilder {
 public:
  StructValueBuilder(StructTypePtr structType, TypeConverterPtr typeConverter)
      : structType_(std::move(structType)), typeConverter_(std::move(typeConverter)) {}

  // Records an argument; a second call with the same name replaces it.
  void AddStructField(const std::string& nativeName, NativeBox value) { fields_[nativeName] = std::move(value); }
  template <class T>
  void AddStructField(const std::string& nativeName, T value) {
    AddStructField(nativeName, NativeBox::Of(std::move(value)));
  }

  // Converts every field of the structure type from the argument under its
  // native name (an argument never added is absent), then validates. A
  // failing argument's errors come back as they are.
  std::expected<std::shared_ptr<data::StructValue>, l10n::ErrorList> GetStructValue() const;

 private:
  StructTypePtr structType_;
  TypeConverterPtr typeConverter_;
  std::map<std::string, NativeBox> fields_;
};

StructValueBuilder NewStructValueBuilder(StructTypePtr structType, TypeConverterPtr typeConverter);

// One parameter of an operation: wire name, native argument name, binding type.
struct InputField {
  std::string wireName;
  std::string nativeName;
  BindingTypePtr type;
};

// An operation's input structure type: named "operation-input", bound to
// the generic structure value, without validators.
StructTypePtr NewOperationInputType(const std::vector<InputField>& fields);

}  // namespace plix::bindings
