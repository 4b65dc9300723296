// arc4random for the statically linked C++ runtime. libstdc++'s
// std::random_device (which gRPC uses) calls arc4random where the C library
// it was built against has one, and glibc has it only from 2.36: linked
// against it, the plugin would not start on a C library older than that.
// This definition, over getrandom (glibc 2.25), takes its place in the
// binary, so the plugin needs no glibc symbol newer than 2.34. Like the C
// library's, it does not fail: without a source of randomness it aborts.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" std::uint32_t arc4random() {
  std::uint32_t value = 0;
  auto* out = reinterpret_cast<unsigned char*>(&value);
  std::size_t filled = 0;
  while (filled < sizeof value) {
    const ssize_t got = getrandom(out + filled, sizeof value - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      std::abort();
    }
  }
  return value;
}
