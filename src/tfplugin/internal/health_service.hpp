// The health service the host asks before it uses the plugin: SERVING for
// the server as a whole ("") and for "plugin", NOT_SERVING once the plugin
// shuts down. A synchronous service of our own rather than gRPC's built-in
// one: that one is a callback service, and a server with any callback
// service runs a pool of threads that poll its queue while the plugin idles.
#pragma once

#include <memory>
#include <string_view>

#include "tfplugin/proto/health.grpc.pb.h"
#include "tfplugin/stop_signal.hpp"

namespace tfplugin::internal {

class HealthService final : public grpc::health::v1::Health::Service {
 public:
  // The service name the host checks.
  static constexpr std::string_view kPluginService = "plugin";

  explicit HealthService(std::shared_ptr<StopSignal> shutdown) : shutdown_(std::move(shutdown)) {}

  grpc::Status Check(grpc::ServerContext*, const grpc::health::v1::HealthCheckRequest* request,
                     grpc::health::v1::HealthCheckResponse* response) override;
  // The status at once, then held open; NOT_SERVING is sent when the plugin
  // shuts down.
  grpc::Status Watch(grpc::ServerContext* ctx, const grpc::health::v1::HealthCheckRequest* request,
                     grpc::ServerWriter<grpc::health::v1::HealthCheckResponse>* writer) override;

 private:
  std::shared_ptr<StopSignal> shutdown_;
};

}  // namespace tfplugin::internal
