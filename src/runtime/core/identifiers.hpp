/*
 * Plain value types for naming: a MethodIdentifier holds its own copy of the InterfaceIdentifier
 * it belongs to, and an InterfaceDefinition joins one interface identifier with a list of method
 * identifiers. Names are stored as given, without any check.
 */
#pragma once

// Names of interfaces and of their operations.

#include <string>
#include <string_view>
#include <vector>

namespace plix::core {

class InterfaceIdentifier {
 public:
  explicit InterfaceIdentifier(std::string interfaceName = "") : interfaceName_(std::move(interfaceName)) {}

  // The fully qualified interface name, such as "com.zandor.qel.orgs.sddcs".
  const std::string& Name() const { return interfaceName_; }
  const std::string& String() const { return interfaceName_; }
  // Compares the exact text, so names that differ only in case are different.
  bool Equals(const InterfaceIdentifier& other) const { return interfaceName_ == other.interfaceName_; }

 private:
  std::string interfaceName_;
};

class MethodIdentifier {
 public:
  // Leaves both names empty, in which case FullyQualifiedName returns just ".".
  MethodIdentifier() = default;
  MethodIdentifier(core::InterfaceIdentifier interfaceIdentifier, std::string methodName)
      : interfaceIdentifier_(std::move(interfaceIdentifier)), methodName_(std::move(methodName)) {}

  const std::string& Name() const { return methodName_; }
  // The interface's name.
  const std::string& InterfaceName() const { return interfaceIdentifier_.Name(); }
  const core::InterfaceIdentifier& Interface() const { return interfaceIdentifier_; }
  // The view points at a string literal, so it stays valid for the whole program.
  static std::string_view MethodNameDelimiter() { return "."; }
  // Interface name, ".", method name.
  std::string FullyQualifiedName() const;

 private:
  core::InterfaceIdentifier interfaceIdentifier_;
  std::string methodName_;
};

class InterfaceDefinition {
 public:
  // The methods keep the order given, and nothing checks that their interface matches id.
  InterfaceDefinition(core::InterfaceIdentifier id, std::vector<MethodIdentifier> methodIds)
      : id_(std::move(id)), methodIds_(std::move(methodIds)) {}

  const core::InterfaceIdentifier& Identifier() const { return id_; }
  // The reference is valid only as long as this definition exists.
  const std::vector<MethodIdentifier>& MethodIdentifiers() const { return methodIds_; }
  // Compares the interface identifiers only.
  bool Equals(const InterfaceDefinition& other) const { return id_.Equals(other.id_); }

 private:
  core::InterfaceIdentifier id_;
  std::vector<MethodIdentifier> methodIds_;
};

}  // namespace plix::core
