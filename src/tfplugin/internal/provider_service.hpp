// The tfplugin5.Provider gRPC service: decodes each request, hands it to the
// ProviderCore and encodes the answer. Every failure, a malformed value or
// an exception alike, becomes an error diagnostic of that call; the call
// itself always succeeds at the gRPC level, as the host expects.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tfplugin/internal/provider_core.hpp"
#include "tfplugin/proto/tfplugin5.grpc.pb.h"

namespace tfplugin::internal {

class ProviderService final : public tfplugin5::Provider::Service {
 public:
  explicit ProviderService(std::shared_ptr<ProviderCore> core);

  grpc::Status GetMetadata(grpc::ServerContext*, const tfplugin5::GetProviderMetadata::Request*,
                           tfplugin5::GetProviderMetadata::Response*) override;
  grpc::Status GetSchema(grpc::ServerContext*, const tfplugin5::GetProviderSchema::Request*,
                         tfplugin5::GetProviderSchema::Response*) override;
  grpc::Status PrepareProviderConfig(grpc::ServerContext*, const tfplugin5::PrepareProviderConfig::Request*,
                                     tfplugin5::PrepareProviderConfig::Response*) override;
  grpc::Status ValidateResourceTypeConfig(grpc::ServerContext*, const tfplugin5::ValidateResourceTypeConfig::Request*,
                                          tfplugin5::ValidateResourceTypeConfig::Response*) override;
  grpc::Status ValidateDataSourceConfig(grpc::ServerContext*, const tfplugin5::ValidateDataSourceConfig::Request*,
                                        tfplugin5::ValidateDataSourceConfig::Response*) override;
  grpc::Status UpgradeResourceState(grpc::ServerContext*, const tfplugin5::UpgradeResourceState::Request*,
                                    tfplugin5::UpgradeResourceState::Response*) override;
  grpc::Status Configure(grpc::ServerContext*, const tfplugin5::Configure::Request*,
                         tfplugin5::Configure::Response*) override;
  grpc::Status ReadResource(grpc::ServerContext*, const tfplugin5::ReadResource::Request*,
                            tfplugin5::ReadResource::Response*) override;
  grpc::Status PlanResourceChange(grpc::ServerContext*, const tfplugin5::PlanResourceChange::Request*,
                                  tfplugin5::PlanResourceChange::Response*) override;
  grpc::Status ApplyResourceChange(grpc::ServerContext*, const tfplugin5::ApplyResourceChange::Request*,
                                   tfplugin5::ApplyResourceChange::Response*) override;
  grpc::Status ImportResourceState(grpc::ServerContext*, const tfplugin5::ImportResourceState::Request*,
                                   tfplugin5::ImportResourceState::Response*) override;
  grpc::Status ReadDataSource(grpc::ServerContext*, const tfplugin5::ReadDataSource::Request*,
                              tfplugin5::ReadDataSource::Response*) override;
  grpc::Status GetFunctions(grpc::ServerContext*, const tfplugin5::GetFunctions::Request*,
                            tfplugin5::GetFunctions::Response*) override;
  grpc::Status GetResourceIdentitySchemas(grpc::ServerContext*, const tfplugin5::GetResourceIdentitySchemas::Request*,
                                          tfplugin5::GetResourceIdentitySchemas::Response*) override;
  grpc::Status Stop(grpc::ServerContext*, const tfplugin5::Stop::Request*, tfplugin5::Stop::Response*) override;

  // Waits until no call is running; false when the time ran out first.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

 private:
  // Runs one call's body, counted as running; an exception becomes the
  // call's error diagnostic.
  template <typename Body>
  grpc::Status Handle(const char* call, google::protobuf::RepeatedPtrField<tfplugin5::Diagnostic>* diags, Body&& body);

  std::shared_ptr<ProviderCore> core_;
  std::mutex callsMu_;
  std::condition_variable callsIdle_;
  int runningCalls_ = 0;
  tfplugin5::GetProviderSchema::Response schema_;  // built once: the schema never changes
};

}  // namespace tfplugin::internal
