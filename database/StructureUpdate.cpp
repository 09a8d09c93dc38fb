// The structure update check.
#include "database/StructureUpdate.h"

#include "database/VZkDatabase.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/ipc/VTask.h"

namespace oldmosa {

namespace {
VZkControllerTask* gTimerTask = nullptr;
IStructureUpdateClient* gClient = nullptr;
}  // namespace

VZkControllerTask::VZkControllerTask(mosa::VTask* task) : fTask(task) {
  if (fTask != nullptr) fTask->Retain();
}

VZkControllerTask::~VZkControllerTask() {
  if (gTimerTask == this) gTimerTask = nullptr;
  if (fTask != nullptr) fTask->Release();
}

void VZkControllerTask::CheckStructureNow(VZkDatabase* database, bool force, uint8_t* changed) {
  if (changed != nullptr) *changed = 0;
  if (database == nullptr) return;
  if (database->IsRemoteDatabase()) {
    dbmg::CDBZkBase* base = database->GetEngineBase();
    if (base != nullptr && base->CheckRemoteStructure() != 0) return;
  }
  if (!database->ReloadStructureIfChanged(force)) return;
  RefreshDesignLists(database);
  if (changed != nullptr) *changed = 1;
}

void SetTimerTask(VZkControllerTask* task) { gTimerTask = task; }
VZkControllerTask* GetTimerTask() { return gTimerTask; }
void SetStructureUpdateClient(IStructureUpdateClient* client) { gClient = client; }

VMessage_CheckForStructureUpdate::VMessage_CheckForStructureUpdate(VZkControllerTask* target, bool force,
                                                                   mosa::IRefCountable* extra)
    : fTarget(target), fForce(force ? 1 : 0), fExtra(extra) {
  if (fTarget != nullptr) fTarget->Retain();
  if (fExtra != nullptr) fExtra->Retain();
}

VMessage_CheckForStructureUpdate::~VMessage_CheckForStructureUpdate() {
  if (fTarget != nullptr) fTarget->Release();
  if (fExtra != nullptr) fExtra->Release();
}

void VMessage_CheckForStructureUpdate::DoExecute() {
  if (fTarget != nullptr) fTarget->CheckStructureNow(VZkDatabase::GetCurrentDatabase(), fForce != 0, &fChanged);
  AnswerIt();
}

void NotifyStructureUpdate(bool force, uint8_t* changed, mosa::IRefCountable* extra) {
  if (changed != nullptr) *changed = 0;
  if (VZkDatabase::GetCurrentDatabase() == nullptr || gTimerTask == nullptr || gTimerTask->GetTask() == nullptr) return;
  mosa::VRefPtr<VMessage_CheckForStructureUpdate> message(
      new VMessage_CheckForStructureUpdate(gTimerTask, force, extra));
  message->SendTo(gTimerTask->GetTask());
  if (changed != nullptr) *changed = message->GetChanged();
}

void CheckForStructureUpdate() {
  VZkDatabase* database = VZkDatabase::GetCurrentDatabase();
  if (database == nullptr) return;
  bool force = false;
  if (database->IsRemoteDatabase()) {
    if (gClient == nullptr) return;
    std::vector<uint8_t> reply;
    if (gClient->SendCheckStructureRequest(reply) != 0) return;
    zk::BoundedReader reader(reply);
    uint8_t flag = reader.U8();
    uint32_t stamp = reader.BE32();
    // A missing byte or a byte other than 1: no change. A missing stamp reads as 0.
    if (reply.empty() || flag != 1) return;
    if (!reader.ok()) stamp = 0;
    if (!gClient->WaitForServerMessage(stamp, kStructureMessageWaitMilliseconds)) return;
    force = true;
  }
  NotifyStructureUpdate(force, nullptr, nullptr);
}

}  // namespace oldmosa
