#include "tfplugin/internal/handshake.hpp"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "tfplugin/internal/tls_certificate.hpp"

namespace tfplugin::internal {
namespace {

TEST(Handshake, AcceptsTheHostsVersionListWhenItNamesFive) {
  struct Case {
    std::optional<std::string_view> versions;
    bool accepted;
  } cases[] = {
      {std::nullopt, true}, {"", true}, {"5", true}, {"5,6", true}, {"4,5", true}, {"6", false}, {"55", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HostAcceptsVersion(c.versions), c.accepted) << c.versions.value_or("unset");
}

TEST(Handshake, LineCarriesAddressAndCertificate) {
  EXPECT_EQ(HandshakeLine("unix", "/tmp/plugin-x/provider.sock", "MIIB"),
            "1|5|unix|/tmp/plugin-x/provider.sock|grpc|MIIB\n");
  EXPECT_TRUE(HasMagicCookie(kMagicCookieValue));
  EXPECT_FALSE(HasMagicCookie(nullptr));
  EXPECT_FALSE(HasMagicCookie("wrong"));
}

TEST(Handshake, AFailedStartIsOneLineTheHostShows) {
  EXPECT_EQ(StartFailureLine("TMPDIR \"/x\" is not an absolute path"),
            "the plugin cannot start: TMPDIR \"/x\" is not an absolute path\n");
  EXPECT_EQ(StartFailureLine("two\nlines\r\n"), "the plugin cannot start: two lines  \n");
}

TEST(Handshake, SocketDirectoryFromTheEnvironment) {
  const std::string longest(kMaxSocketDirBytes, 'd');
  const std::string tooLong = "/" + std::string(kMaxSocketDirBytes, 'd');
  struct Case {
    const char* name;
    std::optional<std::string_view> pluginSocketDir, tmpDir;
    std::string dir;    // the directory chosen, or
    std::string error;  // the start of the reason it is refused
  };
  const std::string fits = "/" + longest.substr(1);
  const Case cases[] = {
      {"neither set", std::nullopt, std::nullopt, "/tmp", ""},
      {"both empty", "", "", "/tmp", ""},
      {"TMPDIR", std::nullopt, "/var/tmp", "/var/tmp", ""},
      {"the host's directory wins", "/run/sockets", "/var/tmp", "/run/sockets", ""},
      {"as long as fits", fits, std::nullopt, fits, ""},
      {"relative socket directory", "sockets", "/var/tmp", "",
       "PLUGIN_UNIX_SOCKET_DIR \"sockets\" is not an absolute path"},
      {"relative TMPDIR", std::nullopt, "tmp", "", "TMPDIR \"tmp\" is not an absolute path"},
      {"socket directory too long", tooLong, "/tmp", "",
       "PLUGIN_UNIX_SOCKET_DIR \"" + tooLong + "\" is " + std::to_string(tooLong.size()) + " bytes long"},
      {"TMPDIR too long", std::nullopt, tooLong, "", "TMPDIR \"" + tooLong + "\" is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = SocketBaseDir(c.pluginSocketDir, c.tmpDir);
    if (c.error.empty()) {
      ASSERT_TRUE(dir) << dir.error();
      EXPECT_EQ(*dir, c.dir);
      // The longest directory allowed still gives a socket path that fits.
      EXPECT_LE(dir->size() + std::string_view(kSocketNameInDir).size(), kMaxSocketPath);
    } else {
      ASSERT_FALSE(dir) << *dir;
      EXPECT_TRUE(dir.error().starts_with(c.error)) << dir.error();
    }
  }
}

TEST(TlsIdentity, IsFreshEachTimeAndWrittenWithoutPadding) {
  auto a = GenerateTlsIdentity();
  auto b = GenerateTlsIdentity();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->certificateBase64, b->certificateBase64);
  EXPECT_EQ(a->certificateBase64.find('='), std::string::npos);
  EXPECT_EQ(a->certificateBase64.find('\n'), std::string::npos);
  EXPECT_EQ(a->certificatePem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_NE(a->privateKeyPem.find("PRIVATE KEY"), std::string::npos);
}

// The certificate carries the public half of the private key beside it, as
// a P-256 key, and is signed by it.
TEST(TlsIdentity, CertificateHoldsAndIsSignedByItsKey) {
  auto identity = GenerateTlsIdentity();
  ASSERT_TRUE(identity) << identity.error();
  BIO* certBio = BIO_new_mem_buf(identity->certificatePem.data(), static_cast<int>(identity->certificatePem.size()));
  BIO* keyBio = BIO_new_mem_buf(identity->privateKeyPem.data(), static_cast<int>(identity->privateKeyPem.size()));
  X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  ASSERT_NE(cert, nullptr);
  ASSERT_NE(key, nullptr);
  EVP_PKEY* certKey = X509_get0_pubkey(cert);
  ASSERT_NE(certKey, nullptr);
  EXPECT_EQ(EVP_PKEY_eq(certKey, key), 1);
  EXPECT_TRUE(EVP_PKEY_is_a(certKey, "EC"));
  char group[32] = {};
  size_t groupSize = 0;
  EXPECT_EQ(EVP_PKEY_get_utf8_string_param(certKey, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupSize), 1);
  EXPECT_STREQ(group, "prime256v1");
  EXPECT_EQ(X509_verify(cert, key), 1);
  EVP_PKEY_free(key);
  X509_free(cert);
  BIO_free(keyBio);
  BIO_free(certBio);
}

// gRPC's reads of the identity's texts come back as the objects they were
// made from, and only for the very texts of the last identity made: any
// other text (an older identity's, one changed by a character, the other
// half's) is left to OpenSSL's decoder.
TEST(TlsIdentity, ObjectsOfPemAnswerOnlyTheLastIdentitysOwnTexts) {
  auto older = GenerateTlsIdentity();
  auto identity = GenerateTlsIdentity();
  ASSERT_TRUE(older && identity);

  EVP_PKEY* key = PrivateKeyOfPem(identity->privateKeyPem);
  X509* cert = CertificateOfPem(identity->certificatePem);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(cert, nullptr);
  // The same objects a decoder would give: the certificate's public key
  // decoded (TLS needs it) and the half of the key beside it.
  EVP_PKEY* certKey = X509_get0_pubkey(cert);
  ASSERT_NE(certKey, nullptr);
  EXPECT_EQ(EVP_PKEY_eq(certKey, key), 1);
  EXPECT_EQ(X509_check_private_key(cert, key), 1);
  BIO* certBio = BIO_new_mem_buf(identity->certificatePem.data(), static_cast<int>(identity->certificatePem.size()));
  X509* decoded = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(X509_cmp(cert, decoded), 0);
  X509_free(decoded);
  BIO_free(certBio);
  // Each answer is a reference of the caller's own.
  EVP_PKEY_free(key);
  X509_free(cert);
  EVP_PKEY* again = PrivateKeyOfPem(identity->privateKeyPem);
  EXPECT_EQ(again, key);
  EVP_PKEY_free(again);

  std::string changed = identity->privateKeyPem;
  changed[changed.size() / 2] ^= 1;
  const struct {
    const char* name;
    std::string text;
  } others[] = {
      {"older key", older->privateKeyPem},
      {"older certificate", older->certificatePem},
      {"changed by a character", changed},
      {"a prefix", identity->privateKeyPem.substr(0, identity->privateKeyPem.size() - 1)},
      {"with more after it", identity->privateKeyPem + identity->privateKeyPem},
      {"the certificate", identity->certificatePem},
      {"empty", ""},
  };
  for (const auto& other : others) {
    EXPECT_EQ(PrivateKeyOfPem(other.text), nullptr) << other.name;
  }
  EXPECT_EQ(CertificateOfPem(identity->privateKeyPem), nullptr);
  EXPECT_EQ(CertificateOfPem(older->certificatePem), nullptr);
}

}  // namespace
}  // namespace tfplugin::internal
