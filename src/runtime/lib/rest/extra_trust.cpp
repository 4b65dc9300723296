#include "runtime/lib/rest/extra_trust.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace plix::rest::detail {
namespace {

// Runs once the transport has loaded its own authorities into the new
// connection's store, before the handshake.
CURLcode AddToStore(CURL*, void* sslContext, void* data) {
  auto* trust = static_cast<ExtraTrust*>(data);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  if (store == nullptr) return CURLE_SSL_CERTPROBLEM;
  // Loading the same certificates or directories again leaves the store as
  // it was, so a store the transport keeps between connections stays small.
  if (!trust->file->empty() && X509_STORE_load_file(store, trust->file->c_str()) != 1) {
    trust->failure = "cannot load trusted certificates from \"" + *trust->file + "\"";
    return CURLE_SSL_CACERT_BADFILE;
  }
  if (!trust->dirs->empty()) {
    X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    if (lookup == nullptr || X509_LOOKUP_add_dir(lookup, trust->dirs->c_str(), X509_FILETYPE_PEM) != 1) {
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
