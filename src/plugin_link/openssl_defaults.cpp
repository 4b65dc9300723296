// The OpenSSL linked into the plugin binary starts without reading a
// configuration file. It serves only the plugin's own TLS with the host (a
// loopback connection where each side trusts exactly the other's fresh
// certificate), the TLS identity and random bytes; the connections to the
// service go through libcurl and the shared OpenSSL, which reads the
// system's configuration as before. Which file this copy read depended on
// where it was built (Debian's path), not on the machine; a file that names
// providers or engines would load modules built for the shared copy into
// this one; and reading it was 1.7 million instructions of every start.
// OpenSSL reads its configuration once, at its first initialisation, so
// this runs before anything else in the binary uses it.
#include <openssl/crypto.h>

namespace {

[[gnu::constructor]] void StartOpenSslWithItsDefaults() { OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr); }

}  // namespace
