// The plugin's own TLS identity for one run: a fresh self-signed
// certificate (ECDSA P-256, DNS name "localhost", good for server and
// client authentication) and its key, never written to disk.
#pragma once

#include <expected>
#include <string>
#include <string_view>

struct evp_pkey_st;
struct x509_st;

namespace tfplugin::internal {

struct TlsIdentity {
  std::string certificatePem;
  std::string privateKeyPem;
  // The DER bytes in Base64 with the standard alphabet and no padding, as
  // the handshake line carries the certificate.
  std::string certificateBase64;
};

std::expected<TlsIdentity, std::string> GenerateTlsIdentity();

// gRPC takes the identity as PEM texts and decodes them again, and OpenSSL
// 3.0 sets up a decoder for every read (more work than making the key).
// These give back the objects the texts were made from, when `pem` is the
// very text of the last identity made in this process (else null); the
// caller owns the reference it gets. The shipped binary routes gRPC's PEM
// reads through them (src/plugin_link/tls_pem_reads.cpp).
evp_pkey_st* PrivateKeyOfPem(std::string_view pem);
x509_st* CertificateOfPem(std::string_view pem);

}  // namespace tfplugin::internal
