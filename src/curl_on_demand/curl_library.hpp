// The libcurl that the plugin loads on first use (curl_on_demand.cpp).
#pragma once

namespace qel::curl_on_demand {

// The shared object to load: libcurl's soname, the library the binary was
// built against. Defined alone in its own file, so that a test can link
// another name in its place.
const char* LibraryName();

// The library, loaded on the first call; null when it cannot be loaded.
void* Library();

// A function of the library by name; null without the library.
void* Symbol(const char* name);

}  // namespace qel::curl_on_demand
