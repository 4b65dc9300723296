// The host's certificate, decoded once. gRPC reads it from PEM as the one
// trusted root when it builds the TLS context (before the handshake line),
// and TLS decodes it again from the host's Certificate message in the
// handshake; OpenSSL 3.0 sets up a decoder for the public key at every
// decode, about a fourteenth of a start's work each time. The binary is
// linked with --wrap=d2i_X509 (cmake/QelPluginLink.cmake): a decode of
// exactly the bytes of a certificate read as trusted gives that certificate
// (another reference to the same object, whose content is the same), and
// any other bytes are decoded as before. Trust is unchanged: the handshake
// still verifies the certificate it got against the trusted store, and the
// peer must still sign the handshake with that certificate's key.
#include "plugin_link/tls_host_certificate.hpp"

#include <openssl/x509.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace plugin_link {
namespace {

struct Trusted {
  std::string der;
  X509* certificate;  // a reference of our own, kept for the process's life
};

struct TrustedCertificates {
  std::mutex lock;
  std::vector<Trusted> read;
};

TrustedCertificates& Registry() {
  static auto* registry = new TrustedCertificates;  // never destroyed: TLS may decode at exit
  return *registry;
}

// Another reference to the trusted certificate whose encoding is exactly
// these bytes, or null.
X509* TrustedWithEncoding(const unsigned char* der, long length) {
  if (!der || length <= 0) return nullptr;
  TrustedCertificates& registry = Registry();
  const std::lock_guard hold(registry.lock);
  for (const Trusted& trusted : registry.read) {
    if (trusted.der.size() == static_cast<std::size_t>(length) &&
        std::memcmp(trusted.der.data(), der, trusted.der.size()) == 0 && X509_up_ref(trusted.certificate) == 1) {
      return trusted.certificate;
    }
  }
  return nullptr;
}

}  // namespace

void RememberTrustedCertificate(X509* certificate) {
  unsigned char* der = nullptr;
  const int size = i2d_X509(certificate, &der);
  if (size <= 0) return;
  std::string encoding(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
  OPENSSL_free(der);
  TrustedCertificates& registry = Registry();
  const std::lock_guard hold(registry.lock);
  for (const Trusted& trusted : registry.read) {
    if (trusted.der == encoding) return;
  }
  if (X509_up_ref(certificate) != 1) return;
  registry.read.push_back({std::move(encoding), certificate});
}

}  // namespace plugin_link

extern "C" {

X509* __real_d2i_X509(X509** out, const unsigned char** in, long length);

X509* __wrap_d2i_X509(X509** out, const unsigned char** in, long length) {
  X509* trusted = in ? plugin_link::TrustedWithEncoding(*in, length) : nullptr;
  if (!trusted) return __real_d2i_X509(out, in, length);
  // As a decode into *out would: the caller's object gives way to the result.
  if (out) {
    X509_free(*out);
    *out = trusted;
  }
  *in += length;
  return trusted;
}

}  // extern "C"
