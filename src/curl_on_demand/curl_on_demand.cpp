// libcurl's functions for the plugin binary, loading libcurl when the first
// one is called rather than when the process starts.
//
// The host starts a fresh plugin for nearly every command, and most of
// those starts only serve the schema: they never make an HTTP call. Linked
// at start, libcurl and the thirty libraries it needs (TLS back ends,
// Kerberos, LDAP, SSH, ...) are mapped, relocated and initialised every
// time, which is most of what a bare start costs. The plugin binary links
// this file instead of libcurl (cmake/QelPluginLink.cmake); each function
// here has libcurl's name and signature, loads the library once, and calls
// the real function. Only the functions the runtime calls are here: a new
// one fails the plugin's link until it is added below.
//
// Without the library, every call fails the way libcurl itself reports
// failure (a null handle, CURLE_FAILED_INIT, ...), and the reason is logged
// once on standard error, which the host keeps in its log.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "curl_on_demand/curl_library.hpp"

namespace qel::curl_on_demand {

namespace {

void* Open() {
  void* handle = dlopen(LibraryName(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "[ERROR] cannot load %s: %s\n", LibraryName(), why != nullptr ? why : "unknown error");
  }
  return handle;
}

}  // namespace

void* Library() {
  static void* const handle = Open();  // thread-safe, once
  return handle;
}

void* Symbol(const char* name) {
  void* library = Library();
  return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace qel::curl_on_demand

namespace {

// The text of every error without the library.
const char* NotLoaded() { return "libcurl could not be loaded"; }

// The real function `name`, looked up once; null without the library.
template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(qel::curl_on_demand::Symbol(name));
}

// The one argument after an option, of the type libcurl reads it as.
enum class Argument { kLong, kInt, kPointer, kFunction, kOffT };

// An easy option's number tells the type of its argument.
Argument KindOfEasyOption(CURLoption option) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return Argument::kLong;
  if (option < CURLOPTTYPE_FUNCTIONPOINT) return Argument::kPointer;
  if (option < CURLOPTTYPE_OFF_T) return Argument::kFunction;
  if (option < CURLOPTTYPE_BLOB) return Argument::kOffT;
  return Argument::kPointer;  // struct curl_blob*
}

// What to share is an int, the lock functions are functions, their data a
// pointer.
Argument KindOfShareOption(CURLSHoption option) {
  switch (option) {
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC: return Argument::kFunction;
    case CURLSHOPT_USERDATA: return Argument::kPointer;
    default: return Argument::kInt;
  }
}

// Calls `real(handle, option, <the argument>)`, the argument taken from
// `args` as the type it has.
template <typename Result, typename Handle, typename Option>
Result PassOn(Result (*real)(Handle, Option, ...), Handle handle, Option option, Argument kind, va_list args) {
  switch (kind) {
    case Argument::kLong: return real(handle, option, va_arg(args, long));
    case Argument::kInt: return real(handle, option, va_arg(args, int));
    case Argument::kFunction: return real(handle, option, va_arg(args, void (*)()));
    case Argument::kOffT: return real(handle, option, va_arg(args, curl_off_t));
    case Argument::kPointer: break;
  }
  return real(handle, option, va_arg(args, void*));
}

#define QEL_REAL(name) static auto* const real = Real<decltype(::name)>(#name);

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  QEL_REAL(curl_global_init)
  return real != nullptr ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  QEL_REAL(curl_easy_init)
  return real != nullptr ? real() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
  QEL_REAL(curl_easy_cleanup)
  if (real != nullptr) real(handle);
}

void curl_easy_reset(CURL* handle) {
  QEL_REAL(curl_easy_reset)
  if (real != nullptr) real(handle);
}

CURLcode curl_easy_perform(CURL* handle) {
  QEL_REAL(curl_easy_perform)
  return real != nullptr ? real(handle) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  QEL_REAL(curl_easy_setopt)
  if (real == nullptr) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  const CURLcode result = PassOn(real, handle, option, KindOfEasyOption(option), args);
  va_end(args);
  return result;
}

// Every piece of information is written through the one pointer given.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  QEL_REAL(curl_easy_getinfo)
  if (real == nullptr) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  const CURLcode result = PassOn(real, handle, info, Argument::kPointer, args);
  va_end(args);
  return result;
}

const char* curl_easy_strerror(CURLcode code) {
  QEL_REAL(curl_easy_strerror)
  return real != nullptr ? real(code) : NotLoaded();
}

char* curl_easy_escape(CURL* handle, const char* text, int length) {
  QEL_REAL(curl_easy_escape)
  return real != nullptr ? real(handle, text, length) : nullptr;
}

time_t curl_getdate(const char* text, const time_t* unused) {
  QEL_REAL(curl_getdate)
  return real != nullptr ? real(text, unused) : -1;
}

void curl_free(void* p) {
  QEL_REAL(curl_free)
  if (real != nullptr) real(p);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  QEL_REAL(curl_slist_append)
  return real != nullptr ? real(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  QEL_REAL(curl_slist_free_all)
  if (real != nullptr) real(list);
}

CURLSH* curl_share_init() {
  QEL_REAL(curl_share_init)
  return real != nullptr ? real() : nullptr;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
  QEL_REAL(curl_share_cleanup)
  return real != nullptr ? real(share) : CURLSHE_INVALID;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  QEL_REAL(curl_share_setopt)
  if (real == nullptr) return CURLSHE_INVALID;
  va_list args;
  va_start(args, option);
  const CURLSHcode result = PassOn(real, share, option, KindOfShareOption(option), args);
  va_end(args);
  return result;
}

CURLU* curl_url() {
  QEL_REAL(curl_url)
  return real != nullptr ? real() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  QEL_REAL(curl_url_cleanup)
  if (real != nullptr) real(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags) {
  QEL_REAL(curl_url_get)
  return real != nullptr ? real(url, part, out, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  QEL_REAL(curl_url_set)
  return real != nullptr ? real(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

const char* curl_url_strerror(CURLUcode code) {
  QEL_REAL(curl_url_strerror)
  return real != nullptr ? real(code) : NotLoaded();
}

}  // extern "C"
