// Whole-process timing of a provider plugin: from process start to the
// first schema served over mutual TLS (what the host waits for before every
// command), and the plugin's peak resident memory by then.
//
//   bench_plugin_startup [--runs N] [plugin binary]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/plugin_process.hpp"
#include "tfplugin/proto/plugin.grpc.pb.h"
#include "tfplugin/proto/tfplugin5.grpc.pb.h"

namespace {

using Clock = std::chrono::steady_clock;
using tfplugin::testing::PluginProcess;

struct Sample {
  double handshake_ms = 0;
  double schema_ms = 0;
  long peak_rss_kb = 0;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool RunOnce(const std::string& binary, Sample& sample) {
  const auto start = Clock::now();
  auto plugin = PluginProcess::Start(binary, {});
  if (!plugin) {
    std::fprintf(stderr, "cannot start the plugin: %s\n", plugin.error().c_str());
    return false;
  }
  sample.handshake_ms = Ms(Clock::now() - start);
  auto channel = (*plugin)->Connect(PluginProcess::ClientCert::Trusted);
  auto provider = tfplugin5::Provider::NewStub(channel);
  grpc::ClientContext ctx;
  tfplugin5::GetProviderSchema::Response schema;
  grpc::Status status = provider->GetSchema(&ctx, {}, &schema);
  sample.schema_ms = Ms(Clock::now() - start);
  if (!status.ok()) {
    std::fprintf(stderr, "GetSchema failed: %s\n", status.error_message().c_str());
    return false;
  }
  sample.peak_rss_kb = (*plugin)->PeakRssKb();

  auto controller = plugin::GRPCController::NewStub(channel);
  grpc::ClientContext shutdown_ctx;
  plugin::Empty empty;
  controller->Shutdown(&shutdown_ctx, {}, &empty);
  (*plugin)->WaitForExit(std::chrono::seconds(10));
  return true;
}

template <typename T>
T Percentile(std::vector<T> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  std::string binary = DEFAULT_PLUGIN;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      binary = arg;
    }
  }
  std::vector<double> handshake, schema;
  std::vector<long> rss;
  for (int i = 0; i < runs; ++i) {
    Sample s;
    if (!RunOnce(binary, s)) return 1;
    handshake.push_back(s.handshake_ms);
    schema.push_back(s.schema_ms);
    rss.push_back(s.peak_rss_kb);
  }
  std::printf("plugin: %s\nruns: %d\n", binary.c_str(), runs);
  std::printf("start to handshake line   (ms): min %.1f  median %.1f  p90 %.1f  max %.1f\n",
              Percentile(handshake, 0), Percentile(handshake, 0.5), Percentile(handshake, 0.9), Percentile(handshake, 1));
  std::printf("start to schema served    (ms): min %.1f  median %.1f  p90 %.1f  max %.1f\n", Percentile(schema, 0),
              Percentile(schema, 0.5), Percentile(schema, 0.9), Percentile(schema, 1));
  std::printf("peak resident memory      (kB): median %ld  max %ld\n", Percentile(rss, 0.5), Percentile(rss, 1));
  return 0;
}
