// The structure update check: after an operation that may have changed the structure through the
// engine, the application's database reloads its structure information in the timer process.
// On a client, the server is asked first (request 89) and its announcement awaited.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/ipc/VMessage.h"

namespace mosa {
class VTask;
}

namespace oldmosa {

class VZkDatabase;

// The timer process's task object. The timer process (server administration) derives from it
// and installs itself; its message queue is the framework task's.
class VZkControllerTask : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VZkControllerTask(mosa::VTask* task);  // retained
  ~VZkControllerTask() override;
  mosa::VTask* GetTask() const { return fTask; }
  // On a local database, or a remote one whose engine base answers 0 to CheckRemoteStructure,
  // reloads the structure when the engine's stamp changed or force is set; when it reloaded,
  // refreshes the design lists. changed receives whether it reloaded.
  virtual void CheckStructureNow(VZkDatabase* database, bool force, uint8_t* changed);
  // The objects lists, object groups and explorer (design panels; nothing here).
  virtual void RefreshDesignLists(VZkDatabase* database) {}

 private:
  mosa::VTask* fTask;
};

// The installed timer task (not owned), null when the timer process does not run.
void SetTimerTask(VZkControllerTask* task);
VZkControllerTask* GetTimerTask();

class VMessage_CheckForStructureUpdate : public mosa::VMessage {
 public:
  VMessage_CheckForStructureUpdate(VZkControllerTask* target, bool force, mosa::IRefCountable* extra);
  ~VMessage_CheckForStructureUpdate() override;
  uint8_t GetChanged() const { return fChanged; }
  bool GetForce() const { return fForce != 0; }

 protected:
  void DoExecute() override;

 private:
  VZkControllerTask* fTarget;
  uint8_t fForce;
  uint8_t fChanged = 0;
  mosa::IRefCountable* fExtra;
};

// What a client asks of the client/server layer for request 89 (installed by that layer).
class IStructureUpdateClient {
 public:
  virtual ~IStructureUpdateClient() = default;
  // Sends request 89 (no data) and answers its error code with the reply's bytes.
  virtual int32_t SendCheckStructureRequest(std::vector<uint8_t>& reply) = 0;
  // Waits until the server message with that stamp (or a later one) has arrived.
  virtual bool WaitForServerMessage(uint32_t stamp, int32_t milliseconds) = 0;
};
void SetStructureUpdateClient(IStructureUpdateClient* client);

constexpr int32_t kStructureMessageWaitMilliseconds = 3000;

void CheckForStructureUpdate();
void NotifyStructureUpdate(bool force, uint8_t* changed, mosa::IRefCountable* extra);

}  // namespace oldmosa
