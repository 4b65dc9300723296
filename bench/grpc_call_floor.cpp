// What one gRPC call costs a plugin's server with nothing to do: the
// plugin's CPU time (user and system, all threads) per health check over
// the host's kind of connection (a Unix socket, mutual TLS, one channel),
// from several client threads at once as the host makes its calls. Every
// call the host makes of a provider pays at least this, whatever the
// handler does; a read is two calls (the state's upgrade and the read), a
// plan of one resource three (upgrade, validation, plan).
//
//   bench_grpc_call_floor [--calls N] [--threads T] [plugin binary...]
//
// One line per plugin for scripts:
//   call-floor <binary> threads=<T> calls=<N> cpu_ms_per_call=<x> system_ms_per_call=<y>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin_under_test.hpp"
#include "tfplugin/proto/health.grpc.pb.h"

namespace {

using tfplugin::testing::PluginProcess;

struct CpuTime {
  double userS = 0, systemS = 0;
};

// The process's CPU time so far, its ended threads included (/proc's
// utime and stime, in clock ticks).
CpuTime ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name is in parentheses and may hold spaces: fields are
  // counted from its closing one (field 2).
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int field = 3; field < 14; ++field) fields >> skip;
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  return {static_cast<double>(utime) / tick, static_cast<double>(stime) / tick};
}

bool Measure(const std::string& binary, int calls, int threads) {
  auto plugin = bench::StartPlugin(binary);
  if (!plugin) return false;
  auto channel = plugin->Connect(PluginProcess::ClientCert::Trusted);
  auto health = grpc::health::v1::Health::NewStub(channel);
  auto check = [&health] {
    grpc::ClientContext ctx;
    grpc::health::v1::HealthCheckRequest request;
    grpc::health::v1::HealthCheckResponse response;
    request.set_service("plugin");
    return health->Check(&ctx, request, &response).ok();
  };
  // Warm up the connection and the server's threads before counting.
  for (int i = 0; i < 200; ++i) {
    if (!check()) {
      std::fprintf(stderr, "%s: the health check failed\n", binary.c_str());
      return false;
    }
  }
  const CpuTime before = ProcessCpu(plugin->pid());
  std::atomic<int> next{0}, failed{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < threads; ++t) {
    clients.emplace_back([&] {
      while (next.fetch_add(1) < calls) {
        if (!check()) failed.fetch_add(1);
      }
    });
  }
  for (auto& client : clients) client.join();
  const CpuTime after = ProcessCpu(plugin->pid());
  if (failed.load() > 0) {
    std::fprintf(stderr, "%s: %d health checks failed\n", binary.c_str(), failed.load());
    return false;
  }
  const double cpuMs = (after.userS + after.systemS - before.userS - before.systemS) * 1000 / calls;
  const double systemMs = (after.systemS - before.systemS) * 1000 / calls;
  std::printf("call-floor %s threads=%d calls=%d cpu_ms_per_call=%.4f system_ms_per_call=%.4f\n", binary.c_str(),
              threads, calls, cpuMs, systemMs);
  std::fflush(stdout);
  bench::ShutDown(*plugin, channel);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int calls = 20000, threads = 10;
  std::vector<std::string> binaries;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--calls" && i + 1 < argc) {
      calls = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else {
      binaries.push_back(arg);
    }
  }
  if (binaries.empty()) binaries.push_back(DEFAULT_PLUGIN);
  for (const auto& binary : binaries) {
    if (!Measure(binary, calls, threads)) return 1;
  }
  return 0;
}
