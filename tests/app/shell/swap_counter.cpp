// swap_counter.so: preloaded into the program by the desktop tests to measure its
// frame rate. Counts glXSwapBuffers calls and, at most every 100 ms, writes
// "COUNT MILLISECONDS" (monotonic clock) over the file named by $SWAP_COUNT_FILE.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using SwapFn = void (*)(void*, unsigned long);

namespace {

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

extern "C" void glXSwapBuffers(void* display, unsigned long drawable) {
  static SwapFn real_swap = nullptr;
  static long long count = 0, last_write = 0;
  if (real_swap == nullptr) real_swap = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (real_swap != nullptr) real_swap(display, drawable);
  ++count;
  const long long now = NowMs();
  if (now - last_write < 100) return;
  last_write = now;
  const char* path = std::getenv("SWAP_COUNT_FILE");
  if (path == nullptr) return;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld %lld\n", count, now);
  // Written aside and renamed, so that a reader never sees a half-written line.
  char temp[4096];
  if (std::snprintf(temp, sizeof temp, "%s.tmp", path) >= static_cast<int>(sizeof temp)) return;
  const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const bool is_written = write(fd, line, static_cast<size_t>(n)) == n;
  close(fd);
  if (is_written) std::rename(temp, path);
}
