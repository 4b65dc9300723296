// The machine gRPC sizes itself by, in the plugin binary. gRPC counts the
// machine's configured cores (not those the process may run on) and its
// event engine starts a thread for each of them at once: on a 15-core
// machine 15 of the 26 threads a start has, which every start pays for
// (their creation, stacks and malloc arenas) and which then sit idle. The
// plugin serves one client, the host, whose calls the server's own polling
// threads take (src/tfplugin/serve.cpp); the event engine's pool runs
// timers and callbacks and starts more threads when work waits for one.
// gRPC's other per-core tables (timer shards, statistics, poller
// neighbourhoods) are for many clients' calls on many cores.
//
// The link wraps gRPC's two questions about the machine
// (-Wl,--wrap=gpr_cpu_num_cores,--wrap=gpr_cpu_current_cpu in
// cmake/QelPluginLink.cmake), so that gRPC sees at most kGrpcCores cores
// and runs on one of them. Both answers must agree: gRPC indexes its
// per-core tables, sized by the count, by the current core's number.
namespace {
constexpr unsigned kGrpcCores = 2;
}

extern "C" unsigned __real_gpr_cpu_num_cores();
extern "C" unsigned __real_gpr_cpu_current_cpu();

extern "C" unsigned __wrap_gpr_cpu_num_cores() {
  const unsigned cores = __real_gpr_cpu_num_cores();
  return cores < kGrpcCores ? cores : kGrpcCores;
}

extern "C" unsigned __wrap_gpr_cpu_current_cpu() { return __real_gpr_cpu_current_cpu() % __wrap_gpr_cpu_num_cores(); }
