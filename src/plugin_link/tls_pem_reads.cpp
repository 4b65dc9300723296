// gRPC's reads of the plugin's TLS identity. gRPC is handed the identity as
// PEM texts and decodes them again: the key once, the certificate twice
// (for the TLS context and for its subject names), and OpenSSL 3.0 sets up
// a decoder for each read, more work than making the key. The binary is
// linked with --wrap for PEM_read_bio_PrivateKey, PEM_read_bio_X509 and
// PEM_read_bio_X509_AUX (cmake/QelPluginLink.cmake), and they land here:
// a read of a text the plugin made itself gives the object it was made
// from (PrivateKeyOfPem, CertificateOfPem) and takes the text off the BIO
// as the read would; any other read is OpenSSL's.
#include <openssl/bio.h>
#include <openssl/pem.h>

#include <string_view>

#include "plugin_link/tls_host_certificate.hpp"
#include "tfplugin/internal/tls_certificate.hpp"

namespace {

// The unread part of a memory BIO (what gRPC reads from), or empty.
std::string_view Unread(BIO* bio) {
  if (!bio || BIO_method_type(bio) != BIO_TYPE_MEM) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 && data ? std::string_view(data, static_cast<std::size_t>(size)) : std::string_view();
}

// Takes the text off the BIO as the PEM read would have.
bool Consume(BIO* bio, std::string_view text) {
  char scratch[512];
  std::size_t left = text.size();
  while (left > 0) {
    const int got = BIO_read(bio, scratch, static_cast<int>(left < sizeof scratch ? left : sizeof scratch));
    if (got <= 0) return false;
    left -= static_cast<std::size_t>(got);
  }
  return true;
}

template <typename T, typename Find, typename Free>
T* ReadBack(BIO* bio, T** out, Find find, Free release) {
  if (out) return nullptr;  // gRPC asks for a new object; leave other uses to OpenSSL
  const std::string_view text = Unread(bio);
  if (text.empty()) return nullptr;
  T* object = find(text);
  if (object && !Consume(bio, text)) {
    release(object);
    return nullptr;
  }
  return object;
}

}  // namespace

extern "C" {

EVP_PKEY* __real_PEM_read_bio_PrivateKey(BIO* bio, EVP_PKEY** out, pem_password_cb* cb, void* u);
X509* __real_PEM_read_bio_X509(BIO* bio, X509** out, pem_password_cb* cb, void* u);
X509* __real_PEM_read_bio_X509_AUX(BIO* bio, X509** out, pem_password_cb* cb, void* u);

EVP_PKEY* __wrap_PEM_read_bio_PrivateKey(BIO* bio, EVP_PKEY** out, pem_password_cb* cb, void* u) {
  if (EVP_PKEY* key = ReadBack(bio, out, tfplugin::internal::PrivateKeyOfPem, EVP_PKEY_free)) return key;
  return __real_PEM_read_bio_PrivateKey(bio, out, cb, u);
}

X509* __wrap_PEM_read_bio_X509(BIO* bio, X509** out, pem_password_cb* cb, void* u) {
  if (X509* cert = ReadBack(bio, out, tfplugin::internal::CertificateOfPem, X509_free)) return cert;
  return __real_PEM_read_bio_X509(bio, out, cb, u);
}

// gRPC reads its trusted roots (the host's certificate) this way too; those
// are remembered for the handshake's decode (tls_host_certificate.cpp).
X509* __wrap_PEM_read_bio_X509_AUX(BIO* bio, X509** out, pem_password_cb* cb, void* u) {
  if (X509* cert = ReadBack(bio, out, tfplugin::internal::CertificateOfPem, X509_free)) return cert;
  X509* cert = __real_PEM_read_bio_X509_AUX(bio, out, cb, u);
  if (cert) plugin_link::RememberTrustedCertificate(cert);
  return cert;
}

}  // extern "C"
