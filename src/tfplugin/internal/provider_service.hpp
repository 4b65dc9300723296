// The tfplugin5.Provider gRPC service: decodes each request, hands it to the
// ProviderCore and encodes the answer. Every failure, a malformed value or
// an exception alike, becomes an error diagnostic of that call; the call
// itself always succeeds at the gRPC level, as the host expects.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "tfplugin/internal/provider_core.hpp"
#include "tfplugin/proto/tfplugin5.grpc.pb.h"

namespace tfplugin::internal {

// The calls that only compute (no network, no timer, no provider handler
// that may wait) are served by gRPC's callback API: each runs on the gRPC
// thread that takes it from the connection and is answered there, without
// the synchronous server's hand-over to a thread of its pool. The calls that
// can wait (configure, read, apply, import, data sources, stop) stay
// synchronous, on the server's own threads: a callback thread that waits
// holds up every call on the connection. A plan is the one of both kinds:
// it computes inline, and a diff customiser, which may ask the service,
// runs on a thread of its own.
using ProviderServiceBase =
    tfplugin5::Provider::WithCallbackMethod_GetMetadata<tfplugin5::Provider::WithCallbackMethod_GetSchema<
        tfplugin5::Provider::WithCallbackMethod_GetResourceIdentitySchemas<
            tfplugin5::Provider::WithCallbackMethod_PrepareProviderConfig<
                tfplugin5::Provider::WithCallbackMethod_ValidateResourceTypeConfig<
                    tfplugin5::Provider::WithCallbackMethod_ValidateDataSourceConfig<
                        tfplugin5::Provider::WithCallbackMethod_UpgradeResourceState<
                            tfplugin5::Provider::WithCallbackMethod_PlanResourceChange<
                                tfplugin5::Provider::WithCallbackMethod_GetFunctions<
                                    tfplugin5::Provider::Service>>>>>>>>>;

class ProviderService final : public ProviderServiceBase {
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

  // A plan that needs the provider's diff customiser finishes on a thread
  // of its own: the customiser may wait on the service.
  grpc::ServerUnaryReactor* PlanResourceChange(grpc::CallbackServerContext*,
                                               const tfplugin5::PlanResourceChange::Request*,
                                               tfplugin5::PlanResourceChange::Response*) override;
  // The callback forms of the calls above that only compute: each runs the
  // call's body (its synchronous form) inline and finishes at once.
  grpc::ServerUnaryReactor* GetMetadata(grpc::CallbackServerContext*, const tfplugin5::GetProviderMetadata::Request*,
                                        tfplugin5::GetProviderMetadata::Response*) override;
  grpc::ServerUnaryReactor* GetSchema(grpc::CallbackServerContext*, const tfplugin5::GetProviderSchema::Request*,
                                      tfplugin5::GetProviderSchema::Response*) override;
  grpc::ServerUnaryReactor* PrepareProviderConfig(grpc::CallbackServerContext*,
                                                  const tfplugin5::PrepareProviderConfig::Request*,
                                                  tfplugin5::PrepareProviderConfig::Response*) override;
  grpc::ServerUnaryReactor* ValidateResourceTypeConfig(grpc::CallbackServerContext*,
                                                       const tfplugin5::ValidateResourceTypeConfig::Request*,
                                                       tfplugin5::ValidateResourceTypeConfig::Response*) override;
  grpc::ServerUnaryReactor* ValidateDataSourceConfig(grpc::CallbackServerContext*,
                                                     const tfplugin5::ValidateDataSourceConfig::Request*,
                                                     tfplugin5::ValidateDataSourceConfig::Response*) override;
  grpc::ServerUnaryReactor* UpgradeResourceState(grpc::CallbackServerContext*,
                                                 const tfplugin5::UpgradeResourceState::Request*,
                                                 tfplugin5::UpgradeResourceState::Response*) override;
  grpc::ServerUnaryReactor* GetFunctions(grpc::CallbackServerContext*, const tfplugin5::GetFunctions::Request*,
                                         tfplugin5::GetFunctions::Response*) override;
  grpc::ServerUnaryReactor* GetResourceIdentitySchemas(grpc::CallbackServerContext*,
                                                       const tfplugin5::GetResourceIdentitySchemas::Request*,
                                                       tfplugin5::GetResourceIdentitySchemas::Response*) override;

  // Waits until no call is running; false when the time ran out first.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

 private:
  // Counts a call as running for as long as it lives (moves with the call).
  class RunningCall {
   public:
    explicit RunningCall(ProviderService& service);
    RunningCall(RunningCall&& other) noexcept : service_(std::exchange(other.service_, nullptr)) {}
    RunningCall& operator=(RunningCall&&) = delete;
    ~RunningCall();

   private:
    ProviderService* service_;
  };

  // A plan between the SDK's step and the provider's diff customiser.
  struct PendingPlan {
    const ResourceType* type = nullptr;
    Value prior;
    PlanResult result;
  };
  // Decodes and plans; nullopt (with the diagnostic added) when a value or
  // the type is bad.
  std::optional<PendingPlan> PlanFirst(const tfplugin5::PlanResourceChange::Request& req,
                                       tfplugin5::PlanResourceChange::Response* resp);
  // Runs the customiser when due and writes the answer.
  void PlanAnswer(PendingPlan& plan, const tfplugin5::PlanResourceChange::Request& req,
                  tfplugin5::PlanResourceChange::Response* resp);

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
