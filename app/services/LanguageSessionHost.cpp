// Session tasks on language processes.
#include "app/services/LanguageSessionHost.h"

#include <memory>

#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/mosa/core/VString.h"

namespace {
constexpr int32_t kSessionStack = 256 * 1024;

// The body and whether the process took it (then the process frees it).
struct SessionBody {
  std::function<void()> body;
  std::shared_ptr<bool> taken = std::make_shared<bool>(false);
};

void SessionEntry(taskuser*, void* data) {
  std::unique_ptr<SessionBody> session(static_cast<SessionBody*>(data));
  *session->taken = true;
  session->body();
}
}  // namespace

int32_t LanguageSessionHost::StartTask(const std::string& name, std::function<void()> body) {
  auto* session = new SessionBody{std::move(body)};
  const std::shared_ptr<bool> taken = session->taken;
  const int32_t bits = kStartWaitUntilStarted | (fDatabase != nullptr ? kStartDatabaseContext | kStartLanguageContext : 0);
  // No inherited context: a session works under its own login only.
  auto* options = new VTaskStartupOptions(bits, fDatabase);
  const int32_t index = StartLanguageProcess(&SessionEntry, kSessionStack, mosa::VString(name.c_str()),
                                             kProcessKindClientSession, options, nullptr, nullptr, session, nullptr);
  options->Release();
  if (!*taken) {
    // Not started, or failed before its body: the body never runs.
    if (index < 1) delete session;
    return index < 1 ? 0 : index;
  }
  return index < 1 ? 1 : index;
}

void LanguageSessionHost::Yield() { SchedulerYield(); }

int32_t LanguageSessionHost::CountLiveTasks() { return CountProcesses(); }

void LanguageSessionHost::SetCurrentTaskToken(mosa::IRefCountable* token) {
  taskuser* record = GetCurrentProcessRecord();
  if (record == nullptr) return;
  if (token != nullptr) token->Retain();
  if (record->inherited != nullptr) record->inherited->Release();
  record->inherited = token;
}
