// The TLS context gRPC's server builds for the host's connection, made
// without session tickets. OpenSSL's TLS 1.3 server sends two tickets after
// every handshake, and builds each by encoding the session, the host's
// certificate with it, and decoding it again: about a tenth of the work to
// the first schema served. The host connects once and never resumes a
// session, and gRPC has no setting for it, so the binary is linked with
// --wrap=SSL_CTX_new (cmake/QelPluginLink.cmake) and gRPC's call of it
// lands here. The plugin's own OpenSSL serves no other TLS (libcurl has
// its shared copy).
#include <openssl/ssl.h>

extern "C" SSL_CTX* __real_SSL_CTX_new(const SSL_METHOD* method);

extern "C" SSL_CTX* __wrap_SSL_CTX_new(const SSL_METHOD* method) {
  SSL_CTX* context = __real_SSL_CTX_new(method);
  if (context) {
    SSL_CTX_set_num_tickets(context, 0);              // TLS 1.3
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);   // TLS 1.2
  }
  return context;
}
