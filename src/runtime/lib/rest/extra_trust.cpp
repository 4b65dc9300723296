#include "runtime/lib/rest/extra_trust.hpp"

#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <string>

namespace plix::rest::detail {
namespace {

// The functions of the OpenSSL the transport itself uses. A binary may link
// a copy of OpenSSL of its own beside the shared one libcurl loads; the
// context handed to the callback is then the shared copy's, and only its
// functions may touch it. They are looked up in the shared library (loaded
// by then: libcurl is opening a TLS connection with it); where the binary
// links the shared library itself, they are the ones it calls anyway.
static_assert(OPENSSL_VERSION_MAJOR == 3, "the transport's TLS library is looked up as libssl.so.3");
constexpr const char* kTransportTlsLibrary = "libssl.so.3";

struct TransportTls {
  decltype(&SSL_CTX_get_cert_store) getCertStore = nullptr;
  decltype(&X509_STORE_load_file) loadFile = nullptr;
  decltype(&X509_STORE_add_lookup) addLookup = nullptr;
  decltype(&X509_LOOKUP_hash_dir) hashDir = nullptr;
  decltype(&X509_LOOKUP_ctrl) lookupControl = nullptr;

  bool complete() const { return getCertStore && loadFile && addLookup && hashDir && lookupControl; }
};

template <typename Function>
void Resolve(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
}

TransportTls LoadTransportTls() {
  TransportTls tls;
  void* library = dlopen(kTransportTlsLibrary, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return tls;
  // dlsym on the library's handle also searches what it depends on (libcrypto).
  Resolve(library, "SSL_CTX_get_cert_store", tls.getCertStore);
  Resolve(library, "X509_STORE_load_file", tls.loadFile);
  Resolve(library, "X509_STORE_add_lookup", tls.addLookup);
  Resolve(library, "X509_LOOKUP_hash_dir", tls.hashDir);
  Resolve(library, "X509_LOOKUP_ctrl", tls.lookupControl);
  return tls;  // the handle stays open: the library stays loaded with libcurl anyway
}

const TransportTls& Tls() {
  static const TransportTls tls = LoadTransportTls();  // thread-safe, once
  return tls;
}

// Runs once the transport has loaded its own authorities into the new
// connection's store, before the handshake.
CURLcode AddToStore(CURL*, void* sslContext, void* data) {
  auto* trust = static_cast<ExtraTrust*>(data);
  const TransportTls& tls = Tls();
  if (!tls.complete()) {
    trust->failure =
        std::string("cannot add trusted certificates: the transport's ") + kTransportTlsLibrary + " is not loaded";
    return CURLE_SSL_CERTPROBLEM;
  }
  X509_STORE* store = tls.getCertStore(static_cast<SSL_CTX*>(sslContext));
  if (store == nullptr) return CURLE_SSL_CERTPROBLEM;
  // Loading the same certificates or directories again leaves the store as
  // it was, so a store the transport keeps between connections stays small.
  if (!trust->file->empty() && tls.loadFile(store, trust->file->c_str()) != 1) {
    trust->failure = "cannot load trusted certificates from \"" + *trust->file + "\"";
    return CURLE_SSL_CACERT_BADFILE;
  }
  if (!trust->dirs->empty()) {
    X509_LOOKUP* lookup = tls.addLookup(store, tls.hashDir());
    if (lookup == nullptr ||
        tls.lookupControl(lookup, X509_L_ADD_DIR, trust->dirs->c_str(), X509_FILETYPE_PEM, nullptr) != 1) {
      trust->failure = "cannot use the certificate directories \"" + *trust->dirs + "\"";
      return CURLE_SSL_CACERT_BADFILE;
    }
  }
  return CURLE_OK;
}

}  // namespace

void InstallExtraTrust(void* curl, ExtraTrust& trust) {
  if (trust.file->empty() && trust.dirs->empty()) return;
  curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_SSL_CTX_FUNCTION, &AddToStore);
  curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_SSL_CTX_DATA, &trust);
}

}  // namespace plix::rest::detail
