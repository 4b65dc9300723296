// Preloaded into a plugin process by the process tests: a Ctrl-C that
// arrives while the plugin is still being loaded, before its libraries'
// constructors and its static initialisation have run.
#include <signal.h>
#include <unistd.h>

__attribute__((constructor)) static void InterruptAtLoad(void) { kill(getpid(), SIGINT); }
