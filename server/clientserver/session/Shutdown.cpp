// Announced shutdown, restart and data-file swap.
#include "server/clientserver/session/Shutdown.h"

#include <vector>

#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/session/ServerMessages.h"

namespace {

mosa::VTime Later(const mosa::VTime& t, int64_t ms) {
  mosa::VTime out;
  out.FromStamp(t.GetStamp() + ms);
  return out;
}

}  // namespace

VShutdownAgent::~VShutdownAgent() {
  if (parameters != nullptr) parameters->Release();
}

void PostToAllUsers(ClientRegistry& registry, const mosa::VValueBag& bag, VZkServerUser* excluded) {
  std::vector<mosa::VUUID> ids;
  registry.ListUserIdentifiers(ids, nullptr);
  for (const mosa::VUUID& id : ids) {
    VZkServerUser* user = registry.FindUserByIdentifier(id);  // retained
    if (user == nullptr) continue;
    if (user != excluded) AddServerMessageBag(user, &bag);
    user->Release();
  }
}

ServerShutdown::ServerShutdown(ClientRegistry& registry, IShutdownHost* host, std::function<mosa::VTime()> now)
    : registry_(registry), host_(host), now_(now ? std::move(now) : std::function<mosa::VTime()>(mosa::VTime::Now)) {}

ServerShutdown::~ServerShutdown() {
  if (agent_ != nullptr) agent_->Release();
}

VShutdownAgent* ServerShutdown::AnnounceShutdown(const mosa::VTime& when, const mosa::VString& message,
                                                 VShutdownParameters* parameters, const mosa::VUUID& lastUser) {
  auto* agent = new VShutdownAgent;
  agent->shutdownTime = when;
  const bool named = !lastUser.IsNull();
  agent->noticeTime = Later(now_(), named ? 1000 : 10000);
  agent->message = message;
  agent->parameters = parameters;
  if (parameters != nullptr) parameters->Retain();
  agent->lastUser = lastUser;
  mosa::VValueBag bag;
  bag.SetString("kind", mosa::VString("server_shutdown"));
  bag.SetLong("user_count", int32_t(registry_.UserCount()));
  if (!when.IsNull()) bag.SetTime("shutdown_time", when);
  if (!message.IsNull()) bag.SetString("message", message);
  if (named) {
    bag.SetUUID("last_user_uuid", lastUser);
    bag.SetBool("last_user_is_alone", registry_.IsOnlyUser(lastUser));
  }
  PostToAllUsers(registry_, bag, nullptr);
  return agent;
}

void ServerShutdown::ScheduleShutdown(const mosa::VTime& when, const mosa::VString& message,
                                      VShutdownParameters* parameters, const mosa::VUUID& lastUser) {
  registry_.StopPublishing();
  VShutdownAgent* agent = AnnounceShutdown(when, message, parameters, lastUser);
  if (agent_ != nullptr) agent_->Release();
  agent_ = agent;
}

void ServerShutdown::ShutdownIn(int32_t seconds, const mosa::VString& message, VShutdownParameters* parameters,
                                const mosa::VUUID& lastUser) {
  mosa::VTime when;  // null
  if (seconds > 0) when = Later(now_(), int64_t(seconds) * 1000);
  ScheduleShutdown(when, message, parameters, lastUser);
}

void ServerShutdown::ShutdownWhenAlone(const mosa::VString& message, VShutdownParameters* parameters,
                                       const mosa::VUUID& lastUser) {
  ScheduleShutdown(mosa::VTime(), message, parameters, lastUser);
}

bool ServerShutdown::SwapDataFile(int32_t delay, const std::string& newDataFile, const mosa::VString& message) {
  if (host_ == nullptr || newDataFile.empty()) return false;
  VShutdownParameters* p = host_->CopyStartupParameters();
  if (p == nullptr) return false;
  p->OperationBag().SetString("which_operation", mosa::VString("SwapDataFiles"));
  p->OperationBag().SetString("new_data_file", mosa::VString(newDataFile.c_str()));
  ShutdownIn(delay, message, p, mosa::VUUID());
  p->Release();
  return true;
}

void ServerShutdown::RestartServer(int32_t delay, const mosa::VString& message) {
  VShutdownParameters* p = host_ != nullptr ? host_->CopyStartupParameters() : nullptr;
  ShutdownIn(delay, message, p, mosa::VUUID());
  if (p != nullptr) p->Release();
}

void ServerShutdown::NotifyShutdownNow(VZkServerUser* user) {
  mosa::VValueBag bag;
  bag.SetString("kind", mosa::VString("server_shutdown"));
  bag.SetBool("shutdown_now", true);
  bag.SetLong("user_count", int32_t(registry_.UserCount()));
  AddServerMessageBag(user, &bag);
}

void ServerShutdown::Install() {
  registry_.RegisterHandler(kReqShutdownServer, [this](VZkRequestReply& reply, SessionTask& task) {
    // Only an administrator stops the server.
    if (host_ == nullptr || task.token == nullptr || !host_->IsAdministrator(task.token))
      return reply.SetReplyStatus(kNotYet);
    mosa::VValueBag bag;
    if (mosa::VError e = bag.ReadFromStream(reply.GetRequestStream())) {
      ReplyWithError(registry_.Comm(), reply, e);
      return;
    }
    FinishReply(registry_.Comm(), reply);
    mosa::VString message, path;
    message.SetNull(true);
    bag.GetString("message", message);
    int32_t timeout = 0, mode = 0;
    const bool hasTimeout = bag.GetLong("timeout", timeout);
    mosa::VUUID lastUser;
    bag.GetUUID("last_user_uuid", lastUser);
    bag.GetString("new_data_file_path", path);
    const bool hasMode = bag.GetLong("structure_opening_mode", mode);
    VShutdownParameters* p = host_->CopyStartupParameters();
    if (p == nullptr) return;
    if (!path.IsEmpty()) {
      p->OperationBag().SetString("which_operation", mosa::VString("SwapDataFiles"));
      p->OperationBag().SetString("new_data_file", path);
    }
    if (hasMode) p->SetStructureOpeningMode(mode);
    if (hasTimeout) {
      ShutdownIn(timeout, message, p, lastUser);
    } else {
      ShutdownWhenAlone(message, p, lastUser);
    }
    p->Release();
  });
}
