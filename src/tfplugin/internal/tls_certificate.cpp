#include "tfplugin/internal/tls_certificate.hpp"

// The key is made through OpenSSL's EC_KEY functions, which 3.0 marks as
// deprecated (see GenerateTlsIdentity for why); this file alone uses them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

namespace tfplugin::internal {

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

constexpr long kValidBeforeNow = 30;                // seconds, for clock skew
constexpr long kValidFor = 365L * 24 * 3600;        // a plugin run never lasts a year

std::string BioContents(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(size));
}

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// The point of a P-256 key, uncompressed (0x04, x, y).
constexpr std::size_t kPointSize = 65;
constexpr std::size_t kScalarSize = 32;

// The private key in its SEC 1 form ("EC PRIVATE KEY"), whose DER for a
// P-256 key has one fixed layout: version 1, the scalar, the curve and the
// point. Written directly: OpenSSL 3 would look up an encoder for the key
// first, which costs more than the rest of the identity.
std::optional<std::string> EcPrivateKeyPem(const EC_KEY* key) {
  const BIGNUM* scalar = EC_KEY_get0_private_key(key);
  unsigned char point[kPointSize];
  if (!scalar || EC_POINT_point2oct(EC_KEY_get0_group(key), EC_KEY_get0_public_key(key), POINT_CONVERSION_UNCOMPRESSED,
                                    point, sizeof point, nullptr) != kPointSize) {
    return std::nullopt;
  }
  static constexpr unsigned char kHead[] = {0x30, 0x77, 0x02, 0x01, 0x01, 0x04, 0x20};
  static constexpr unsigned char kCurve[] = {0xa0, 0x0a, 0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d,
                                             0x03, 0x01, 0x07, 0xa1, 0x44, 0x03, 0x42, 0x00};
  unsigned char der[sizeof kHead + kScalarSize + sizeof kCurve + kPointSize];
  unsigned char* at = std::copy(std::begin(kHead), std::end(kHead), der);
  if (BN_bn2binpad(scalar, at, static_cast<int>(kScalarSize)) != static_cast<int>(kScalarSize)) return std::nullopt;
  at = std::copy(std::begin(kCurve), std::end(kCurve), at + kScalarSize);
  std::copy(point, point + kPointSize, at);
  std::string base64(4 * ((sizeof der + 2) / 3) + 1, '\0');
  base64.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, static_cast<int>(sizeof der))));
  OPENSSL_cleanse(der, sizeof der);
  std::string pem = "-----BEGIN EC PRIVATE KEY-----\n";
  for (std::size_t i = 0; i < base64.size(); i += 64) pem += base64.substr(i, 64) + "\n";
  OPENSSL_cleanse(base64.data(), base64.size());
  pem += "-----END EC PRIVATE KEY-----\n";
  return pem;
}

std::string Base64NoPadding(const unsigned char* data, int size) {
  std::string out(4 * ((static_cast<size_t>(size) + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, size);
  out.resize(static_cast<size_t>(written));
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

// The last identity made, for PrivateKeyOfPem and CertificateOfPem.
struct MadeIdentity {
  std::mutex lock;
  std::string keyPem, certificatePem;
  KeyPtr key;
  // As built: its public key is the key object itself, as TLS needs it.
  CertPtr certificate;
};

MadeIdentity& Made() {
  static auto* made = new MadeIdentity;  // never destroyed: gRPC may read at exit
  return *made;
}

void Remember(const TlsIdentity& identity, KeyPtr key, CertPtr certificate) {
  MadeIdentity& made = Made();
  const std::lock_guard hold(made.lock);
  OPENSSL_cleanse(made.keyPem.data(), made.keyPem.size());
  made.keyPem = identity.privateKeyPem;
  made.certificatePem = identity.certificatePem;
  made.key = std::move(key);
  made.certificate = std::move(certificate);
}

// A fresh P-256 key, made as an EC_KEY. OpenSSL 3.0 keeps such a key in its
// legacy form, and setting it as a certificate's public key then encodes
// its point directly and keeps the key object in the certificate: the
// certificate goes to TLS as built. A key made through the provider
// functions (EVP_EC_gen) would need an encoder set up to become the
// certificate's key, or, set as octets, a decoder to read the certificate
// back with its key, which is about a twentieth of a start's work.
KeyPtr NewP256Key() {
  EC_KEY* ec = EC_KEY_new_by_curve_name(NID_X9_62_prime256v1);
  if (!ec || EC_KEY_generate_key(ec) != 1) {
    EC_KEY_free(ec);
    return nullptr;
  }
  KeyPtr key(EVP_PKEY_new());
  if (!key || EVP_PKEY_assign_EC_KEY(key.get(), ec) != 1) {
    EC_KEY_free(ec);
    return nullptr;
  }
  return key;
}

std::unexpected<std::string> Failure(const char* step) {
  return std::unexpected(std::string("cannot create the plugin's TLS certificate: ") + step);
}

}  // namespace

std::expected<TlsIdentity, std::string> GenerateTlsIdentity() {
  KeyPtr key = NewP256Key();
  if (!key) return Failure("key generation failed");

  CertPtr cert(X509_new());
  if (!cert) return Failure("out of memory");
  X509_set_version(cert.get(), 2);  // v3, for the extensions

  unsigned char serialBytes[16];
  if (RAND_bytes(serialBytes, sizeof serialBytes) != 1) return Failure("no random bytes");
  serialBytes[0] &= 0x7f;  // a positive serial number
  BnPtr serial(BN_bin2bn(serialBytes, sizeof serialBytes, nullptr));
  if (!serial || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()))) return Failure("serial number");

  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kValidBeforeNow);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidFor);

  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("terraform-provider-qel"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  if (X509_set_pubkey(cert.get(), key.get()) != 1) return Failure("public key");

  // The host trusts exactly this certificate, as its own root.
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment,keyAgreement,keyCertSign") ||
      !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth,clientAuth") ||
      !AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost")) {
    return Failure("extensions");
  }
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return Failure("signing failed");

  TlsIdentity identity;
  BioPtr certBio(BIO_new(BIO_s_mem()));
  auto keyPem = EcPrivateKeyPem(EVP_PKEY_get0_EC_KEY(key.get()));
  if (!certBio || !keyPem || PEM_write_bio_X509(certBio.get(), cert.get()) != 1) {
    return Failure("PEM encoding failed");
  }
  identity.certificatePem = BioContents(certBio.get());
  identity.privateKeyPem = std::move(*keyPem);

  unsigned char* der = nullptr;
  const int derSize = i2d_X509(cert.get(), &der);
  if (derSize <= 0) return Failure("DER encoding failed");
  identity.certificateBase64 = Base64NoPadding(der, derSize);
  OPENSSL_free(der);
  Remember(identity, std::move(key), std::move(cert));
  return identity;
}

EVP_PKEY* PrivateKeyOfPem(std::string_view pem) {
  MadeIdentity& made = Made();
  const std::lock_guard hold(made.lock);
  if (!made.key || pem != made.keyPem || EVP_PKEY_up_ref(made.key.get()) != 1) return nullptr;
  return made.key.get();
}

X509* CertificateOfPem(std::string_view pem) {
  MadeIdentity& made = Made();
  const std::lock_guard hold(made.lock);
  if (!made.certificate || pem != made.certificatePem || X509_up_ref(made.certificate.get()) != 1) return nullptr;
  return made.certificate.get();
}

}  // namespace tfplugin::internal
