// Web processes: language processes of kind -3 that run the web messages of requests. Pooled
// processes serve any request; sessions keep one process per browser through the session
// cookie. One program-wide manager owns both populations.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/ipc/VCriticalSection.h"
#include "platform/mosa/ipc/VMessage.h"
#include "platform/mosa/ipc/VSyncEvent.h"

class IHTTPResponse;
class VWebMessage;
class taskuser;
namespace mosa {
class VTask;
}

constexpr int32_t kWebProcessKind = -3;
// 'mosa' 1: the main task did not answer in time; 'mosa' 100: the language process did not start.
constexpr mosa::VError VE_WEB_NOT_ANSWERED = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 1);
constexpr mosa::VError VE_WEB_TASK_NOT_STARTED = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100);

// A queue of pointers (owns nothing).
template <class T>
class VQueue {
public:
  virtual ~VQueue() = default;
  void Push(T* item) { fItems.push_back(item); }
  T* Pop() {
    if (fItems.empty()) return nullptr;
    T* item = fItems.front();
    fItems.pop_front();
    return item;
  }
  void Remove(T* item) {
    for (auto it = fItems.begin(); it != fItems.end(); ++it)
      if (*it == item) {
        fItems.erase(it);
        return;
      }
  }
  void Clear() { fItems.clear(); }
  size_t Count() const { return fItems.size(); }

private:
  std::deque<T*> fItems;
};

class VZkWebProcess : public mosa::VObject, public mosa::IRefCountable {
public:
  // timeout: seconds idle before the process ends (-1 never, 0 at once when idle).
  VZkWebProcess(int32_t timeout, const mosa::VString& name, const mosa::VUUID& taskUUID);
  ~VZkWebProcess() override;

  // Asks the main task to start the language process; waits at most the creation time-out.
  mosa::VError StartTask();
  // Runs the message on the process and answers its error; failures are also pushed.
  virtual mosa::VError ExecuteMessage(VWebMessage* message);
  // The process's loop ended (on its own task).
  virtual void TaskEnded(taskuser* record);
  // Ends the language process (not at once when called from it: its loop is ending anyway).
  void Kill();

  void LockForRequest();
  void UnlockForRequest();
  bool IsBusy();
  // Running, not dying, and no message pending.
  bool IsIdle();

  // Retained; null when none.
  mosa::VTask* RetainTask();
  bool HasTask(mosa::VTask* task);
  const mosa::VString& GetIdentifier() const { return fIdentifier; }
  const mosa::VString& GetName() const { return fName; }
  int32_t GetTimeout() const { return fTimeout.load(); }
  void SetTimeout(int32_t seconds) { fTimeout = seconds; }
  uint32_t GetDeadline() const { return fDeadline.load(); }
  void SetDeadline(uint32_t ticks) { fDeadline = ticks; }
  // Time-out 0 and deadline 0: the process ends at its next check.
  void ExpireNow();
  bool HasExecutedMessage() const { return fExecuted.load(); }
  int32_t GetRecordIndex() const { return fRecordIndex.load(); }
  void SetProcessKind(int32_t kind);

  // Internal: the process's own loop.
  static void WebProcessMain(taskuser* record, void* parameters);
  mosa::VSyncEvent& GetStartedEvent() { return fStarted; }

protected:
  mosa::VCriticalSection fOwnLock;

private:
  mosa::VTask* fTask = nullptr;  // retained
  mosa::VString fName;
  mosa::VSyncEvent fStarted;
  std::atomic<int32_t> fTimeout;
  std::atomic<uint32_t> fDeadline{0};
  mosa::VString fIdentifier;
  mosa::VUUID fTaskUUID;
  mosa::VCriticalSection fBusyLock;
  std::atomic<bool> fBusy{false};
  std::atomic<bool> fExecuted{false};
  std::atomic<bool> fExpired{false};
  std::atomic<int32_t> fRecordIndex{0};
};

class VZkWebSession : public VZkWebProcess {
public:
  VZkWebSession(int32_t timeout, int32_t lifetime, const mosa::VString& clientAddress);

  mosa::VError ExecuteMessage(VWebMessage* message) override;
  void TaskEnded(taskuser* record) override;

  int32_t GetLifetime() const { return fLifetime; }
  // Milliseconds since the epoch; 0 when the session has no lifetime.
  int64_t GetExpiryStamp() const { return fExpiry; }
  const mosa::VString& GetClientAddress() const { return fClientAddress; }
  int32_t GetRequestCount() const { return fRequestCount.load(); }
  IHTTPResponse* GetCurrentResponse();
  void SetCurrentResponse(IHTTPResponse* response);
  bool IsReuse() const { return fReuse; }
  void SetReuse(bool reuse) { fReuse = reuse; }

private:
  int32_t fLifetime;
  int64_t fExpiry = 0;
  mosa::VString fClientAddress;
  std::atomic<int32_t> fRequestCount{0};
  IHTTPResponse* fCurrentResponse = nullptr;
  std::atomic<bool> fReuse{false};
};

class VZkWebSessionManager : public mosa::VObject {
public:
  VZkWebSessionManager() = default;
  ~VZkWebSessionManager() override;

  void Start();
  void Stop();
  void Clear();
  bool IsAccepting() const { return fAccepting.load(); }
  bool HasSessions();
  int32_t GetSessionCount();
  int32_t GetProcessCount();
  void ExpireAllSessions();

  // Retained, busy-locked and bound to the response; null with the error set.
  VZkWebSession* RetainSessionForRequest(IHTTPResponse* response, mosa::VError& error);
  void ReleaseSession(VZkWebSession*& session);
  // Not retained; null when none.
  VZkWebSession* FindSession(const mosa::VString& identifier);
  // timeout < 0: the settings' process time-out. Retained and busy-locked; null when none.
  VZkWebProcess* RetainProcess(int32_t timeout, const mosa::VString& name);
  void ReleaseProcess(VZkWebProcess* process);
  bool EndWebProcess(int32_t processNumber);
  // maxAge -1: the session's time-out.
  void SetSessionCookie(IHTTPResponse* response, VZkWebSession* session, int32_t maxAge);

  // Called when a process ends.
  void RemoveProcess(VZkWebProcess* process);
  void RemoveSession(VZkWebSession* session);

  // Waits for the main task: creation (15 s) and execution (600 s) of messages.
  static void SetMessageTimeouts(int32_t creationMs, int32_t executionMs);
  static int32_t GetCreationTimeout();
  static int32_t GetExecutionTimeout();

private:
  // Both answer a session retained for the caller.
  VZkWebSession* FindOrCreateSession(mosa::VString& cookie, const mosa::VString& clientAddress, mosa::VError& error);
  mosa::VError CheckSessionLimit();
  VZkWebSession* CreateSession(const mosa::VString& clientAddress);
  VZkWebSession* FindSessionLocked(const mosa::VString& identifier);
  void EraseSessionLocked(VZkWebSession* session);

  std::vector<VZkWebSession*> fSessions;  // one reference each
  std::unordered_map<std::string, VZkWebSession*> fSessionIndex;  // by lower-case identifier
  VQueue<VZkWebSession> fFreeSessions;
  int32_t fReservedSessions = 0;  // being started outside the lock
  mosa::VCriticalSection fSessionsLock;
  std::vector<VZkWebProcess*> fProcesses;  // one reference each
  VQueue<VZkWebProcess> fIdleProcesses;
  int32_t fReservedProcesses = 0;
  mosa::VCriticalSection fProcessesLock;
  std::atomic<bool> fAccepting{false};
};

// The program's manager.
VZkWebSessionManager& GetWebSessionManager();
