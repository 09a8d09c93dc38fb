// The server's session tasks as language processes of the program's scheduler.
#pragma once

#include "server/clientserver/session/SessionHost.h"

class LanguageSessionHost : public ISessionHost {
 public:
  int32_t StartTask(const std::string& name, std::function<void()> body) override;
  void Yield() override;
  // Ending processes are unwound by the scheduler; the registry lets go of them then.
  bool CurrentTaskDying() override { return false; }
  int32_t CountLiveTasks() override;
};
