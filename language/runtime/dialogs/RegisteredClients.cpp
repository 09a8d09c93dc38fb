// Registered clients: the server's list and queue, the request handlers and the client's
// notice counter.
#include "language/runtime/dialogs/RegisteredClients.h"

#include <algorithm>
#include <deque>
#include <mutex>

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

void NotifyPendingCall() {
  std::lock_guard<std::mutex> lock(gNoticeLock);
  if (gPendingNotices < INT16_MAX) ++gPendingNotices;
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
