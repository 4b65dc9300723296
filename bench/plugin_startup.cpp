// Whole-process timing of provider plugins, the way the host starts them:
// from process start to the first schema served over mutual TLS (what the
// host waits for before every command), the plugin's peak resident memory
// by then, and a bare start to exit (run without the host's cookie, the
// plugin says it is a plugin and exits). Several plugins are run in turn,
// one run of each at a time, so that a change in the machine's load falls
// on all of them alike. The client offers protocols 5 and 6 and asks for
// the schema in the version the plugin chose.
//
//   bench_plugin_startup [--runs N] [plugin binary...]
//
// Besides the table, one line per plugin for scripts:
//   summary <binary> protocol=<v> schema_ms=<median> bare_ms=<median> rss_kb=<median>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin_under_test.hpp"
#include "tfplugin/proto/tfplugin5.grpc.pb.h"
#include "tfplugin/proto/tfplugin6_schema.grpc.pb.h"

namespace {

using Clock = std::chrono::steady_clock;
using tfplugin::testing::PluginProcess;

struct Samples {
  std::string protocol;
  std::vector<double> handshakeMs, schemaMs, bareMs;
  std::vector<long> peakRssKb;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

grpc::Status GetSchema(const std::shared_ptr<grpc::Channel>& channel, const std::string& protocol) {
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
  if (protocol == "6") {
    tfplugin6::GetProviderSchema::Response schema;
    return tfplugin6::Provider::NewStub(channel)->GetProviderSchema(&ctx, {}, &schema);
  }
  tfplugin5::GetProviderSchema::Response schema;
  return tfplugin5::Provider::NewStub(channel)->GetSchema(&ctx, {}, &schema);
}

bool RunToSchema(const std::string& binary, Samples& samples) {
  const auto start = Clock::now();
  auto plugin = bench::StartPlugin(binary);
  if (!plugin) return false;
  const double handshakeMs = Ms(Clock::now() - start);
  const std::string protocol = plugin->handshake().protocolVersion;
  auto channel = plugin->Connect(PluginProcess::ClientCert::Trusted);
  const grpc::Status status = GetSchema(channel, protocol);
  const double schemaMs = Ms(Clock::now() - start);
  if (!status.ok()) {
    std::fprintf(stderr, "%s: the schema call failed: %s\n", binary.c_str(), status.error_message().c_str());
    return false;
  }
  samples.protocol = protocol;
  samples.handshakeMs.push_back(handshakeMs);
  samples.schemaMs.push_back(schemaMs);
  samples.peakRssKb.push_back(plugin->PeakRssKb());
  bench::ShutDown(*plugin, channel);
  return true;
}

bool RunBare(const std::string& binary, Samples& samples) {
  const auto start = Clock::now();
  const auto finished = tfplugin::testing::RunToEnd(binary, {}, /*magic_cookie=*/false);
  samples.bareMs.push_back(Ms(Clock::now() - start));
  if (finished.exitCode != 1) {
    std::fprintf(stderr, "%s: run without the host exited %d, not 1: %s\n", binary.c_str(), finished.exitCode,
                 finished.stderrText.c_str());
    return false;
  }
  return true;
}

template <typename T>
T Percentile(std::vector<T> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void PrintRow(const char* what, const std::vector<double>& v) {
  std::printf("  %-28s min %6.1f  median %6.1f  p90 %6.1f  max %6.1f\n", what, Percentile(v, 0), Percentile(v, 0.5),
              Percentile(v, 0.9), Percentile(v, 1));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  std::vector<std::string> binaries;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      binaries.push_back(arg);
    }
  }
  if (binaries.empty()) binaries.push_back(DEFAULT_PLUGIN);
  std::vector<Samples> samples(binaries.size());
  for (int run = 0; run < runs; ++run) {
    for (size_t b = 0; b < binaries.size(); ++b) {
      if (!RunToSchema(binaries[b], samples[b]) || !RunBare(binaries[b], samples[b])) return 1;
    }
  }
  std::printf("runs: %d each, interleaved\n", runs);
  for (size_t b = 0; b < binaries.size(); ++b) {
    const Samples& s = samples[b];
    std::vector<double> rssMb;
    for (long kb : s.peakRssKb) rssMb.push_back(static_cast<double>(kb) / 1024);
    std::printf("%s (protocol %s)\n", binaries[b].c_str(), s.protocol.c_str());
    PrintRow("start to handshake (ms)", s.handshakeMs);
    PrintRow("start to schema served (ms)", s.schemaMs);
    PrintRow("bare start to exit (ms)", s.bareMs);
    PrintRow("peak RSS at schema (MB)", rssMb);
  }
  for (size_t b = 0; b < binaries.size(); ++b) {
    const Samples& s = samples[b];
    std::printf("summary %s protocol=%s schema_ms=%.2f bare_ms=%.2f rss_kb=%ld\n", binaries[b].c_str(),
                s.protocol.c_str(), Percentile(s.schemaMs, 0.5), Percentile(s.bareMs, 0.5),
                Percentile(s.peakRssKb, 0.5));
  }
  return 0;
}
