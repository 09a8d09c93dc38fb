// Registered clients and methods run on clients: the server's list of clients registered under
// a name, its queue of calls addressed to them and the handlers of the requests 74 (register),
// 75 (unregister), 76 (list) and 78 (next call); and the client's registration name and its
// notice counter. A client registers and fetches for its own connection only (the client id is
// the server's number of the requesting connection, never a value the client sends).
#pragma once

#include <cstdint>
#include <vector>

#include "language/values/ValueCell.h"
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
// What the registration needs of the database bridge, the client/server layer and the
// application shell (installed by them; tests install a loopback).
class IRegisteredClientHost {
 public:
  virtual ~IRegisteredClientHost() = default;
  virtual void GetLoginUserName(mosa::VString& name) { name.Clear(); }
  // The client's registration name as the database records it.
  virtual void SetRegistrationName(const mosa::VString& name) { fName = name; }
  virtual void GetRegistrationName(mosa::VString& name) { name = fName; }
  // Sends a request to the server and reads its reply; false when the send failed.
  virtual bool SendRequest(int32_t request, mosa::VStream& body, mosa::VStream& reply) { return false; }
  virtual bool IsQuitting() { return false; }
  virtual int16_t GetShellMode() { return 0; }
  // Starts the registration process (kind -14, the option bits): its process number or 0.
  virtual int32_t StartRegistrationProcess(const mosa::VString& name, int32_t kind, int32_t optionBits,
                                           void (*body)());
  // Runs the project method with parameter cells 1..count (cell 0 the result).
  virtual int16_t RunMethod(const mosa::VString& method, int32_t count, ValueCell* cells) { return 0; }

 private:
  mosa::VString fName;
};
IRegisteredClientHost& GetRegisteredClientHost();
void SetRegisteredClientHost(IRegisteredClientHost* host);

// Registers the client under the name (the login user name when null): refused for an empty
// given name, an empty user name, or a client already registered. True when the registration
// process started.
bool RegisterClient(const mosa::VString* name, bool localOnly);
// The registration process: registers (74), then serves each notice with request 78 and runs
// the call it fetched, until asked to stop; unregisters (75) unless told not to.
void ClientRegistrationProcess();
// Asks the registration process to stop (stopFlag: it does not send 75 itself) and waits for it
// when called from another process. False when not registered.
bool UnregisterClient(bool stopFlag);
int32_t GetRegistrationProcessNumber();
// The global stop of the client (set at quit).
void SetClientGlobalStop(bool stop);
// The name a client registers under: the given one, else the login user name; "$" in front for
// a local-only registration. False (refused) for an empty given name or an empty user name.
bool MakeClientRegistrationName(const mosa::VString* name, bool localOnly, const mosa::VString& userName,
                                mosa::VString& out);
void NotifyPendingCall();
bool HasPendingNotice();
void TakePendingNotice();
int16_t CountPendingNotices();
void ResetPendingNotices();
