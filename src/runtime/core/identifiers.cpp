/*
 * Builds a method's full name: "a.b" and "get" give "a.b.get".
 */
#include "runtime/core/identifiers.hpp"

namespace plix::core {

std::string MethodIdentifier::FullyQualifiedName() const {
  std::string name = InterfaceName();
  name += MethodNameDelimiter();
  name += methodName_;
  return name;
}

}  // namespace plix::core
