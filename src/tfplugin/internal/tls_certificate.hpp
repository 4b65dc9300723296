// The plugin's own TLS identity for one run: a fresh self-signed
// certificate (ECDSA P-256, DNS name "localhost", good for server and
// client authentication) and its key, never written to disk.
#pragma once

#include <expected>
#include <string>

namespace tfplugin::internal {

struct TlsIdentity {
  std::string certificatePem;
  std::string privateKeyPem;
  // The DER bytes in Base64 with the standard alphabet and no padding, as
  // the handshake line carries the certificate.
  std::string certificateBase64;
};

std::expected<TlsIdentity, std::string> GenerateTlsIdentity();

}  // namespace tfplugin::internal
