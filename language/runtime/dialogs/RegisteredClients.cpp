// Registered clients: the server's list and queue, the request handlers and the client's
// notice counter.
#include "language/runtime/dialogs/RegisteredClients.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/streams/CHandleBuffer.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/values/ValueRecords.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/ipc/VSyncEvent.h"

namespace {

CCClient* gClients = nullptr;
uint32_t gClientChanges = 0;
std::deque<CCProcedure*> gCalls;
std::mutex gNoticeLock;
int16_t gPendingNotices = 0;

void DeleteCall(CCProcedure* call) {
  auto found = std::find(gCalls.begin(), gCalls.end(), call);
  if (found != gCalls.end()) gCalls.erase(found);
  delete call;
}

}  // namespace

CCClient* NewCCClient(int32_t clientId, const mosa::VString& userName, const mosa::VString& registrationName) {
  auto* client = new CCClient;
  client->clientId = clientId;
  client->userName = userName;
  client->registrationName = registrationName;
  client->next = gClients;
  if (gClients != nullptr) gClients->previous = client;
  gClients = client;
  ++gClientChanges;
  return client;
}

CCClient* FindCCClient(int32_t clientId) {
  for (CCClient* c = gClients; c != nullptr; c = c->next)
    if (c->clientId == clientId) return c;
  return nullptr;
}

CCClient* GetCCClientListHead() { return gClients; }
uint32_t GetCCClientListChanges() { return gClientChanges; }

void DeleteCCClient(CCClient* client) {
  if (client == nullptr) return;
  if (client->previous != nullptr) client->previous->next = client->next;
  if (client->next != nullptr) client->next->previous = client->previous;
  if (gClients == client) gClients = client->next;
  ++gClientChanges;
  delete client;
}

std::vector<int32_t> FindClientsByName(const mosa::VString& pattern) {
  std::vector<int32_t> ids;
  for (CCClient* c = gClients; c != nullptr; c = c->next) {
    if (!c->registrationName.EqualToString_Like(pattern, false)) continue;
    ids.push_back(c->clientId);
    ++c->pendingCalls;
  }
  return ids;
}

CCProcedure* QueueClientCall(const mosa::VString& pattern, const mosa::VString& method, int32_t parameterCount,
                             const std::vector<uint8_t>& parameters) {
  std::vector<int32_t> ids = FindClientsByName(pattern);
  if (ids.empty()) return nullptr;
  auto* call = new CCProcedure;
  call->methodName = method;
  call->parameterCount = parameterCount;
  call->parameters = parameters;
  call->targets = ids;
  call->refCount = int32_t(ids.size());
  gCalls.push_back(call);
  return call;
}

int32_t CountQueuedClientCalls() { return int32_t(gCalls.size()); }

void CallDeliveredToClient(CCProcedure* call, int32_t clientId) {
  if (call == nullptr) return;
  if (!call->hasTargets) {
    DeleteCall(call);
    return;
  }
  auto found = std::find(call->targets.begin(), call->targets.end(), clientId);
  if (found == call->targets.end() || clientId == 0) return;
  if (CCClient* client = FindCCClient(clientId)) --client->pendingCalls;
  *found = 0;
  if (--call->refCount <= 0) DeleteCall(call);
}

void HandleRegisterClientRequest(int32_t clientId, mosa::VStream& request, mosa::VStream& reply) {
  mosa::VString userName, registrationName;
  if (userName.ReadFromStream(&request) != mosa::VE_OK || registrationName.ReadFromStream(&request) != mosa::VE_OK)
    return;
  if (FindCCClient(clientId) != nullptr) return;  // already registered: no answer
  NewCCClient(clientId, userName, registrationName);
  reply.PutByte(1);
}

void HandleUnregisterClientRequest(int32_t clientId, mosa::VStream&, mosa::VStream&) {
  DeleteCCClient(FindCCClient(clientId));
}

void WriteRegisteredClients(mosa::VStream& reply) {
  for (CCClient* c = gClients; c != nullptr; c = c->next) {
    reply.PutByte(1);
    c->registrationName.WriteToStream(&reply);
    reply.PutLong(c->pendingCalls);
  }
  reply.PutByte(0);
}

void HandleListClientsRequest(int32_t, mosa::VStream&, mosa::VStream& reply) { WriteRegisteredClients(reply); }

void HandleNextCallRequest(int32_t clientId, mosa::VStream& request, mosa::VStream& reply) {
  mosa::VString userName, registrationName;
  userName.ReadFromStream(&request);
  registrationName.ReadFromStream(&request);
  for (CCProcedure* call : gCalls) {
    if (clientId == 0 || std::find(call->targets.begin(), call->targets.end(), clientId) == call->targets.end())
      continue;
    reply.PutByte(1);
    call->methodName.WriteToStream(&reply);
    reply.PutLong(call->parameterCount);
    reply.PutLong(int32_t(call->parameters.size()));
    if (!call->parameters.empty()) reply.PutData(call->parameters.data(), int64_t(call->parameters.size()));
    CallDeliveredToClient(call, clientId);
    return;
  }
  reply.PutByte(0);
}

void ResetRegisteredClients() {
  while (gClients != nullptr) DeleteCCClient(gClients);
  for (CCProcedure* call : gCalls) delete call;
  gCalls.clear();
}

// ---- Client side

bool MakeClientRegistrationName(const mosa::VString* name, bool localOnly, const mosa::VString& userName,
                                mosa::VString& out) {
  out.Clear();
  if (name != nullptr && name->IsEmpty()) return false;
  if (userName.IsEmpty()) return false;
  mosa::VString chosen = name != nullptr ? *name : userName;
  if (localOnly) out = mosa::VString("$");
  out.AppendString(chosen);
  return true;
}


bool HasPendingNotice() {
  std::lock_guard<std::mutex> lock(gNoticeLock);
  return gPendingNotices > 0;
}

void TakePendingNotice() {
  std::lock_guard<std::mutex> lock(gNoticeLock);
  if (gPendingNotices > 0) --gPendingNotices;
}

int16_t CountPendingNotices() {
  std::lock_guard<std::mutex> lock(gNoticeLock);
  return gPendingNotices;
}

void ResetPendingNotices() {
  std::lock_guard<std::mutex> lock(gNoticeLock);
  gPendingNotices = 0;
}

// ---- The registration process

namespace {

IRegisteredClientHost gDefaultClientHost;
IRegisteredClientHost* gClientHost = nullptr;

struct ClientRegistration {
  int16_t modeAtStart = 0;
  int32_t registrationProcess = 0;
  bool stopRequested = false;
  bool stopAsked = false;
  bool globalStop = false;
  mosa::VSyncEvent event;
};
ClientRegistration& Registration() {
  static ClientRegistration registration;
  return registration;
}

void (*gBody)() = nullptr;
void RunRegistrationBody(taskuser*, void*) {
  if (gBody != nullptr) gBody();
}

// Sends a request whose body holds the strings; the reply stream is left open for reading.
bool Send(int32_t code, const std::vector<mosa::VString>& strings, mosa::VPtrStream& reply) {
  mosa::VPtrStream body;
  body.OpenWriting();
  for (const mosa::VString& s : strings) s.WriteToStream(&body);
  body.CloseWriting();
  mosa::VPtrStream in(const_cast<void*>(body.GetDataPtr()), body.GetDataSize());
  in.OpenReading();
  reply.OpenWriting();
  const bool sent = GetRegisteredClientHost().SendRequest(code, in, reply);
  reply.CloseWriting();
  in.CloseReading();
  reply.OpenReading();
  return sent;
}

// Reads and runs the call of a request 78 reply; false when the reply held none. error
// receives a reading error.
bool RunFetchedCall(mosa::VPtrStream& reply, int16_t& error) {
  uint8_t hasCall = 0;
  if (reply.GetByte(hasCall) != mosa::VE_OK || hasCall != 1) return false;
  mosa::VString method;
  int32_t count = 0, size = 0;
  if (method.ReadFromStream(&reply) != mosa::VE_OK || reply.GetLong(count) != mosa::VE_OK ||
      reply.GetLong(size) != mosa::VE_OK || count < 0 || count > 32767 || size < 0 ||
      int64_t(size) > reply.GetSize() - reply.GetPos()) {
    error = -1;
    return true;
  }
  Handle data = NewHandle(size);
  if (data == nullptr) {
    error = -108;
    return true;
  }
  if (size > 0) reply.GetData(*data, size);
  std::vector<ValueCell> cells(size_t(count) + 1);
  oldmosa::CHandleBuffer buffer;
  buffer.InitRead(false, data);
  int16_t status = 0;
  for (int32_t i = 1; i <= count && status == 0; ++i) status = ReadValueCell(buffer, cells[size_t(i)]);
  if (status != 0) {
    error = status;
  } else {
    GetRegisteredClientHost().RunMethod(method, count, cells.data());
  }
  for (ValueCell& cell : cells) ClearValueCell(cell);
  DisposeHandle(data);
  return true;
}

}  // namespace

int32_t IRegisteredClientHost::StartRegistrationProcess(const mosa::VString& name, int32_t kind, int32_t optionBits,
                                                         void (*body)()) {
  gBody = body;
  const int32_t index = NewLanguageProcess(RunRegistrationBody, 0, name, kind, optionBits, nullptr, nullptr, nullptr);
  TaskUserBasic* record = index > 0 ? GetProcessTableRecord(index) : nullptr;
  return record != nullptr ? record->processNumber : 0;
}

IRegisteredClientHost& GetRegisteredClientHost() { return gClientHost != nullptr ? *gClientHost : gDefaultClientHost; }
void SetRegisteredClientHost(IRegisteredClientHost* host) { gClientHost = host; }
int32_t GetRegistrationProcessNumber() { return Registration().registrationProcess; }
void SetClientGlobalStop(bool stop) { Registration().globalStop = stop; }

bool RegisterClient(const mosa::VString* name, bool localOnly) {
  ClientRegistration& r = Registration();
  IRegisteredClientHost& host = GetRegisteredClientHost();
  if (r.registrationProcess != 0) return false;
  mosa::VString user, chosen;
  host.GetLoginUserName(user);
  if (!MakeClientRegistrationName(name, localOnly, user, chosen)) return false;
  host.SetRegistrationName(chosen);
  r.stopAsked = false;
  r.stopRequested = false;
  r.event.Reset();
  gBody = ClientRegistrationProcess;
  const int32_t process = host.StartRegistrationProcess(chosen, -14, localOnly ? 14 : 15, ClientRegistrationProcess);
  return process > 0;
}

void ClientRegistrationProcess() {
  ClientRegistration& r = Registration();
  IRegisteredClientHost& host = GetRegisteredClientHost();
  r.registrationProcess = GetCurrentProcessNumber();
  r.modeAtStart = host.GetShellMode();
  SchedulerYield();
  mosa::VString user, name;
  host.GetLoginUserName(user);
  bool registered = false;
  bool failed = false;
  int16_t error = 0;
  if (!r.stopAsked && !host.IsQuitting()) {
    host.GetRegistrationName(name);
    mosa::VPtrStream reply;
    registered = Send(74, {user, name}, reply);
  }
  while (registered && !r.stopAsked && !host.IsQuitting() && !r.globalStop) {
    r.event.Lock(2000);
    r.event.Reset();
    while (HasPendingNotice() && !r.stopAsked) {
      TakePendingNotice();
      mosa::VPtrStream reply;
      if (!Send(78, {user, name}, reply)) {
        registered = false;
        failed = true;
        break;
      }
      RunFetchedCall(reply, error);
    }
  }
  if (registered && !failed && !r.globalStop && r.registrationProcess != 0 && !r.stopRequested && error == 0) {
    mosa::VPtrStream reply;
    Send(75, {}, reply);
  }
  ResetPendingNotices();
  r.modeAtStart = 0;
  r.registrationProcess = 0;
  r.stopRequested = false;
  host.SetRegistrationName(mosa::VString());
}

bool UnregisterClient(bool stopFlag) {
  ClientRegistration& r = Registration();
  if (r.registrationProcess == 0) return false;
  if (!r.globalStop) {
    r.stopRequested = stopFlag;
    if (GetProcessEntry(r.registrationProcess) == nullptr || r.stopAsked) return false;
    r.stopAsked = true;
    r.event.Unlock();
    if (GetCurrentProcessNumber() != r.registrationProcess) {
      for (int32_t guard = 0; r.registrationProcess != 0 && guard < 100000; ++guard) {
        if (GetRegisteredClientHost().GetShellMode() != 0 && GetCurrentProcessNumber() != 0)
          SchedulerYield();
        else
          RunMainLoopStep(true, true);
      }
    }
  }
  r.registrationProcess = 0;
  r.stopRequested = false;
  return true;
}

void NotifyPendingCall() {
  {
    std::lock_guard<std::mutex> lock(gNoticeLock);
    if (gPendingNotices < INT16_MAX) ++gPendingNotices;
  }
  Registration().event.Unlock();
}
