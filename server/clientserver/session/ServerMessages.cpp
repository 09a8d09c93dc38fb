// Server messages and client-to-client calls.
#include "server/clientserver/session/ServerMessages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"
#include "server/clientserver/session/ClientRegistry.h"

namespace {

std::string ReadMessageString(mosa::VStream& s) {
  mosa::VString v;
  v.ReadFromStream(&s);
  return v.ToUTF8();
}

}  // namespace

VServerMessage::VServerMessage(const mosa::VValueBag& bag) : bag_(bag.Clone()) {}
VServerMessage::~VServerMessage() { bag_->Release(); }

VServerMessageBox::~VServerMessageBox() {
  for (VServerMessage* m : messages_) m->Release();
}

void VServerMessageBox::Add(VServerMessage* message) {
  message->Retain();
  messages_.push_back(message);
}

mosa::VError VServerMessageBox::WriteToStream(mosa::VStream* stream) {
  stream->PutLong(int32_t(sequence_));
  stream->PutLong(int32_t(messages_.size()));
  for (VServerMessage* m : messages_) m->Bag().WriteToStream(stream);
  const mosa::VError err = stream->GetLastError();
  if (err != 0) return err;
  for (VServerMessage* m : messages_) m->Release();
  messages_.clear();
  ++sequence_;
  return 0;
}

bool VServerMessageBox::Read(mosa::VStream* stream, uint32_t& sequence, std::vector<mosa::VValueBag*>& out,
                             size_t maxCount) {
  int32_t seq = 0, count = 0;
  stream->GetLong(seq);
  stream->GetLong(count);
  if (stream->GetLastError() != 0 || count < 0 || size_t(count) > maxCount) return false;
  sequence = uint32_t(seq);
  for (int32_t i = 0; i < count; ++i) {
    auto* bag = new mosa::VValueBag;
    if (bag->ReadFromStream(stream) != 0) {
      bag->Release();
      return false;
    }
    out.push_back(bag);
  }
  return true;
}

// ---- pushing ----

int16_t SetMessageProcess(VZkServerUser* user, CZkProc* process) {
  if (user->messageProcess_ != nullptr) return -50;
  user->messageProcess_ = process;
  if (process != nullptr && user->box_ != nullptr && user->box_->Count() > 0) user->pushPending_ = true;
  return 0;
}

void AddServerMessage(VZkServerUser* user, VServerMessage* message) {
  if (user->box_ == nullptr) return;  // dropped since a failed push
  user->box_->Add(message);
  // One pending push at a time: a second notice coalesces with the first.
  if (user->messageProcess_ != nullptr) user->pushPending_ = true;
}

void AddServerMessageBag(VZkServerUser* user, const mosa::VValueBag* bag) {
  if (bag == nullptr) return;
  auto* m = new VServerMessage(*bag);
  AddServerMessage(user, m);
  m->Release();
}

int32_t FlushServerMessages(ClientRegistry& registry, VZkServerUser* user) {
  user->pushPending_ = false;
  if (user->messageProcess_ == nullptr || user->box_ == nullptr || user->box_->Count() == 0) return 0;
  mosa::VPtrStream stream;
  stream.OpenWriting();
  const mosa::VError written = user->box_->WriteToStream(&stream);
  stream.CloseWriting();
  if (written != 0) return 0;
  uint8_t header[6];
  const int16_t status = kStatusServerMessage;
  const int32_t length = int32_t(stream.GetDataSize());
  std::memcpy(header, &status, 2);
  std::memcpy(header + 2, &length, 4);
  CommCalls& comm = registry.Comm();
  int32_t r = comm.CommPlaceShortMessage(user->messageProcess_, header, 6);
  if (r == 0) r = comm.CommSendMessage(user->messageProcess_, stream.GetDataPtr(), length);
  if (r != 0) {
    registry.Log("server messages to " + user->UserName() + " dropped: push failed (" + std::to_string(r) + ")");
    comm.CommCloseProcessLater(user->messageProcess_);
    user->messageProcess_ = nullptr;
    delete user->box_;
    user->box_ = nullptr;
  }
  return r;
}

// ---- client-to-client calls ----

bool WildcardMatch(const std::string& name, const std::string& pattern) {
  // '@' matches any run of characters; letters compare without case.
  size_t n = 0, p = 0, star = std::string::npos, mark = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '@') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && same(pattern[p], name[n])) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '@') ++p;
  return p == pattern.size();
}

ClientCallQueue::ClientCallQueue(Matcher matcher) : matcher_(matcher ? std::move(matcher) : Matcher(WildcardMatch)) {}
ClientCallQueue::~ClientCallQueue() = default;

void ClientCallQueue::Register(int32_t clientId, const std::string& name, const std::string& userName) {
  Unregister(clientId);
  callees_.push_back({name, userName, clientId, 0});
}

void ClientCallQueue::Unregister(int32_t clientId) {
  auto it = std::find_if(callees_.begin(), callees_.end(), [&](const Callee& c) { return c.clientId == clientId; });
  if (it == callees_.end()) return;
  // The client leaves every queued call first.
  for (size_t i = calls_.size(); i-- > 0;) RemoveTarget(i, clientId);
  callees_.erase(std::find_if(callees_.begin(), callees_.end(), [&](const Callee& c) { return c.clientId == clientId; }));
}

const ClientCallQueue::Callee* ClientCallQueue::FindCallee(int32_t clientId) const {
  for (const Callee& c : callees_)
    if (c.clientId == clientId) return &c;
  return nullptr;
}

std::vector<int32_t> ClientCallQueue::Queue(Call call) {
  call.sequence = nextSequence_++;
  call.targets.clear();
  for (Callee& c : callees_) {
    if (!matcher_(c.name, call.pattern)) continue;
    call.targets.push_back(c.clientId);
    ++c.pending;
  }
  call.remaining = int32_t(call.targets.size());
  std::vector<int32_t> targets = call.targets;
  if (!targets.empty()) calls_.push_back(std::move(call));
  return targets;
}

void ClientCallQueue::RemoveTarget(size_t index, int32_t clientId) {
  Call& call = calls_[index];
  auto t = std::find(call.targets.begin(), call.targets.end(), clientId);
  if (t == call.targets.end()) return;
  *t = 0;
  for (Callee& c : callees_)
    if (c.clientId == clientId) --c.pending;
  if (--call.remaining <= 0) calls_.erase(calls_.begin() + std::ptrdiff_t(index));
}

bool ClientCallQueue::Fetch(int32_t clientId, Call& out) {
  for (size_t i = 0; i < calls_.size(); ++i) {
    const Call& call = calls_[i];
    if (std::find(call.targets.begin(), call.targets.end(), clientId) == call.targets.end()) continue;
    out = call;
    RemoveTarget(i, clientId);
    return true;
  }
  return false;
}

// ---- requests ----

void InstallServerMessages(ClientRegistry& registry, ClientCallQueue& queue) {
  registry.RegisterHandler(kReqWaitForMessages, [&registry](VZkRequestReply& reply, SessionTask&) {
    VZkServerUser* user = registry.FindUserByClientId(reply.GetClientId());  // retained
    // Unknown client, or a message process set already: -50 and nothing changes.
    if (user == nullptr || user->messageProcess_ != nullptr) {
      if (user != nullptr) user->Release();
      reply.SetReplyStatus(-50);
      return;
    }
    FinishReply(registry.Comm(), reply);
    SetMessageProcess(user, reply.GetProcess());
    user->Release();
  });
  registry.RegisterHandler(kReqRegisterCallee, [&queue](VZkRequestReply& reply, SessionTask&) {
    mosa::VStream& in = *reply.GetRequestStream();
    std::string name = ReadMessageString(in);
    if (in.GetLastError() != 0) {
      reply.SetReplyStatus(-50);
      return;
    }
    VZkServerUser* user = reply.GetServerUser();
    queue.Register(reply.GetClientId(), name, user != nullptr ? user->UserName() : std::string());
  });
  registry.RegisterHandler(kReqUnregisterCallee,
                           [&queue](VZkRequestReply& reply, SessionTask&) { queue.Unregister(reply.GetClientId()); });
  registry.RegisterHandler(kReqCallOtherClients, [&registry, &queue](VZkRequestReply& reply, SessionTask&) {
    mosa::VStream& in = *reply.GetRequestStream();
    ClientCallQueue::Call call;
    call.pattern = ReadMessageString(in);
    call.method = ReadMessageString(in);
    int32_t size = 0;
    in.GetLong(call.parameterCount);
    in.GetLong(size);
    // The parameters must lie in the body; a size beyond the request limit is refused unread.
    if (in.GetLastError() != 0 || size < 0 || size > registry.MaxRequestBody() ||
        int64_t(size) > reply.BodyLength() - in.GetPos()) {
      reply.SetReplyStatus(-108);
      return;
    }
    call.parameters.resize(size_t(size));
    if (size > 0) in.GetData(call.parameters.data(), size);
    mosa::VValueBag notice;
    notice.SetString("kind", mosa::VString("c2c_notifyHasMethodToExecute"));
    for (int32_t id : queue.Queue(std::move(call))) {
      if (VZkServerUser* target = registry.FindUserByClientId(id)) {
        AddServerMessageBag(target, &notice);
        target->Release();
      }
    }
  });
  registry.RegisterHandler(kReqFetchCall, [&queue](VZkRequestReply& reply, SessionTask&) {
    mosa::VStream& out = *reply.GetReplyStream();
    ClientCallQueue::Call call;
    if (!queue.Fetch(reply.GetClientId(), call)) {
      out.PutByte(0);
      return;
    }
    out.PutByte(1);
    mosa::VString(call.method.c_str()).WriteToStream(&out);
    out.PutLong(call.parameterCount);
    out.PutLong(int32_t(call.parameters.size()));
    if (!call.parameters.empty()) out.PutData(call.parameters.data(), int32_t(call.parameters.size()));
  });
}
