/*
 * Makes a new P-256 key and a certificate signed with that same key, valid for a year from now,
 * and returns both together with the certificate's PEM text. The plain fields are filled in first,
 * then the extensions, and the signature comes last because it covers all of them.
 */
#include "sim/tls_certificate.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace qelsim {
namespace {

std::string openssl_error(const char* what) {
  // Takes the oldest entry off this thread's OpenSSL error queue; with an empty queue the message
  // is just `what`.
  unsigned long code = ERR_get_error();
  char text[256] = "";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + (code != 0 ? std::string(": ") + text : "");
}

bool add_extension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Issuer and subject are the same certificate, as it signs itself. The "hash" value of the key
  // identifier is computed from the subject's public key, so that key must be set before the
  // extensions are added.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so this one still has to be freed here.
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

std::expected<TlsIdentity, std::string> make_self_signed_certificate(const std::vector<std::string>& dnsNames,
                                                                     const std::vector<std::string>& ipAddresses) {
  TlsIdentity id;
  id.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!id.key) return std::unexpected(openssl_error("cannot make a key"));
  id.certificate.reset(X509_new());
  X509* cert = id.certificate.get();
  if (!cert) return std::unexpected(openssl_error("cannot make a certificate"));

  // The field counts from zero: 2 means version 3, which extensions need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(time(nullptr)));
  // Starts an hour back, so a client whose clock is a little slow still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 24 * 3600);
  X509_set_pubkey(cert, id.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("qel-sim"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(
      name, "CN", MBSTRING_ASC,
      reinterpret_cast<const unsigned char*>(dnsNames.empty() ? "localhost" : dnsNames[0].c_str()), -1, -1, 0);
  X509_set_issuer_name(cert, name);

  // Names a and b give "DNS:a,DNS:b"; addresses follow in the same list with the prefix IP.
  std::string altNames;
  for (const auto& d : dnsNames) altNames += (altNames.empty() ? "" : ",") + std::string("DNS:") + d;
  for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "" : ",") + std::string("IP:") + ip;
  // Its own trust anchor: clients trust this one certificate as a CA.
  bool ok = add_extension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
            add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
            add_extension(cert, NID_ext_key_usage, "serverAuth") &&
            add_extension(cert, NID_subject_key_identifier, "hash") &&
            (altNames.empty() || add_extension(cert, NID_subject_alt_name, altNames));
  if (!ok) return std::unexpected(openssl_error("cannot add the certificate's extensions"));
  if (X509_sign(cert, id.key.get(), EVP_sha256()) == 0)
    return std::unexpected(openssl_error("cannot sign the certificate"));

  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
    return std::unexpected(openssl_error("cannot write the certificate"));
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the text is copied out before the BIO is freed on
  // return.
  long size = BIO_get_mem_data(bio.get(), &data);
  id.certificatePem.assign(data, static_cast<size_t>(size));
  return id;
}

}  // namespace qelsim
