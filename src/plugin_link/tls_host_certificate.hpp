// The certificates gRPC reads as trusted (the host's), kept so that TLS's
// later decode of the same bytes gives the same object:
// src/plugin_link/tls_host_certificate.cpp.
#pragma once

struct x509_st;

namespace plugin_link {

// Keeps a reference to a certificate read as trusted, with its encoding.
void RememberTrustedCertificate(x509_st* certificate);

}  // namespace plugin_link
