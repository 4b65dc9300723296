// The toy provider run as a process, the way the host starts plugins:
// handshake, mutual TLS, the runtime services, signals and shutdown.
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "support/plugin_process.hpp"
#include "tfplugin/proto/health.grpc.pb.h"
#include "tfplugin/proto/plugin.grpc.pb.h"
#include "tfplugin/proto/tfplugin5.grpc.pb.h"

namespace tfplugin::testing {
namespace {

using namespace std::chrono_literals;
using ClientCert = PluginProcess::ClientCert;

std::unique_ptr<PluginProcess> StartToy(PluginProcess::Options options = {}) {
  auto p = PluginProcess::Start(TOY_PLUGIN_PATH, std::move(options));
  EXPECT_TRUE(p.has_value()) << (p ? "" : p.error());
  return p ? std::move(*p) : nullptr;
}

grpc::Status GetSchema(const std::shared_ptr<grpc::Channel>& channel, tfplugin5::GetProviderSchema::Response* out) {
  auto stub = tfplugin5::Provider::NewStub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 5s);
  return stub->GetSchema(&ctx, {}, out);
}

void Shutdown(const std::shared_ptr<grpc::Channel>& channel) {
  auto stub = plugin::GRPCController::NewStub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 5s);
  plugin::Empty out;
  ASSERT_TRUE(stub->Shutdown(&ctx, {}, &out).ok());
}

// Reads the toy's data source of `type`; the call's diagnostics, or the
// gRPC error when the call itself failed.
std::string ReadDataSource(const std::shared_ptr<grpc::Channel>& channel, const std::string& type) {
  auto stub = tfplugin5::Provider::NewStub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 30s);
  tfplugin5::ReadDataSource::Request request;
  request.set_type_name(type);
  request.mutable_config()->set_msgpack(std::string("\x80", 1));  // {}
  tfplugin5::ReadDataSource::Response response;
  auto status = stub->ReadDataSource(&ctx, request, &response);
  if (!status.ok()) return "gRPC error: " + status.error_message();
  std::string summaries;
  for (const auto& d : response.diagnostics()) summaries += d.summary();
  return summaries;
}

// A read of the toy's data source whose handler never returns; the call
// is broken off when the plugin exits.
void ReadTheStuckDataSource(const std::shared_ptr<grpc::Channel>& channel) {
  (void)ReadDataSource(channel, "toy_stuck");
}

TEST(PluginProcess, RunByHandPrintsThatItIsAPluginAndExitsOne) {
  Finished run = RunToEnd(TOY_PLUGIN_PATH, {}, /*magic_cookie=*/false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.stderrText.find("This binary is a plugin. These are not meant to be executed directly."),
            std::string::npos)
      << run.stderrText;
  EXPECT_EQ(run.stdoutText, "");
}

TEST(PluginProcess, HandshakeNamesAPrivateUnixSocketAndACertificateForLocalhost) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  const Handshake& h = p->handshake();
  EXPECT_EQ(h.coreVersion, "1");
  EXPECT_EQ(h.protocolVersion, "5");
  EXPECT_EQ(h.network, "unix");
  EXPECT_EQ(h.protocol, "grpc");
  struct stat dirInfo{};
  ASSERT_EQ(stat(std::filesystem::path(h.address).parent_path().c_str(), &dirInfo), 0);
  EXPECT_EQ(dirInfo.st_mode & 0777, 0700u);

  // Base64 of DER, standard alphabet, no padding.
  EXPECT_EQ(h.certificate.find('='), std::string::npos);
  std::string der;
  std::string padded = h.certificate;
  while (padded.size() % 4) padded += '=';
  der.resize(padded.size());
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
  ASSERT_GT(n, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  X509* cert = d2i_X509(nullptr, &bytes, n);
  ASSERT_NE(cert, nullptr);
  EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
  EXPECT_TRUE(X509_get_extended_key_usage(cert) & XKU_SSL_SERVER);
  EXPECT_TRUE(X509_get_extended_key_usage(cert) & XKU_SSL_CLIENT);
  X509_free(cert);
}

TEST(PluginProcess, ServesTheHostsCertificateOnlyAndReportsHealth) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  tfplugin5::GetProviderSchema::Response schema;
  ASSERT_TRUE(GetSchema(p->Connect(ClientCert::Trusted), &schema).ok());
  EXPECT_TRUE(schema.resource_schemas().contains("toy_thing"));

  for (ClientCert refused : {ClientCert::Stranger, ClientCert::None}) {
    tfplugin5::GetProviderSchema::Response ignored;
    EXPECT_FALSE(GetSchema(p->Connect(refused), &ignored).ok()) << "client " << static_cast<int>(refused);
  }

  auto health = grpc::health::v1::Health::NewStub(p->Connect(ClientCert::Trusted));
  grpc::ClientContext ctx;
  grpc::health::v1::HealthCheckRequest request;
  request.set_service("plugin");
  grpc::health::v1::HealthCheckResponse response;
  ASSERT_TRUE(health->Check(&ctx, request, &response).ok());
  EXPECT_EQ(response.status(), grpc::health::v1::HealthCheckResponse::SERVING);
}

TEST(PluginProcess, HealthCheckAnswersForTheServerAndThePluginOnly) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  auto health = grpc::health::v1::Health::NewStub(p->Connect(ClientCert::Trusted));
  struct Case {
    std::string service;
    grpc::StatusCode code;
  };
  for (const Case& c : std::vector<Case>{{"", grpc::StatusCode::OK},
                                         {"plugin", grpc::StatusCode::OK},
                                         {"tfplugin5.Provider", grpc::StatusCode::NOT_FOUND},
                                         {"plugins", grpc::StatusCode::NOT_FOUND}}) {
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + 5s);
    grpc::health::v1::HealthCheckRequest request;
    request.set_service(c.service);
    grpc::health::v1::HealthCheckResponse response;
    const grpc::Status status = health->Check(&ctx, request, &response);
    EXPECT_EQ(status.error_code(), c.code) << "service \"" << c.service << "\": " << status.error_message();
    if (status.ok()) {
      EXPECT_EQ(response.status(), grpc::health::v1::HealthCheckResponse::SERVING) << c.service;
    }
  }
}

// A watcher hears SERVING at once, and NOT_SERVING when the plugin shuts
// down; the held stream does not keep the plugin from ending.
TEST(PluginProcess, HealthWatchReportsServingUntilShutdown) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  auto channel = p->Connect(ClientCert::Trusted);
  auto health = grpc::health::v1::Health::NewStub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 20s);
  grpc::health::v1::HealthCheckRequest request;
  request.set_service("plugin");
  auto watch = health->Watch(&ctx, request);
  grpc::health::v1::HealthCheckResponse response;
  ASSERT_TRUE(watch->Read(&response));
  EXPECT_EQ(response.status(), grpc::health::v1::HealthCheckResponse::SERVING);

  Shutdown(channel);
  std::vector<grpc::health::v1::HealthCheckResponse::ServingStatus> after;
  while (watch->Read(&response)) after.push_back(response.status());
  EXPECT_EQ(after, std::vector{grpc::health::v1::HealthCheckResponse::NOT_SERVING});
  auto code = p->WaitForExit(10s);
  ASSERT_TRUE(code.has_value()) << p->Stderr();
  EXPECT_EQ(*code, 0);
}

// The server keeps one thread waiting for calls; calls that arrive while
// others are running still get threads of their own.
TEST(PluginProcess, CallsAreAnsweredWhileOthersHang) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  auto channel = p->Connect(ClientCert::Trusted);
  std::vector<std::thread> stuck;
  for (int i = 0; i < 3; ++i) {
    stuck.emplace_back([channel] { ReadTheStuckDataSource(channel); });
  }
  std::this_thread::sleep_for(300ms);  // the reads are running
  tfplugin5::GetProviderSchema::Response schema;
  EXPECT_TRUE(GetSchema(channel, &schema).ok());
  auto health = grpc::health::v1::Health::NewStub(channel);
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 5s);
  grpc::health::v1::HealthCheckRequest request;
  grpc::health::v1::HealthCheckResponse response;
  EXPECT_TRUE(health->Check(&ctx, request, &response).ok());
  kill(p->pid(), SIGTERM);
  EXPECT_TRUE(p->WaitForExit(10s).has_value());
  for (auto& t : stuck) t.join();
}

TEST(PluginProcess, WithoutTheHostsCertificateServesPlainGrpc) {
  PluginProcess::Options noCertificate;
  noCertificate.clientCertificate = false;
  auto p = StartToy(noCertificate);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->handshake().certificate, "");
  tfplugin5::GetProviderSchema::Response schema;
  EXPECT_TRUE(GetSchema(p->Connect(ClientCert::None), &schema).ok());
}

// The host waits two seconds for a plugin to exit after asking it to shut
// down, then kills it; a clean exit is well inside that.
TEST(PluginProcess, ShutdownEndsTheProcessPromptlyAndRemovesTheSocket) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  auto channel = p->Connect(ClientCert::Trusted);
  tfplugin5::GetProviderSchema::Response schema;
  ASSERT_TRUE(GetSchema(channel, &schema).ok());
  const auto started = std::chrono::steady_clock::now();
  Shutdown(channel);
  auto code = p->WaitForExit(10s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms) << p->Stderr();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(p->handshake().address).parent_path()));
  EXPECT_EQ(p->StdoutAfterHandshake(), "");
}

// A Ctrl-C reaches the plugin with its host's process group: it ends the
// waits in flight at once, as the host's stop does, since a host may send
// that stop only after a hung call returns; the plugin keeps serving.
TEST(PluginProcess, InterruptStopsRunningWaitsAndKeepsServing) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  auto channel = p->Connect(ClientCert::Trusted);
  std::string waited;
  std::chrono::steady_clock::time_point answered;
  std::thread reader([&] {
    waited = ReadDataSource(channel, "toy_waiting");
    answered = std::chrono::steady_clock::now();
  });
  std::this_thread::sleep_for(300ms);  // the read is waiting
  const auto interrupted = std::chrono::steady_clock::now();
  kill(p->pid(), SIGINT);
  reader.join();
  EXPECT_EQ(waited, "stopped while waiting");
  EXPECT_LT(answered - interrupted, 1s);
  // Later waits end at once too, and everything else is still answered.
  EXPECT_EQ(ReadDataSource(channel, "toy_waiting"), "stopped while waiting");
  tfplugin5::GetProviderSchema::Response schema;
  EXPECT_TRUE(GetSchema(channel, &schema).ok());
  EXPECT_FALSE(p->WaitForExit(100ms).has_value());
  kill(p->pid(), SIGTERM);
  auto code = p->WaitForExit(10s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_NE(p->Stderr().find("interrupted: stopping the running calls"), std::string::npos) << p->Stderr();
}

// A Ctrl-C can reach a plugin the host has only just started, before any
// of its code has run (here from a library preloaded into it). The plugin
// must not die of it before its handshake, which fails the host's run: it
// comes up, serves, and takes the interrupt as a stop once it can.
TEST(PluginProcess, AnInterruptWhileThePluginLoadsIsTakenAsAStop) {
  auto p = StartToy({.env = {{"LD_PRELOAD", INTERRUPT_AT_LOAD_LIBRARY}}});
  ASSERT_TRUE(p);
  auto channel = p->Connect(ClientCert::Trusted);
  tfplugin5::GetProviderSchema::Response schema;
  EXPECT_TRUE(GetSchema(channel, &schema).ok());
  EXPECT_EQ(ReadDataSource(channel, "toy_waiting"), "stopped while waiting");
  kill(p->pid(), SIGTERM);
  auto code = p->WaitForExit(10s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_NE(p->Stderr().find("interrupted: stopping the running calls"), std::string::npos) << p->Stderr();
}

// A handler that never returns cannot keep the plugin from ending: within
// the host's two seconds of grace it exits, its socket directory removed.
TEST(PluginProcess, TerminateEndsThePluginWhileAHandlerHangs) {
  auto p = StartToy();
  ASSERT_TRUE(p);
  auto channel = p->Connect(ClientCert::Trusted);
  std::thread reader([channel] { ReadTheStuckDataSource(channel); });
  std::this_thread::sleep_for(300ms);  // the read is running
  const auto started = std::chrono::steady_clock::now();
  kill(p->pid(), SIGTERM);
  auto code = p->WaitForExit(10s);
  const auto took = std::chrono::steady_clock::now() - started;
  reader.join();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_LT(took, 2s) << p->Stderr();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(p->handshake().address).parent_path()));
}

}  // namespace
}  // namespace tfplugin::testing
