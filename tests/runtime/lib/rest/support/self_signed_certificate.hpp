// A throw-away certificate authority for TLS tests: a self-signed
// certificate for "localhost" and 127.0.0.1, made fresh in each test run.
// Its subject is the common name given: authorities that must be told apart
// by subject (as a hashed certificate directory does) need names of their own.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace plix::rest::testing {

class SelfSignedCertificate {
 public:
  explicit SelfSignedCertificate(const std::string& commonName = "localhost")
      : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), cert_(X509_new(), X509_free) {
    if (!key_ || !cert_) throw std::runtime_error("cannot create key or certificate");
    X509* x = cert_.get();
    X509_set_version(x, 2);
    static std::atomic<long> serial{1};
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key_.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    AddExtension(NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    AddExtension(NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(NID_key_usage, "critical,digitalSignature,keyCertSign");
    if (X509_sign(x, key_.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign certificate");

    static std::atomic<int> counter{0};
    pemPath_ = (std::filesystem::temp_directory_path() /
                ("plix-test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pem"))
                   .string();
    std::FILE* file = std::fopen(pemPath_.c_str(), "w");
    if (file == nullptr) throw std::runtime_error("cannot write " + pemPath_);
    PEM_write_X509(file, x);
    std::fclose(file);
  }
  ~SelfSignedCertificate() { std::filesystem::remove(pemPath_); }
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  X509* Certificate() const { return cert_.get(); }
  EVP_PKEY* Key() const { return key_.get(); }
  // The certificate as a PEM file, to be trusted by a client under test.
  const std::string& PemPath() const { return pemPath_; }

 private:
  void AddExtension(int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_.get(), cert_.get(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) throw std::runtime_error("cannot build certificate extension");
    X509_add_ext(cert_.get(), ext, -1);
    X509_EXTENSION_free(ext);
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
  std::unique_ptr<X509, decltype(&X509_free)> cert_;
  std::string pemPath_;
};

}  // namespace plix::rest::testing
