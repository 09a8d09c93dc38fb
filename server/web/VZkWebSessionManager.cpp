// Web processes, sessions and the manager that pools them.
#include "server/web/VZkWebSessionManager.h"

#include <algorithm>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/task/TickClock.h"
#include "server/web/VWebMessage.h"
#include "server/web/VWebServer.h"
#include "server/web/WebResponseHelpers.h"

namespace {

using mosa::StLocker;
using zk::task::TickClock;

std::atomic<int32_t> gCreationTimeoutMs{15000};
std::atomic<int32_t> gExecutionTimeoutMs{600000};
constexpr int32_t kWebPollMs = 500;
constexpr int32_t kWebStartupFlags = 77;

uint32_t WebTicksNow() { return TickClock::GetTicks(); }
// Wrap-around safe: the tick count is past the deadline.
bool WebTicksPast(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) > 0; }
uint32_t WebDeadlineAfter(int32_t seconds) { return WebTicksNow() + uint32_t(seconds) * 60u; }

std::string LowerASCII(const mosa::VString& text) {
  std::string s = text.ToUTF8();
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool EqualASCIINoCase(const mosa::VString& a, const mosa::VString& b) { return LowerASCII(a) == LowerASCII(b); }

VWebSettings& WebSettings() { return GetWebServer().GetSettings(); }

const mosa::VString& DefaultWebProcessName() {
  static const mosa::VString name = [] {
    mosa::VString text;
    oldmosa::GetLocalizedSTRString(401, 26, text);
    if (text.IsEmpty()) text = "Web Process";
    return text;
  }();
  return name;
}

mosa::VString ClientAddressText(uint32_t address) {
  mosa::VString text;
  if (IHTTPServer* component = GetWebServer().GetComponent()) {
    component->MakeIPv4String(address, text);
    return text;
  }
  IPv4ToString(address, text);
  return text;
}

// The start-up parameter of a web process.
class VZkWebProcess_TaskParameters : public mosa::VObject, public mosa::IRefCountable {
public:
  explicit VZkWebProcess_TaskParameters(VZkWebProcess* process) : fProcess(process) {}
  VZkWebProcess* fProcess;  // not retained
};

// Asks the main task to start a web process's language process.
class VWebMessage_CreateZkWebTask : public mosa::VMessage {
public:
  VWebMessage_CreateZkWebTask(VZkWebProcess* process, const mosa::VString& name) : fProcess(process), fName(name) {
    fProcess->Retain();
  }
  ~VWebMessage_CreateZkWebTask() override { fProcess->Release(); }
  mosa::VError GetError() const { return fError.load(); }

protected:
  void DoExecute() override {
    IWebServerHost* host = GetWebServer().GetHost();
    mosa::IRefCountable* inherited = RetainInheritedContext();
    auto* options = new VTaskStartupOptions(kWebStartupFlags, host != nullptr ? host->GetLanguageDatabase() : nullptr);
    auto* parameters = new VZkWebProcess_TaskParameters(fProcess);
    const int32_t index = StartLanguageProcess(&VZkWebProcess::WebProcessMain, 0, fName, kWebProcessKind, options,
                                               inherited, parameters, parameters, nullptr);
    if (index < 1) {
      fError = VE_WEB_TASK_NOT_STARTED;
    } else if (!fProcess->GetStartedEvent().Lock(gCreationTimeoutMs.load())) {
      fError = VE_WEB_TASK_NOT_STARTED;
      fProcess->Kill();
    } else if (IsCancelled()) {
      // The requester gave up meanwhile: nobody will use this process.
      fProcess->Kill();
    }
    options->Release();
    if (inherited != nullptr) inherited->Release();
    parameters->Release();
    AnswerIt();
  }

private:
  VZkWebProcess* fProcess;
  mosa::VString fName;
  std::atomic<mosa::VError> fError{0};
};

}  // namespace

// ---- VZkWebProcess

VZkWebProcess::VZkWebProcess(int32_t timeout, const mosa::VString& name, const mosa::VUUID& taskUUID)
    : fName(name), fTimeout(timeout), fTaskUUID(taskUUID) {
  mosa::VUUID id(true);
  id.GetString(fIdentifier);
  if (timeout >= 0) fDeadline = WebDeadlineAfter(timeout);
}

VZkWebProcess::~VZkWebProcess() { Kill(); }

mosa::VError VZkWebProcess::StartTask() {
  if (fName.IsEmpty()) fName = DefaultWebProcessName();
  auto* message = new VWebMessage_CreateZkWebTask(this, fName);
  mosa::VError error = VE_WEB_NOT_ANSWERED;
  if (message->SendTo(mosa::VTask::GetMain(), gCreationTimeoutMs.load())) error = message->GetError();
  message->Release();
  return error;
}

void VZkWebProcess::WebProcessMain(taskuser* record, void* data) {
  auto* parameters = static_cast<VZkWebProcess_TaskParameters*>(data);
  if (parameters == nullptr || parameters->fProcess == nullptr) return;
  VZkWebProcess* process = parameters->fProcess;
  if (record != nullptr && record->languageContext != nullptr)
    record->languageContext->SetWebSessionID(process->GetIdentifier());
  process->Retain();
  // The process's own reference goes however the loop ends (a killed task unwinds).
  struct Holder {
    VZkWebProcess* process;
    ~Holder() { process->Release(); }
  } holder{process};
  mosa::VTask* task = mosa::VTask::GetCurrent();
  {
    StLocker lock(process->fOwnLock);
    task->Retain();
    process->fTask = task;
  }
  if (record != nullptr) process->fRecordIndex = record->index;
  process->fStarted.Unlock();

  bool executed = false;
  while (task->GetState() != mosa::eTaskStateDying) {
    if (task->ExecuteMessagesWithTimeout(kWebPollMs) > 0) {
      executed = true;
      process->fExecuted = true;
      const int32_t timeout = process->GetTimeout();
      if (timeout >= 0) process->SetDeadline(WebDeadlineAfter(timeout));
    }
    // Forced to end (cleared, purged, failed, ended): even before a first message.
    if (process->fExpired.load()) break;
    if (executed && process->GetTimeout() != -1 && WebTicksPast(WebTicksNow(), process->GetDeadline())) break;
  }
  if (task->GetState() != mosa::eTaskStateDying) process->TaskEnded(record);
}

mosa::VError VZkWebProcess::ExecuteMessage(VWebMessage* message) {
  mosa::VError error = mosa::VE_OK;
  mosa::VTask* task = RetainTask();
  if (message == nullptr) {
    error = mosa::VE_MOSA_INVALID_PARAMETER;
  } else if (task == nullptr || task->GetState() >= mosa::eTaskStateDying) {
    error = MakeHTTPError(500);
  } else {
    const bool answered = message->SendTo(task, gExecutionTimeoutMs.load());
    // Whatever happened, the web process no longer reaches the response.
    message->CancelResponse();
    error = message->GetError();
    if (answered) {
      task->Release();
      return error;
    }
    if (error == mosa::VE_OK) error = MakeHTTPError(500);
  }
  if (task != nullptr) task->Release();
  mosa::_ThrowError(error);
  return error;
}

void VZkWebProcess::TaskEnded(taskuser*) { GetWebSessionManager().RemoveProcess(this); }

void VZkWebProcess::Kill() {
  mosa::VTask* task;
  {
    StLocker lock(fOwnLock);
    task = fTask;
    if (task == nullptr) return;
    fBusy = true;
    fTask = nullptr;
  }
  if (task != mosa::VTask::GetCurrent()) task->Kill();
  task->Release();
}

void VZkWebProcess::LockForRequest() {
  fBusyLock.Lock();
  fBusy = true;
}

void VZkWebProcess::UnlockForRequest() {
  fBusy = false;
  fBusyLock.Unlock();
}

bool VZkWebProcess::IsBusy() {
  StLocker lock(fOwnLock);
  return fBusy.load();
}

bool VZkWebProcess::IsIdle() {
  StLocker lock(fOwnLock);
  return fTask != nullptr && fTask->GetState() < mosa::eTaskStateDying && !fTask->IsAnyMessagePending();
}

mosa::VTask* VZkWebProcess::RetainTask() {
  StLocker lock(fOwnLock);
  if (fTask != nullptr) fTask->Retain();
  return fTask;
}

bool VZkWebProcess::HasTask(mosa::VTask* task) {
  StLocker lock(fOwnLock);
  return task != nullptr && fTask == task;
}

void VZkWebProcess::ExpireNow() {
  fTimeout = 0;
  fDeadline = 0;
  fExpired = true;
}

void VZkWebProcess::SetProcessKind(int32_t kind) {
  if (const int32_t index = fRecordIndex.load(); index > 0) ::SetProcessKind(index, kind);
}

// ---- VZkWebSession

VZkWebSession::VZkWebSession(int32_t timeout, int32_t lifetime, const mosa::VString& clientAddress)
    : VZkWebProcess(timeout, mosa::VString(), mosa::VUUID()), fLifetime(lifetime), fClientAddress(clientAddress) {
  if (lifetime > 0) fExpiry = mosa::VTime::Now().GetStamp() + int64_t(lifetime) * 1000;
}

IHTTPResponse* VZkWebSession::GetCurrentResponse() {
  StLocker lock(fOwnLock);
  return fCurrentResponse;
}

void VZkWebSession::SetCurrentResponse(IHTTPResponse* response) {
  StLocker lock(fOwnLock);
  fCurrentResponse = response;
}

mosa::VError VZkWebSession::ExecuteMessage(VWebMessage* message) {
  const mosa::VError error = VZkWebProcess::ExecuteMessage(message);
  ++fRequestCount;
  if (!IsWebServerRunning()) {
    if (IHTTPResponse* response = GetCurrentResponse()) response->SetServerStoppedFlag(true);
  }
  return error;
}

void VZkWebSession::TaskEnded(taskuser* record) {
  mosa::VTask* current = mosa::VTask::GetCurrent();
  IWebServerHost* host = GetWebServer().GetHost();
  if (current != nullptr && current->GetState() != mosa::eTaskStateDying &&
      WebSettings().GetAutomaticSessionManagement() && !IsReuse() && GetTimeout() != 0 && host != nullptr &&
      host->HasDatabaseMethod(13))
    host->RunDatabaseMethodInProcess(record, 13);
  GetWebSessionManager().RemoveSession(this);
}

// ---- VZkWebSessionManager

VZkWebSessionManager::~VZkWebSessionManager() = default;

void VZkWebSessionManager::SetMessageTimeouts(int32_t creationMs, int32_t executionMs) {
  gCreationTimeoutMs = creationMs;
  gExecutionTimeoutMs = executionMs;
}
int32_t VZkWebSessionManager::GetCreationTimeout() { return gCreationTimeoutMs.load(); }
int32_t VZkWebSessionManager::GetExecutionTimeout() { return gExecutionTimeoutMs.load(); }

void VZkWebSessionManager::Start() {
  Clear();
  fAccepting = true;
}

void VZkWebSessionManager::Stop() {
  fAccepting = false;
  Clear();
}

void VZkWebSessionManager::Clear() {
  std::vector<VZkWebSession*> sessions;
  {
    StLocker lock(fSessionsLock);
    sessions.swap(fSessions);
    fSessionIndex.clear();
    fFreeSessions.Clear();
    for (VZkWebSession* s : sessions) s->ExpireNow();
  }
  for (VZkWebSession* s : sessions) s->Release();
  std::vector<VZkWebProcess*> processes;
  {
    StLocker lock(fProcessesLock);
    processes.swap(fProcesses);
    fIdleProcesses.Clear();
    for (VZkWebProcess* p : processes) p->ExpireNow();
  }
  for (VZkWebProcess* p : processes) p->Release();
}

bool VZkWebSessionManager::HasSessions() {
  StLocker lock(fSessionsLock);
  return !fSessions.empty();
}

int32_t VZkWebSessionManager::GetSessionCount() {
  StLocker lock(fSessionsLock);
  return int32_t(fSessions.size());
}

int32_t VZkWebSessionManager::GetProcessCount() {
  StLocker lock(fProcessesLock);
  return int32_t(fProcesses.size());
}

void VZkWebSessionManager::ExpireAllSessions() {
  StLocker lock(fSessionsLock);
  for (VZkWebSession* s : fSessions)
    if (s->GetTimeout() != 0) s->ExpireNow();
}

VZkWebSession* VZkWebSessionManager::FindSessionLocked(const mosa::VString& identifier) {
  auto it = fSessionIndex.find(LowerASCII(identifier));
  return it != fSessionIndex.end() ? it->second : nullptr;
}

VZkWebSession* VZkWebSessionManager::FindSession(const mosa::VString& identifier) {
  if (identifier.IsEmpty()) return nullptr;
  StLocker lock(fSessionsLock);
  return FindSessionLocked(identifier);
}

void VZkWebSessionManager::EraseSessionLocked(VZkWebSession* session) {
  auto it = std::find(fSessions.begin(), fSessions.end(), session);
  if (it == fSessions.end()) return;
  fSessions.erase(it);
  fSessionIndex.erase(LowerASCII(session->GetIdentifier()));
  fFreeSessions.Remove(session);
}

VZkWebSession* VZkWebSessionManager::RetainSessionForRequest(IHTTPResponse* response, mosa::VError& error) {
  error = mosa::VE_OK;
  if (response == nullptr) {
    error = mosa::_ThrowError(MakeHTTPError(500));
    return nullptr;
  }
  mosa::VString cookie;
  if (IHTTPRequest* request = response->GetRequest())
    request->GetCookieValue(WebSettings().GetSessionCookieName(), cookie);
  const mosa::VString address = ClientAddressText(response->GetClientIPAddress());
  VZkWebSession* session = FindOrCreateSession(cookie, address, error);
  if (session != nullptr) {
    session->LockForRequest();
    session->SetCurrentResponse(response);
    SetSessionCookie(response, session, -1);
  } else if (error == mosa::VE_OK) {
    error = MakeHTTPError(503);
  }
  return session;
}

VZkWebSession* VZkWebSessionManager::FindOrCreateSession(mosa::VString& cookie, const mosa::VString& address,
                                                         mosa::VError& error) {
  error = mosa::VE_OK;
  VWebSettings& settings = WebSettings();
  const bool reuse = settings.IsReuseContext();
  VZkWebSession* session = nullptr;
  {
    StLocker lock(fSessionsLock);
    if (settings.GetAutomaticSessionManagement()) {
      if (!cookie.IsEmpty()) session = FindSessionLocked(cookie);
      if (session == nullptr && reuse) session = fFreeSessions.Pop();
      if (session == nullptr) cookie.Clear();
    } else if (reuse) {
      session = fFreeSessions.Pop();
    }
    if (session != nullptr) session->Retain();  // the caller's reference
  }
  if (session == nullptr) {
    error = CheckSessionLimit();
    if (error == mosa::VE_OK) {
      session = CreateSession(address);
      if (session == nullptr) {
        error = MakeHTTPError(503);
        return nullptr;
      }
      if (cookie.IsEmpty()) cookie = session->GetIdentifier();
      return session;
    }
  }
  // A session is never served to another client address.
  if (!address.IsEmpty() &&
      (session == nullptr || (!session->IsReuse() && !session->GetClientAddress().IsEmpty() &&
                              !EqualASCIINoCase(session->GetClientAddress(), address)))) {
    if (session != nullptr) session->Release();
    error = MakeHTTPError(503);
    return nullptr;
  }
  if (session == nullptr) {
    error = MakeHTTPError(503);
    return nullptr;
  }
  if (cookie.IsEmpty()) cookie = session->GetIdentifier();
  return session;
}

mosa::VError VZkWebSessionManager::CheckSessionLimit() {
  VWebSettings& settings = WebSettings();
  const bool sessions = settings.GetAutomaticSessionManagement() || settings.IsReuseContext();
  const int32_t limit = sessions ? settings.GetMaxSessions() : settings.GetMaxConcurrentProcesses();
  StLocker lock(fSessionsLock);
  auto count = [this] { return int32_t(fSessions.size()) + fReservedSessions; };
  if (sessions && count() >= limit) {
    std::vector<VZkWebSession*> byExpiry = fSessions;
    std::stable_sort(byExpiry.begin(), byExpiry.end(), [](VZkWebSession* a, VZkWebSession* b) {
      return a->GetExpiryStamp() < b->GetExpiryStamp();
    });
    for (VZkWebSession* s : byExpiry) {
      if (count() < limit) break;
      if (!s->IsBusy() && s->IsIdle()) {
        s->ExpireNow();
        EraseSessionLocked(s);
        s->Release();
      }
    }
  }
  return count() >= limit ? MakeHTTPError(503) : mosa::VE_OK;
}

VZkWebSession* VZkWebSessionManager::CreateSession(const mosa::VString& address) {
  VWebSettings& settings = WebSettings();
  // The slot is reserved under the lock; the process starts outside it, since its start
  // waits for the main task, which takes the same lock when a process ends.
  {
    // Waited for, not tried: the lock is only ever held briefly, and a request that met
    // another one there would be refused for nothing.
    StLocker lock(fSessionsLock);
    if (!fAccepting) return nullptr;
    ++fReservedSessions;
  }
  const bool automatic = settings.GetAutomaticSessionManagement();
  const int32_t lifetime = automatic ? settings.GetSessionLifetime() : 0;
  const int32_t timeout = automatic ? settings.GetProcessTimeout() : 0;
  auto* session = new VZkWebSession(timeout, lifetime, address);
  const mosa::VError error = session->StartTask();
  StLocker lock(fSessionsLock);
  --fReservedSessions;
  if (error != mosa::VE_OK || !fAccepting) {
    if (error != mosa::VE_OK) mosa::_ThrowError(error);
    session->ExpireNow();
    session->Release();
    return nullptr;
  }
  fSessions.push_back(session);
  fSessionIndex[LowerASCII(session->GetIdentifier())] = session;
  session->Retain();  // the caller's reference
  session->SetReuse(settings.IsRemoteClient() && settings.IsReuseContext() && !automatic);
  return session;
}

void VZkWebSessionManager::ReleaseSession(VZkWebSession*& session) {
  if (session == nullptr) return;
  if (IHTTPResponse* response = session->GetCurrentResponse()) {
    const int32_t status = response->GetStatusCode();
    if (session->GetRequestCount() == 1 && status >= 400 && status <= 599) {
      session->ExpireNow();
    } else if (WebSettings().IsReuseContext() && session->IsReuse()) {
      StLocker lock(fSessionsLock);
      fFreeSessions.Push(session);
    }
  }
  session->SetCurrentResponse(nullptr);
  session->UnlockForRequest();
  VZkWebSession* s = session;
  session = nullptr;
  s->Release();
}

VZkWebProcess* VZkWebSessionManager::RetainProcess(int32_t timeout, const mosa::VString& name) {
  VZkWebProcess* process = nullptr;
  {
    StLocker lock(fProcessesLock);
    process = fIdleProcesses.Pop();
    if (process == nullptr) {
      if (int32_t(fProcesses.size()) + fReservedProcesses >= WebSettings().GetMaxConcurrentProcesses()) return nullptr;
      ++fReservedProcesses;
    } else {
      process->Retain();
    }
  }
  if (process == nullptr) {
    // Started outside the lock (see CreateSession).
    if (timeout < 0) timeout = WebSettings().GetProcessTimeout();
    auto* created = new VZkWebProcess(timeout, name, mosa::VUUID());
    const mosa::VError error = created->StartTask();
    StLocker lock(fProcessesLock);
    --fReservedProcesses;
    if (error != mosa::VE_OK) {
      mosa::_ThrowError(error);
      created->Release();
      return nullptr;
    }
    fProcesses.push_back(created);
    created->Retain();
    process = created;
  }
  process->LockForRequest();
  process->SetProcessKind(kWebProcessKind);
  return process;
}

void VZkWebSessionManager::ReleaseProcess(VZkWebProcess* process) {
  if (process == nullptr) return;
  bool drop = false;
  {
    StLocker lock(fProcessesLock);
    const bool listed = std::find(fProcesses.begin(), fProcesses.end(), process) != fProcesses.end();
    if (process->GetTimeout() > 0 && !WebTicksPast(WebTicksNow(), process->GetDeadline()) && listed)
      fIdleProcesses.Push(process);
    // Time-out 0 and never used: its loop would wait for a first message forever.
    else if (process->GetTimeout() == 0 && !process->HasExecutedMessage() && listed)
      drop = true;
  }
  process->UnlockForRequest();
  if (drop) RemoveProcess(process);
  process->Release();
}

void VZkWebSessionManager::RemoveProcess(VZkWebProcess* process) {
  VZkWebProcess* removed = nullptr;
  {
    StLocker lock(fProcessesLock);
    auto it = std::find(fProcesses.begin(), fProcesses.end(), process);
    if (it == fProcesses.end()) return;
    fIdleProcesses.Remove(process);
    process->Kill();
    fProcesses.erase(it);
    removed = process;
  }
  removed->Release();
}

void VZkWebSessionManager::RemoveSession(VZkWebSession* session) {
  VZkWebSession* removed = nullptr;
  {
    StLocker lock(fSessionsLock);
    VZkWebSession* found = FindSessionLocked(session->GetIdentifier());
    if (found == nullptr) return;
    found->Kill();
    EraseSessionLocked(found);
    removed = found;
  }
  removed->Release();
}

bool VZkWebSessionManager::EndWebProcess(int32_t processNumber) {
  StLocker lock(fSessionsLock);
  mosa::VTask* task = GetProcessTask(processNumber);
  if (task == nullptr) return false;
  VZkWebProcess* found = nullptr;
  for (VZkWebSession* s : fSessions)
    if (s->HasTask(task)) found = s;
  if (found == nullptr) {
    StLocker processesLock(fProcessesLock);
    for (VZkWebProcess* p : fProcesses)
      if (p->HasTask(task)) found = p;
  }
  if (found == nullptr) return false;
  found->ExpireNow();
  const int32_t state = GetProcessState(processNumber);
  if (state == kProcessStateDelayed || state == kProcessStatePaused) ResumeProcess(processNumber);
  return true;
}

void VZkWebSessionManager::SetSessionCookie(IHTTPResponse* response, VZkWebSession* session, int32_t maxAge) {
  if (response == nullptr || session == nullptr) return;
  VWebSettings& settings = WebSettings();
  if (!settings.GetAutomaticSessionManagement() || session->GetTimeout() == 0) return;
  const mosa::VString name = settings.GetSessionCookieName();
  if (response->HasCookie(name)) return;
  if (maxAge == -1) maxAge = session->GetTimeout();
  response->AddCookie(name, session->GetIdentifier(), mosa::VString(), settings.GetCookieString1(),
                      settings.GetCookieString2(), false, true, maxAge);
}

VZkWebSessionManager& GetWebSessionManager() {
  static VZkWebSessionManager* manager = new VZkWebSessionManager();  // lives until exit
  return *manager;
}
