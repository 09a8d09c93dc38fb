// Signal handlers and their pipe.
#include "app/startup/SignalRequests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "app/startup/RunLoop.h"
#include "app/startup/VZkCoreApplication.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VErrorCode.h"

namespace {

// Read end and write end; -1 when not made. The write end is read by the handler.
int gPipe[2] = {-1, -1};
volatile sig_atomic_t gWriteEnd = -1;
struct sigaction gOldPipe, gOldInterrupt, gOldTerminate;
bool gInstalled = false;

void OnPipeReadable(void*) {
  char buffer[64];
  bool any = false;
  for (;;) {
    const ssize_t n = read(gPipe[0], buffer, sizeof buffer);
    if (n > 0) {
      if (!any) GetRunCycleHost().LogMilestone(buffer[0] == 'T' ? "quit requested (SIGTERM)" : "quit requested (SIGINT)");
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (any) {
    gSignalQuitFlag = 1;
    HandleQuitRequest();
  }
}

bool Install(int signal, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(signal, &action, old) == 0;
}

}  // namespace

extern "C" void OnSignalIgnore(int) {}

extern "C" void OnSignalInterrupt(int signal) {
  const int saved = errno;
  const int fd = gWriteEnd;
  if (fd >= 0) {
    const char byte = signal == SIGTERM ? 'T' : 'I';
    (void)!write(fd, &byte, 1);  // a full pipe already holds a request
  }
  errno = saved;
}

bool InstallSignalHandlers() {
  if (gInstalled) return true;
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return false;
  }
  gWriteEnd = gPipe[1];
  Install(SIGPIPE, &OnSignalIgnore, &gOldPipe);
  Install(SIGINT, &OnSignalInterrupt, &gOldInterrupt);
  Install(SIGTERM, &OnSignalInterrupt, &gOldTerminate);
  AddMainLoopWakeSource(gPipe[0], &OnPipeReadable, nullptr);
  gInstalled = true;
  return true;
}

void RemoveSignalHandlers() {
  if (!gInstalled) return;
  sigaction(SIGPIPE, &gOldPipe, nullptr);
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  sigaction(SIGTERM, &gOldTerminate, nullptr);
  RemoveMainLoopWakeSource(gPipe[0]);
  gWriteEnd = -1;
  close(gPipe[0]);
  close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
  gInstalled = false;
}

void HandleQuitRequest() {
  if (PostProcessMessageEvent(-1, mosa::FourCC("QUIT"), -1, 0)) return;
  if (VZkCoreApplication* application = VZkCoreApplication::Get()) application->QuitAsynchronously(nullptr);
}
