/* A test-only clock warp for the end-to-end tests, loaded into the plugin
 * with LD_PRELOAD (never built into, installed with or shipped beside it).
 *
 * A timed wait on the monotonic clock that would last longer than
 * QEL_CLOCK_WARP_MIN_SECONDS (default 300) returns at once as timed out, and
 * the time it would have waited is added to every later reading of the
 * monotonic clocks in that thread, so the waiting code sees its pause as
 * passed. Shorter waits (polls, retries, the host checks) run in real time,
 * their deadlines taken back from warped to real time.
 *
 * The skipped time is the waiting thread's own: the other threads' clocks do
 * not jump, so a request that another handler has on its way at that moment
 * does not see its time limit pass.
 *
 * It warps only a process whose program name starts with
 * "terraform-provider-qel": the host inherits LD_PRELOAD too, and it must
 * keep its own clock.
 *
 * The plugin waits through std::condition_variable on the steady clock,
 * which libstdc++ sends to pthread_cond_clockwait with CLOCK_MONOTONIC, and
 * reads the clock through clock_gettime: those two are interposed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define NS_PER_SECOND 1000000000LL

typedef int (*clock_gettime_fn)(clockid_t, struct timespec*);
typedef int (*cond_clockwait_fn)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);

static _Thread_local int64_t skipped_ns;
static int64_t min_skip_ns = 300 * NS_PER_SECOND;
static int active;
static clock_gettime_fn real_clock_gettime;
static cond_clockwait_fn real_cond_clockwait;

/* dlsym hands back an object pointer; POSIX guarantees it holds a function's. */
static void resolve(void) {
  if (!real_clock_gettime) {
    void* symbol = dlsym(RTLD_NEXT, "clock_gettime");
    memcpy(&real_clock_gettime, &symbol, sizeof symbol);
  }
  if (!real_cond_clockwait) {
    void* symbol = dlsym(RTLD_NEXT, "pthread_cond_clockwait");
    memcpy(&real_cond_clockwait, &symbol, sizeof symbol);
  }
}

__attribute__((constructor)) static void clock_warp_init(void) {
  resolve();
  static const char program[] = "terraform-provider-qel";
  active = strncmp(program_invocation_short_name, program, sizeof program - 1) == 0;
  const char* seconds = getenv("QEL_CLOCK_WARP_MIN_SECONDS");
  if (seconds && *seconds) min_skip_ns = strtoll(seconds, NULL, 10) * NS_PER_SECOND;
  if (active && getenv("QEL_CLOCK_WARP_LOG_FILE")) {
    FILE* log = fopen(getenv("QEL_CLOCK_WARP_LOG_FILE"), "a");
    if (log) {
      fprintf(log, "clock warp active in %s (pid %d)\n", program_invocation_short_name, (int)getpid());
      fclose(log);
    }
  }
}

static int warped_clock(clockid_t clock) {
  return active && (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_MONOTONIC_COARSE ||
                    clock == CLOCK_BOOTTIME);
}

static int64_t to_ns(const struct timespec* t) { return (int64_t)t->tv_sec * NS_PER_SECOND + t->tv_nsec; }

static struct timespec from_ns(int64_t ns) {
  struct timespec t = {.tv_sec = ns / NS_PER_SECOND, .tv_nsec = ns % NS_PER_SECOND};
  if (t.tv_nsec < 0) {
    t.tv_nsec += NS_PER_SECOND;
    t.tv_sec -= 1;
  }
  return t;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  resolve();
  int result = real_clock_gettime(clock, now);
  if (result == 0 && warped_clock(clock)) *now = from_ns(to_ns(now) + skipped_ns);
  return result;
}

int pthread_cond_clockwait(pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                           const struct timespec* deadline) {
  resolve();
  if (!warped_clock(clock)) return real_cond_clockwait(cond, mutex, clock, deadline);
  struct timespec now;
  real_clock_gettime(clock, &now);
  int64_t realDeadline = to_ns(deadline) - skipped_ns;
  int64_t remaining = realDeadline - to_ns(&now);
  if (remaining > min_skip_ns) {
    /* The mutex is still held, as after any timed-out wait. */
    skipped_ns += remaining;
    if (getenv("QEL_CLOCK_WARP_LOG_FILE")) {
      FILE* log = fopen(getenv("QEL_CLOCK_WARP_LOG_FILE"), "a");
      if (log) {
        fprintf(log, "skipped a wait of %lld s\n", (long long)((remaining + NS_PER_SECOND / 2) / NS_PER_SECOND));
        fclose(log);
      }
    }
    return ETIMEDOUT;
  }
  struct timespec real = from_ns(realDeadline);
  return real_cond_clockwait(cond, mutex, clock, &real);
}
