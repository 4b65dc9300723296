/*
 * Answers gRPC health checks from a single piece of shared state, the shutdown signal: serving
 * until it is stopped, not serving afterwards. Check replies once, while Watch sends a first
 * status, keeps the stream open through HoldUntilShutdown and may send a closing status.
 */
#include "tfplugin/internal/health_service.hpp"

#include "tfplugin/internal/stream_hold.hpp"

namespace tfplugin::internal {

namespace {

using grpc::health::v1::HealthCheckResponse;

// In the gRPC health protocol an empty service name asks about the server as a whole.
bool Known(const std::string& service) { return service.empty() || service == HealthService::kPluginService; }

HealthCheckResponse::ServingStatus StatusNow(const StopSignal& shutdown) {
  return shutdown.Stopped() ? HealthCheckResponse::NOT_SERVING : HealthCheckResponse::SERVING;
}

}  // namespace

grpc::Status HealthService::Check(grpc::ServerContext*, const grpc::health::v1::HealthCheckRequest* request,
                                  HealthCheckResponse* response) {
  if (!Known(request->service())) return grpc::Status(grpc::StatusCode::NOT_FOUND, "unknown service");
  response->set_status(StatusNow(*shutdown_));
  return grpc::Status::OK;
}

grpc::Status HealthService::Watch(grpc::ServerContext* ctx, const grpc::health::v1::HealthCheckRequest* request,
                                  grpc::ServerWriter<HealthCheckResponse>* writer) {
  // An unknown service is reported as such, and the watch goes on, as the
  // standard service does it.
  const bool known = Known(request->service());
  HealthCheckResponse response;
  response.set_status(known ? StatusNow(*shutdown_) : HealthCheckResponse::SERVICE_UNKNOWN);
  // A failed write means the stream is already broken, so there is no one left to hold it for.
  if (!writer->Write(response)) return grpc::Status::OK;
  HoldUntilShutdown(*shutdown_, *ctx);
  // Checked afresh after the wait, because a cancelled client can no longer be told anything. An
  // unknown service gets no second message, as shutdown does not change its status.
  if (known && shutdown_->Stopped() && !ctx->IsCancelled()) {
    response.set_status(HealthCheckResponse::NOT_SERVING);
    writer->Write(response);
  }
  return grpc::Status::OK;
}

}  // namespace tfplugin::internal
