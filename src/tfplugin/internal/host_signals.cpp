#include "tfplugin/internal/host_signals.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tfplugin/internal/handshake.hpp"

namespace tfplugin::internal {

namespace {

// Whether `entry` ("NAME=value") is the host's cookie with its value.
// Compared by hand: this runs before the C library and any sanitizer
// runtime are set up, so nothing they provide (or intercept) is called, and
// a sanitizer build leaves these two functions uninstrumented.
__attribute__((no_sanitize("address", "thread", "undefined"))) bool IsHostsCookie(const char* entry) {
  const char* key = kMagicCookieKey;
  while (*key && *entry == *key) ++key, ++entry;
  if (*key || *entry != '=') return false;
  ++entry;
  const char* value = kMagicCookieValue;
  while (*value && *entry == *value) ++value, ++entry;
  return !*value && !*entry;
}

// A Ctrl-C at a terminal reaches the whole process group, and so also a
// plugin the host has only just started. With SIGINT's default action the
// plugin would end before its handshake, and the host then fails the run
// (an apply it fails that way can leave its state file empty). Under a host
// the signals are therefore blocked before anything else of the process
// runs: as the program's first pre-initialisation function, which the
// loader calls ahead of every library's constructors and of the static
// initialisation of gRPC and the rest. What arrives stays pending until
// the serving thread that takes these signals is up.
__attribute__((no_sanitize("address", "thread", "undefined"))) void BlockAtLoad(int, char**, char** envp) {
  bool underHost = false;
  for (char** e = envp; e && *e; ++e) underHost = underHost || IsHostsCookie(*e);
  if (!underHost) return;
  // The kernel's signal mask: one bit per signal, numbered from 1.
  unsigned long mask = (1UL << (SIGINT - 1)) | (1UL << (SIGTERM - 1));
  syscall(SYS_rt_sigprocmask, SIG_BLOCK, &mask, nullptr, sizeof mask);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const kBlockAtLoad)(int, char**, char**) = &BlockAtLoad;

}  // namespace

sigset_t SignalsTaken(bool interruptStops) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  if (interruptStops) sigaddset(&set, SIGINT);
  return set;
}

void BlockSignals(const sigset_t& set) { pthread_sigmask(SIG_BLOCK, &set, nullptr); }

void UnblockInterrupt() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace tfplugin::internal
