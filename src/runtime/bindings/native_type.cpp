/*
 * Gives a readable C++ type name through the ABI's demangler, or the raw name when demangling
 * fails.
 */
#include "runtime/bindings/native_type.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace plix::bindings::native_detail {

std::string Demangle(const std::type_info& id) {
  int status = 0;
  // The demangler returns malloc memory, hence std::free.
  std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(id.name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(id.name());
}

}  // namespace plix::bindings::native_detail
