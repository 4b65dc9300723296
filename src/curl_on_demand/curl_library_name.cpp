#include "curl_on_demand/curl_library.hpp"

namespace qel::curl_on_demand {

// The major version in the soname is libcurl's ABI, which has not changed
// since version 7.16.
const char* LibraryName() { return "libcurl.so.4"; }

}  // namespace qel::curl_on_demand
