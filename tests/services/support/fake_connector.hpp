// A connector that answers every invocation with a canned result and keeps
// what the client handed it, for testing the client pattern without HTTP.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/core/api_provider.hpp"
#include "runtime/data/struct_value.hpp"
#include "runtime/protocol/client/connector.hpp"

namespace qel::services::testing {

class FakeConnector final : public plix::protocol::client::Connector,
                            public plix::core::APIProvider,
                            public std::enable_shared_from_this<FakeConnector> {
 public:
  // The next invocations succeed with this output, or fail with this error.
  void ReplyWith(plix::data::DataValuePtr output) { reply_ = plix::core::MethodResult::Success(std::move(output)); }
  void FailWith(std::shared_ptr<plix::data::ErrorValue> error) {
    reply_ = plix::core::MethodResult::Failure(std::move(error));
  }

  // What the last invocation received.
  int invocations = 0;
  std::string serviceName;
  std::string methodName;
  plix::data::DataValuePtr input;
  plix::core::ExecutionContextPtr context;
  // The connection metadata in force when the call was invoked.
  std::optional<plix::protocol::client::ConnectionMetadata> metadataAtInvoke;

  plix::core::ApplicationContextPtr ApplicationContext() const override { return nullptr; }
  std::optional<plix::protocol::client::ConnectionMetadata> ConnectionMetadata() const override { return metadata_; }
  std::shared_ptr<plix::core::APIProvider> GetApiProvider() override { return shared_from_this(); }
  plix::core::ExecutionContextPtr NewExecutionContext() override;
  plix::security::SecurityContextPtr SecurityContext() const override { return nullptr; }
  void SetApplicationContext(plix::core::ApplicationContextPtr) override {}
  void SetConnectionMetadata(plix::protocol::client::ConnectionMetadata metadata) override {
    metadata_ = std::move(metadata);
  }
  void SetSecurityContext(plix::security::SecurityContextPtr) override {}
  std::shared_ptr<plix::bindings::TypeConverter> TypeConverter() const override;

  plix::core::MethodResult Invoke(const std::string& serviceName, const std::string& methodName,
                                  const plix::data::DataValuePtr& input,
                                  const plix::core::ExecutionContextPtr& context) override;

 private:
  std::optional<plix::protocol::client::ConnectionMetadata> metadata_;
  plix::core::MethodResult reply_ = plix::core::MethodResult::Success(nullptr);
};

}  // namespace qel::services::testing
