// The thread pool of gRPC's event engine, started at its floor of two
// threads instead of one per configured core.
//
// The gRPC server's start builds the default event engine, whose pool
// starts a thread for every core sysconf(_SC_NPROCESSORS_CONF) counts (15
// on a machine with 15 configured cores) before the handshake line is
// out, and they all end again when the plugin exits. Nothing of the
// plugin's server runs on that pool: the synchronous server runs each call
// on its own polling threads and the transport's work on the executor; the
// pool serves promise-based client calls and the client side's address
// look-ups, which the plugin never makes. gRPC has no setting for the
// pool's size, so the binary is linked with --wrap on the pool's
// constructor and on gRPC's core count (cmake/QelPluginLink.cmake): while
// the pool is being built, on that thread, the core count reads 1, and the
// pool starts its floor of two threads; it still starts more when work
// queues up, as before. Every other reader of the core count (the
// executor, the pollers' neighbourhoods, the timer shards) sees the real
// count.

namespace {
thread_local bool buildingEventEnginePool = false;
}  // namespace

extern "C" unsigned __real_gpr_cpu_num_cores();

extern "C" unsigned __wrap_gpr_cpu_num_cores() { return buildingEventEnginePool ? 1U : __real_gpr_cpu_num_cores(); }

// grpc_event_engine::experimental::ThreadPool::ThreadPool(), the complete
// object's constructor: the one the event engine's code calls.
extern "C" void __real__ZN17grpc_event_engine12experimental10ThreadPoolC1Ev(void* pool);

extern "C" void __wrap__ZN17grpc_event_engine12experimental10ThreadPoolC1Ev(void* pool) {
  buildingEventEnginePool = true;
  __real__ZN17grpc_event_engine12experimental10ThreadPoolC1Ev(pool);
  buildingEventEnginePool = false;
}
