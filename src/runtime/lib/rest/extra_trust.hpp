// Certificate authorities trusted in addition to the transport's own store
// (the system's bundle), the way OpenSSL programs read SSL_CERT_FILE and
// SSL_CERT_DIR: the transport is given no replacement CA file or path, and
// these are added to the verification store of each new TLS connection.
#pragma once

#include <string>

namespace plix::rest::detail {

struct ExtraTrust {
  ExtraTrust(const std::string& pemFile, const std::string& hashedDirs) : file(&pemFile), dirs(&hashedDirs) {}

  const std::string* file;  // a PEM file of certificates; none when empty
  const std::string* dirs;  // hashed certificate directories separated by ":"
  std::string failure;      // why they could not be loaded, once that failed
};

// Has the transfer add `trust` to every TLS connection it opens; `trust`
// must outlive the transfer. Nothing is installed when both are empty.
void InstallExtraTrust(void* curl, ExtraTrust& trust);

}  // namespace plix::rest::detail
