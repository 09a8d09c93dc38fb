// The server's session tasks as language processes of the program (kind -18), with their
// records, and with the served database's contexts when a database is given.
#pragma once

#include "server/clientserver/session/SessionHost.h"

namespace oldmosa {
class VZkDatabase;
}

// The process kind of the server's session tasks.
constexpr int32_t kProcessKindClientSession = -18;

class LanguageSessionHost : public ISessionHost {
 public:
  explicit LanguageSessionHost(oldmosa::VZkDatabase* database = nullptr) : fDatabase(database) {}
  // Waits until the process has started; below 1 when it could not (its body never runs then).
  int32_t StartTask(const std::string& name, std::function<void()> body) override;
  void Yield() override;
  // Ending processes are unwound by the scheduler; the registry lets go of them then.
  bool CurrentTaskDying() override { return false; }
  int32_t CountLiveTasks() override;
  // The process's inherited context becomes the token (processes start without their starter's).
  void SetCurrentTaskToken(mosa::IRefCountable* token) override;

 private:
  oldmosa::VZkDatabase* fDatabase;
};
