#include "tfplugin/internal/plugin_services.hpp"

#include "tfplugin/internal/log.hpp"
#include "tfplugin/internal/stream_hold.hpp"

namespace tfplugin::internal {

grpc::Status ControllerService::Shutdown(grpc::ServerContext*, const plugin::Empty*, plugin::Empty*) {
  Log(LogLevel::Info, "the host asked the plugin to shut down");
  shutdown_->Stop();
  return grpc::Status::OK;
}

grpc::Status StdioService::StreamStdio(grpc::ServerContext* ctx, const google::protobuf::Empty*,
                                       grpc::ServerWriter<plugin::StdioData>*) {
  // Held open until the plugin shuts down or the host hangs up; the host
  // takes the end of this stream for the end of the plugin's output.
  HoldUntilShutdown(*shutdown_, *ctx);
  return grpc::Status::OK;
}

grpc::Status BrokerService::StartStream(grpc::ServerContext*,
                                        grpc::ServerReaderWriter<plugin::ConnInfo, plugin::ConnInfo>* stream) {
  plugin::ConnInfo info;
  while (stream->Read(&info)) {
    // Providers offer no brokered connections; requests are ignored.
  }
  return grpc::Status::OK;
}

}  // namespace tfplugin::internal
