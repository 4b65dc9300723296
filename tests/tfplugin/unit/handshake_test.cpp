#include "tfplugin/internal/handshake.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tfplugin::internal
