#pragma once

#include <string>

namespace plix::protocol::client {

// The runtime library's version as the user agent names it.
inline constexpr const char* kRuntimeLibraryVersion = "2.100.0";

// "pLIX/2.100.0 <language runtime>/<version> (<os>; <architecture>)", for
// example "pLIX/2.100.0 g++/12.2.0 (linux; amd64)": the compiler this
// program was built with and the platform it was built for, in lower case.
const std::string& RestUserAgent();

}  // namespace plix::protocol::client
