// Server messages pushed to a client on its message process, and calls of one client's method
// on other clients.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VValueBag.h"

class ClientRegistry;
class VZkServerUser;
class CZkProc;

enum : int16_t {
  kReqWaitForMessages = 15,
  kReqRegisterCallee = 74,
  kReqUnregisterCallee = 75,
  kReqCallOtherClients = 77,
  kReqFetchCall = 78
};

// One server message: a value bag whose "kind" names it.
class VServerMessage : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VServerMessage(const mosa::VValueBag& bag);  // keeps a copy
  ~VServerMessage() override;
  const mosa::VValueBag& Bag() const { return *bag_; }

 private:
  mosa::VValueBag* bag_;
};

// The messages waiting for one client. Its stream form: sequence (32-bit), count (32-bit), then
// each message's bag; writing empties the box and advances the sequence.
class VServerMessageBox : public mosa::VObject {
 public:
  ~VServerMessageBox() override;
  void Add(VServerMessage* message);  // retains
  size_t Count() const { return messages_.size(); }
  const std::vector<VServerMessage*>& Messages() const { return messages_; }
  uint32_t Sequence() const { return sequence_; }
  mosa::VError WriteToStream(mosa::VStream* stream);
  // Reads a box written by WriteToStream (the client's side); false on a malformed box.
  static bool Read(mosa::VStream* stream, uint32_t& sequence, std::vector<mosa::VValueBag*>& out, size_t maxCount);

 private:
  uint32_t sequence_ = 1;
  std::vector<VServerMessage*> messages_;
};

// The message process of a user: -50 when it has one already, else 0 (and a push is posted
// when the box holds messages).
int16_t SetMessageProcess(VZkServerUser* user, CZkProc* process);
void AddServerMessage(VZkServerUser* user, VServerMessage* message);
void AddServerMessageBag(VZkServerUser* user, const mosa::VValueBag* bag);
// Sends the user's box on its message process (the user's main task does it while it waits).
int32_t FlushServerMessages(ClientRegistry& registry, VZkServerUser* user);

// The queue of calls of one client's method on other clients.
class ClientCallQueue {
 public:
  // Matching of registered names against a call's pattern (default: '@' stands for any run).
  using Matcher = std::function<bool(const std::string& name, const std::string& pattern)>;
  explicit ClientCallQueue(Matcher matcher = nullptr);
  ~ClientCallQueue();
  struct Call {
    std::string method, pattern;
    int32_t parameterCount = 0;
    std::vector<uint8_t> parameters;
    uint32_t sequence = 0;
    std::vector<int32_t> targets;  // 0: fetched
    int32_t remaining = 0;
  };
  struct Callee {
    std::string name, userName;
    int32_t clientId = 0;
    int32_t pending = 0;
  };
  void Register(int32_t clientId, const std::string& name, const std::string& userName);
  void Unregister(int32_t clientId);
  // Queues the call; the ids of its targets (empty: nothing matched, nothing queued).
  std::vector<int32_t> Queue(Call call);
  // The oldest call for that client, taken off its targets; false when none.
  bool Fetch(int32_t clientId, Call& out);
  size_t CallCount() const { return calls_.size(); }
  const Callee* FindCallee(int32_t clientId) const;

 private:
  void RemoveTarget(size_t index, int32_t clientId);
  Matcher matcher_;
  std::vector<Call> calls_;  // oldest first
  std::vector<Callee> callees_;
  uint32_t nextSequence_ = 1;
};

bool WildcardMatch(const std::string& name, const std::string& pattern);

// Registers 15, 74, 75, 77 and 78 on the registry (the queue outlives the registry's tasks).
void InstallServerMessages(ClientRegistry& registry, ClientCallQueue& queue);
