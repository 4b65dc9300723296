// What the configure step hands the handlers, for tests whose service and
// console are one local server: a ConnectorWrapper after one token
// exchange with refresh token "refresh-1", for organisation `org`.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "qel/clientconnector.hpp"

namespace qel::test {

inline constexpr const char* kLocalRefreshToken = "refresh-1";

// Null, after a test failure, when the exchange fails.
inline std::shared_ptr<ConnectorWrapper> LocalWrapper(const std::string& url, const std::string& org = "org-1") {
  auto connector = NewClientConnectorByRefreshToken(kLocalRefreshToken, url, url);
  EXPECT_TRUE(connector.has_value()) << connector.error();
  if (!connector) return nullptr;
  return std::make_shared<ConnectorWrapper>(*std::move(connector), kLocalRefreshToken, org, url, url);
}

// The same as a handler's `meta`; empty when the exchange fails.
inline std::any LocalMeta(const std::string& url, const std::string& org = "org-1") {
  auto wrapper = LocalWrapper(url, org);
  if (!wrapper) return {};
  return std::any(std::move(wrapper));
}

}  // namespace qel::test
