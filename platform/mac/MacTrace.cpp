// Trace switch of the toolbox layer.
#include "platform/mac/MacTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<bool> gTrace{false};
}

void MacSetTrace(bool on) { gTrace.store(on, std::memory_order_relaxed); }

bool MacTraceOn() { return gTrace.load(std::memory_order_relaxed); }

void MacTrace(const char* format, ...) {
  if (!MacTraceOn()) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "mac: %s\n", line);
}
