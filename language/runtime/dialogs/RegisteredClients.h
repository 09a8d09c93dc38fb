// Registered clients and methods run on clients: the server's list of clients registered under
// a name, its queue of calls addressed to them and the handlers of the requests 74 (register),
// 75 (unregister), 76 (list) and 78 (next call); and the client's registration name and its
// notice counter. A client registers and fetches for its own connection only (the client id is
// the server's number of the requesting connection, never a value the client sends).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VStream.h"
#include "platform/mosa/core/VString.h"

struct CCClient {
  CCClient* next = nullptr;
  CCClient* previous = nullptr;
  mosa::VString registrationName;
  mosa::VString userName;
  int32_t clientId = 0;
  int32_t pendingCalls = 0;
};

// A queued call: method, parameters (serialised) and the client ids it is addressed to
// (entries cleared once delivered).
struct CCProcedure {
  mosa::VString methodName;
  int32_t parameterCount = 0;
  std::vector<uint8_t> parameters;
  int32_t refCount = 0;
  std::vector<int32_t> targets;
  bool hasTargets = true;
};

// ---- Server side
CCClient* NewCCClient(int32_t clientId, const mosa::VString& userName, const mosa::VString& registrationName);
CCClient* FindCCClient(int32_t clientId);
CCClient* GetCCClientListHead();
uint32_t GetCCClientListChanges();
void DeleteCCClient(CCClient* client);
// Ids of the clients whose registration name is like the pattern (wildcard '@'), each one's
// pendingCalls counted up; empty when none matches.
std::vector<int32_t> FindClientsByName(const mosa::VString& pattern);
// Queues a call for the clients matching the pattern (the client/server layer's part); null
// when none matches.
CCProcedure* QueueClientCall(const mosa::VString& pattern, const mosa::VString& method, int32_t parameterCount,
                             const std::vector<uint8_t>& parameters);
int32_t CountQueuedClientCalls();
void CallDeliveredToClient(CCProcedure* call, int32_t clientId);
// Request handlers: the request's stream and the reply's stream, for the connection clientId.
void HandleRegisterClientRequest(int32_t clientId, mosa::VStream& request, mosa::VStream& reply);
void HandleUnregisterClientRequest(int32_t clientId, mosa::VStream& request, mosa::VStream& reply);
void HandleListClientsRequest(int32_t clientId, mosa::VStream& request, mosa::VStream& reply);
void WriteRegisteredClients(mosa::VStream& reply);
void HandleNextCallRequest(int32_t clientId, mosa::VStream& request, mosa::VStream& reply);
// Forgets every client and call.
void ResetRegisteredClients();

// ---- Client side
// The name a client registers under: the given one, else the login user name; "$" in front for
// a local-only registration. False (refused) for an empty given name or an empty user name.
bool MakeClientRegistrationName(const mosa::VString* name, bool localOnly, const mosa::VString& userName,
                                mosa::VString& out);
void NotifyPendingCall();
bool HasPendingNotice();
void TakePendingNotice();
int16_t CountPendingNotices();
void ResetPendingNotices();
