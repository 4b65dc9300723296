// The plugin runtime's services next to the provider: the host's request
// to shut the plugin down, the stdio stream (kept open and empty: our log
// lines go straight to standard error, which the host reads anyway) and the
// connection broker (unused by providers; the stream just stays open).
#pragma once

#include <memory>

#include "tfplugin/proto/plugin.grpc.pb.h"
#include "tfplugin/stop_signal.hpp"

namespace tfplugin::internal {

class ControllerService final : public plugin::GRPCController::Service {
 public:
  explicit ControllerService(std::shared_ptr<StopSignal> shutdown) : shutdown_(std::move(shutdown)) {}
  grpc::Status Shutdown(grpc::ServerContext*, const plugin::Empty*, plugin::Empty*) override;

 private:
  std::shared_ptr<StopSignal> shutdown_;
};

class StdioService final : public plugin::GRPCStdio::Service {
 public:
  explicit StdioService(std::shared_ptr<StopSignal> shutdown) : shutdown_(std::move(shutdown)) {}
  grpc::Status StreamStdio(grpc::ServerContext* ctx, const google::protobuf::Empty*,
                           grpc::ServerWriter<plugin::StdioData>* writer) override;

 private:
  std::shared_ptr<StopSignal> shutdown_;
};

class BrokerService final : public plugin::GRPCBroker::Service {
 public:
  grpc::Status StartStream(grpc::ServerContext* ctx,
                           grpc::ServerReaderWriter<plugin::ConnInfo, plugin::ConnInfo>* stream) override;
};

}  // namespace tfplugin::internal
