/*
 * Builds the User-Agent text for REST requests, in a form such as "pLIX/<version> g++/12.2.0
 * (linux; amd64)". The preprocessor picks the system, architecture and compiler, so the text
 * describes the build target, not the machine found at run time.
 */
#include "runtime/protocol/client/rest_user_agent.hpp"

#include <algorithm>
#include <cctype>

namespace plix::protocol::client {
namespace {

constexpr const char* OperatingSystem() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
  return "unknown";
#endif
}

constexpr const char* Architecture() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown";
#endif
}

// The language runtime: the compiler and its version ("g++/12.2.0").
std::string LanguageRuntime() {
#if defined(__clang__)
  // Clang is tested first because it usually defines __GNUC__ as well.
  std::string name = "clang++";
  std::string version = __clang_version__;
#elif defined(__GNUC__)
  std::string name = "g++";
  std::string version = __VERSION__;
#else
  std::string name = "c++";
  std::string version = std::to_string(__cplusplus);
#endif
  // Only the leading version number ("12.2.0"), no vendor remarks.
  version.erase(std::find_if(version.begin(), version.end(),
                             [](char c) { return !(std::isdigit(static_cast<unsigned char>(c)) || c == '.'); }),
                version.end());
  return name + "/" + version;
}

}  // namespace

const std::string& RestUserAgent() {
  // Built on the first call and kept, so the returned reference stays valid until static objects
  // are destroyed at exit.
  static const std::string agent = std::string("pLIX/") + kRuntimeLibraryVersion + " " + LanguageRuntime() + " (" +
                                   OperatingSystem() + "; " + Architecture() + ")";
  return agent;
}

}  // namespace plix::protocol::client
