#pragma once
// A self-signed server certificate made at start-up with OpenSSL. Only the
// certificate is written out (for clients to trust); the private key stays
// in memory.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace qelsim {

struct TlsIdentity {
  std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  std::string certificatePem;
};

// A certificate for the given host names and IP addresses, valid for a year.
std::expected<TlsIdentity, std::string> make_self_signed_certificate(const std::vector<std::string>& dnsNames,
                                                                     const std::vector<std::string>& ipAddresses);

}  // namespace qelsim
