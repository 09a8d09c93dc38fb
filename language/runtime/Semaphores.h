// Named semaphores of processes: one list per language root; "$name" is local to the machine,
// any other name global (a remote client sends it to the server as request 88).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/ipc/VCriticalSection.h"
#include "platform/mosa/ipc/VSyncEvent.h"

class VDBLanguageContext;
class VDBLanguageRoot;

class VZkSemaphore : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VZkSemaphore(int32_t owner) : fOwner(owner) {}
  mosa::VSyncEvent& Event() { return fEvent; }
  int32_t GetOwner() const { return fOwner; }
  void SetOwner(int32_t owner) { fOwner = owner; }

 private:
  mosa::VSyncEvent fEvent;
  int32_t fOwner;
};

class VZkSemaphoreList : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkSemaphoreList() = default;
  ~VZkSemaphoreList() override;

  bool TryTake(const mosa::VString& name, int32_t owner);
  // Waits up to milliseconds for the holder to clear it (yielding inside a process).
  bool TakeWithTimeout(const mosa::VString& name, int32_t owner, int32_t milliseconds);
  bool Test(const mosa::VString& name, int32_t* ownerOut);
  bool Clear(const mosa::VString& name, int32_t owner);
  void ReleaseProcessSemaphores(int32_t owner);
  void ForEachSemaphoreName(const std::function<void(const mosa::VString&)>& visitor);
  int32_t GetChangeCount() const { return fChanges; }
  int32_t Count();

 private:
  struct Less {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const;
  };
  VZkSemaphore* NewSemaphore(int32_t owner);

  mosa::VCriticalSection fLock;
  std::map<mosa::VString, VZkSemaphore*, Less> fMap;
  int32_t fChanges = 0;
  VZkSemaphore* fSpare = nullptr;
};

// 1 for a local name ("$" dropped into out), 2 for a global one.
int32_t ParseSemaphoreName(const mosa::VString& name, mosa::VString& out);

// The list of a root (null when the root has none); without a root the program's own list.
VZkSemaphoreList* GetRootSemaphoreList(VDBLanguageRoot* root);
VZkSemaphoreList* GetContextSemaphoreList(VDBLanguageContext* context);

// Request 88 of a remote client: name, operation (0 take, 1 take with timeout, 2 test, 3 clear),
// timeout; answers the server's reply. Installed by the connection layer.
using SemaphoreRequestSender = bool (*)(VDBLanguageContext* context, const mosa::VString& name, uint8_t operation,
                                        int32_t milliseconds, int32_t* reply);
void SetSemaphoreRequestSender(SemaphoreRequestSender sender);
// The server's side of request 88 for a client's process (owner) and its root's list.
int32_t HandleSemaphoreRequest(VZkSemaphoreList* list, int32_t owner, const mosa::VString& name, uint8_t operation,
                               int32_t milliseconds);

// Language-level operations (owner = the calling process record's index).
bool Semaphore(VDBLanguageContext* context, const mosa::VString& name, int32_t owner);
bool SemaphoreWithTimeout(VDBLanguageContext* context, const mosa::VString& name, int32_t owner, int32_t milliseconds);
bool TestSemaphore(VDBLanguageContext* context, const mosa::VString& name, int32_t* ownerOut);
bool ClearSemaphore(VDBLanguageContext* context, const mosa::VString& name, int32_t owner);
