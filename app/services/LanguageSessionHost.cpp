// Session tasks on language processes.
#include "app/services/LanguageSessionHost.h"

#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VString.h"

namespace {
constexpr int32_t kSessionStack = 256 * 1024;

void Entry(void* record) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(record));
  (*body)();
}
}  // namespace

int32_t LanguageSessionHost::StartTask(const std::string& name, std::function<void()> body) {
  auto* record = new std::function<void()>(std::move(body));
  int32_t n = NewProcessTask(&Entry, 1, kSessionStack, true, mosa::VString(name.c_str()), record);
  if (n < 1) delete record;
  return n;
}

void LanguageSessionHost::Yield() { SchedulerYield(); }

int32_t LanguageSessionHost::CountLiveTasks() { return CountProcesses(); }
