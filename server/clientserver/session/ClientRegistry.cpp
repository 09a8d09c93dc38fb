// The client registry, the session tasks, the request gate and the dispatch.
#include "server/clientserver/session/ClientRegistry.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <new>

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "platform/task/TickClock.h"
#include "server/clientserver/session/ServerMessages.h"

namespace {

std::string ReadString(mosa::VStream& s) {
  mosa::VString v;
  v.ReadFromStream(&s);
  return v.ToUTF8();
}

int32_t ProcessHandle(CZkProc* p) { return p != nullptr ? int32_t(p->Id()) : 0; }

}  // namespace

// ---- server users ----

VZkServerUser::VZkServerUser(ClientRegistry* registry, int32_t clientId, mosa::VValueBag* bag)
    : box_(new VServerMessageBox), registry_(registry), clientId_(clientId), id_(true), bag_(bag) {
  if (bag_ != nullptr) bag_->Retain();
}

VZkServerUser::~VZkServerUser() {
  delete box_;
  if (bag_ != nullptr) bag_->Release();
}

std::string VZkServerUser::HostName() const {
  mosa::VString s;
  if (bag_ != nullptr && bag_->GetString("host_name", s)) return s.ToUTF8();
  return std::string();
}

int32_t VZkServerUser::HostType() const {
  int32_t t = 2;
  if (bag_ != nullptr) bag_->GetLong("host_type", t);
  return t;
}

int32_t ReadSqlServerPort(const mosa::VValueBag& bag) {
  int32_t port = kDefaultSqlPort;
  bag.GetLong("sql_server_port", port);
  return port;
}

// ---- the registry ----

struct ClientRegistry::StartParams {
  VZkServerUser* user = nullptr;  // retained
  CZkProc* process = nullptr;
  mosa::IRefCountable* token = nullptr;  // retained
  mosa::VUUID context;
  bool started = false;
  std::shared_ptr<bool> go = std::make_shared<bool>(false);
  int16_t openResult = 0;
  ~StartParams() {
    if (user != nullptr) user->Release();
    if (token != nullptr) token->Release();
  }
};

ClientRegistry::ClientRegistry(CommCalls& comm, ISessionHost& host, IServedDatabase* database, ILoginChecker* login)
    : comm_(comm), host_(host), database_(database), login_(login) {}

ClientRegistry::~ClientRegistry() {
  for (VZkServerUser* u : users_) {
    for (VZkServerTaskInfo* i : u->infos_) i->Release();
    u->infos_.clear();
    u->Release();
  }
}

bool ClientRegistry::RegisterHandler(int16_t code, RequestHandler handler) {
  if (code < 1 || code > 94) return false;
  handlers_[size_t(code - 1)] = std::move(handler);
  return true;
}

int32_t ClientRegistry::ClientIdOf(CZkConn* conn) {
  auto it = clientIds_.find(conn);
  if (it != clientIds_.end()) return it->second;
  int32_t id = nextClientId_++;
  if (nextClientId_ <= 0) nextClientId_ = 1;
  clientIds_[conn] = id;
  return id;
}

void ClientRegistry::AcceptTurn() {
  // Forget connections that are gone before a new one can take their place.
  const auto& live = comm_.Layer().Connections();
  for (auto it = clientIds_.begin(); it != clientIds_.end();) {
    bool found = std::any_of(live.begin(), live.end(), [&](const auto& c) { return c.get() == it->first; });
    it = found ? std::next(it) : clientIds_.erase(it);
  }
  for (int i = 0; i < 64; ++i) {
    CommPB pb;
    pb.selector = 5;
    comm_.SendCommPB(&pb);
    if (pb.result != 0 || pb.process == nullptr) return;
    auto* p = static_cast<CZkProc*>(pb.process);
    int32_t id = ClientIdOf(p->Connection());
    if (host_.StartTask("accept", [this, p, id] { RunAcceptTask(p, id); }) < 1) comm_.CommCloseProcess(p);
  }
}

void ClientRegistry::RunAcceptTask(CZkProc* process, int32_t clientId) {
  SessionTask t;
  t.accepting = true;
  t.process = process;
  struct Leave {
    CommCalls& comm;
    SessionTask& t;
    ~Leave() {
      if (!t.handedOver) comm.CommCloseProcessLater(t.process);
    }
  } leave{comm_, t};
  ServeOneRequest(t, process, clientId, -1);
}

VZkServerUser* ClientRegistry::RegisterClient(int32_t clientId, mosa::VValueBag* bag, int16_t& status) {
  for (VZkServerUser* u : users_)
    if (u->clientId_ == clientId) {
      status = kNoHandler;
      return nullptr;
    }
  auto* u = new (std::nothrow) VZkServerUser(this, clientId, bag);
  if (u == nullptr) {
    status = kNoMemory;
    return nullptr;
  }
  users_.push_back(u);
  pending_.push_back(u);
  ++clientCount_;
  u->serial_ = ++lastSerial_;
  ++changeCounter_;
  status = 0;
  return u;
}

VZkServerUser* ClientRegistry::FindUserByClientId(int32_t clientId) {
  for (VZkServerUser* u : users_)
    if (u->clientId_ == clientId) {
      u->Retain();
      return u;
    }
  return nullptr;
}

VZkServerUser* ClientRegistry::FindUserByIdentifier(const mosa::VUUID& id) {
  for (VZkServerUser* u : users_)
    if (u->id_ == id) {
      u->Retain();
      return u;
    }
  return nullptr;
}

VZkServerTaskInfo* ClientRegistry::FindTaskInfo(const mosa::VUUID& context) {
  auto it = contextMap_.find(context);
  if (it == contextMap_.end()) return nullptr;
  it->second->Retain();
  return it->second;
}

VZkServerUser* ClientRegistry::FindUserOfTask(SessionTask* task) {
  auto it = taskMap_.find(task);
  if (it == taskMap_.end() || it->second->user == nullptr) return nullptr;
  it->second->user->Retain();
  return it->second->user;
}

void ClientRegistry::ListUserIdentifiers(std::vector<mosa::VUUID>& out, const int32_t* minimumSerial) {
  for (VZkServerUser* u : users_)
    if (minimumSerial == nullptr || u->serial_ > *minimumSerial) out.push_back(u->id_);
}

bool ClientRegistry::IsOnlyUser(const mosa::VUUID& id) { return users_.size() == 1 && users_[0]->id_ == id; }

void ClientRegistry::AttachTask(VZkServerUser* user, SessionTask* task) {
  if (user->mainTask_ == nullptr) user->mainTask_ = task;
  auto it = contextMap_.find(task->context);
  if (it != contextMap_.end() && it->second->user == user &&
      (it->second->first == nullptr || it->second->second == nullptr)) {
    VZkServerTaskInfo* info = it->second;
    if (info->first == nullptr)
      info->first = task;
    else if (info->second == nullptr)
      info->second = task;
    taskMap_[task] = info;
    return;
  }
  auto* info = new VZkServerTaskInfo;
  info->first = task;
  info->user = user;
  info->context = task->context;
  user->infos_.insert(info);
  taskMap_[task] = info;
  // A context another client already uses stays that client's.
  if (it == contextMap_.end()) contextMap_[task->context] = info;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), user), pending_.end());
  ++changeCounter_;
}

void ClientRegistry::RemoveUser(VZkServerUser* user) {
  auto it = std::find(users_.begin(), users_.end(), user);
  if (it == users_.end()) return;
  users_.erase(it);
  pending_.erase(std::remove(pending_.begin(), pending_.end(), user), pending_.end());
  if (user->clientId_ != -5 && user->clientId_ != -6) --clientCount_;
  ++changeCounter_;
  user->Release();
}

void ClientRegistry::DetachTask(SessionTask* task) {
  auto it = taskMap_.find(task);
  if (it == taskMap_.end()) return;
  VZkServerTaskInfo* info = it->second;
  taskMap_.erase(it);
  if (info->first == task) info->first = nullptr;
  if (info->second == task) info->second = nullptr;
  VZkServerUser* user = info->user;
  if (info->first == nullptr && info->second == nullptr) {
    auto c = contextMap_.find(info->context);
    if (c != contextMap_.end() && c->second == info) {
      contextMap_.erase(c);
      if (engine_ != nullptr) engine_->ForgetContext(info->context);
    }
    user->infos_.erase(info);
    info->Release();
  }
  if (user->mainTask_ == task) {
    user->mainTask_ = nullptr;
    for (auto& [t, i] : taskMap_)
      if (i->user == user) {
        user->mainTask_ = t;
        break;
      }
  }
  // A client leaves with its last session task (pseudo-clients stay for the next use).
  if (user->infos_.empty() && user->clientId_ != -5 && user->clientId_ != -6) RemoveUser(user);
}

VZkServerUser* ClientRegistry::GetStoredProcedureUser(SessionTask* task) {
  VZkServerUser* user = nullptr;
  for (VZkServerUser* u : users_)
    if (u->clientId_ == -5) user = u;
  if (user == nullptr) {
    auto* bag = new mosa::VValueBag;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    bag->SetString("host_name", mosa::VString(host));
    bag->SetLong("host_type", 2);
    bag->SetString("user_name", mosa::VString("Stored procedures"));
    user = new VZkServerUser(this, -5, bag);
    bag->Release();
    users_.push_back(user);
  }
  if (task != nullptr) AttachTask(user, task);
  return user;
}

int32_t ClientRegistry::StartPublishing(const std::string& name, bool secure,
                                        const std::function<void(const std::string&)>& report) {
  int32_t r = comm_.CommStartServer(name.substr(0, 255), secure);
  if (r == 0) {
    published_ = true;
  } else if (report) {
    report("TCP/IP: the server could not be published (error " + std::to_string(r) + ").");
  }
  return r;
}

void ClientRegistry::StopPublishing() {
  if (!published_) return;
  comm_.CommStopServer();
  published_ = false;
}

// ---- session tasks ----

void ClientRegistry::WaitFlag(const bool& flag) {
  while (!flag) host_.Yield();
}

int16_t ClientRegistry::StartSessionTask(VZkServerUser* user, CZkProc* process, const std::string& name,
                                         mosa::IRefCountable* token, const mosa::VUUID& context,
                                         std::shared_ptr<bool>& goEvent) {
  auto params = std::make_shared<StartParams>();
  params->user = user;
  user->Retain();
  params->process = process;
  params->token = token;
  if (token != nullptr) token->Retain();
  params->context = context;
  int32_t n = host_.StartTask(name.empty() ? "Client process" : name, [this, params] {
    SessionTask task;
    RunSessionTask(task, params.get());
  });
  if (n < 1) return kNoMemory;
  WaitFlag(params->started);
  goEvent = params->go;
  return params->openResult;
}

void ClientRegistry::RunSessionTask(SessionTask& task, StartParams* params) {
  task.token = params->token;
  if (task.token != nullptr) task.token->Retain();
  host_.SetCurrentTaskToken(task.token);
  task.user = params->user;
  task.user->Retain();
  task.process = params->process;
  task.context = params->context;
  comm_.CommGetPeerAddress(task.process, task.peer);
  AttachTask(task.user, &task);
  // Whichever way the task ends (also unwound by its host), the registry lets go of it.
  struct Leave {
    ClientRegistry& registry;
    SessionTask& task;
    bool closeProcess = false;
    ~Leave() {
      if (closeProcess) registry.comm_.CommCloseProcessLater(task.process);
      registry.DetachTask(&task);
      if (task.token != nullptr) task.token->Release();
      task.user->Release();
    }
  } leave{*this, task};
  std::shared_ptr<bool> go = params->go;
  const int32_t handle = ProcessHandle(task.process);
  bool refused = false;
  if (database_ != nullptr && database_->HasMethod(5))
    refused = database_->RunMethod(5, task.user->ClientId(), handle, 0) != 0;
  params->openResult = refused ? kRefusedByDatabase : 0;
  params->started = true;
  WaitFlag(*go);
  if (refused) return;
  // The client's wait on this process ends when the task does.
  leave.closeProcess = true;
  while (!host_.CurrentTaskDying()) {
    int16_t r = ServeOneRequest(task, task.process, task.user->ClientId(), -1);
    if (r != 0) {
      if (r == kCommStreamFailed) task.endedByFailure = true;
      break;
    }
    host_.Yield();
  }
  task.state = 0;
  if (database_ != nullptr && database_->HasMethod(7)) database_->RunMethod(7, 0, handle, 0);
}

int16_t ClientRegistry::ServeOneRequest(SessionTask& task, CZkProc* process, int32_t clientId, int32_t timeoutMs) {
  task.state = 1;
  uint8_t header[6];
  int32_t r = comm_.CommReceiveMessagePumping(process, header, 6, timeoutMs, [&] {
    if (host_.CurrentTaskDying()) comm_.CommAbortProcess(process);
    // The main task pushes the user's server messages while it waits.
    if (task.user != nullptr && task.user->MainTask() == &task && task.user->pushPending_)
      FlushServerMessages(*this, task.user);
  });
  task.state = 2;
  if (r != 0) return int16_t(r);
  int16_t code;
  int32_t length;
  std::memcpy(&code, header, 2);
  std::memcpy(&length, header + 2, 4);
  std::unique_ptr<uint8_t[]> block;
  uint8_t* body = nullptr;
  if (length > 0) {
    int16_t status = 0;
    if (length <= maxBody_) block.reset(new (std::nothrow) uint8_t[size_t(length)]);
    body = block.get();
    if (body == nullptr) {
      status = kNoMemory;
    } else if ((r = comm_.CommReceiveMessage(process, body, length)) != 0) {
      status = int16_t(r);
    }
    if (status != 0) {
      uint8_t reply[6] = {};
      std::memcpy(reply, &status, 2);
      comm_.CommSendMessage(process, reply, 6);
      return status;
    }
  } else if (length < 0) {
    length = 0;
  }
  VZkRequestReply reply(this, process, clientId, task.user, code, body, length);
  task.receiveTimeout = 0;
  int16_t result;
  if (log_ != nullptr && log_->IsOn()) {
    task.loggedCount = 0;
    auto start = std::chrono::steady_clock::now();
    result = HandleClientRequest(reply, task);
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    log_->Record(mosa::FourCC("srvz"), task.context, code, length, task.loggedCount, us);
  } else {
    result = HandleClientRequest(reply, task);
  }
  return result;
}

bool ClientRegistry::PassesGate(const VZkRequestReply& reply) const {
  const int16_t code = reply.GetRequestCode();
  switch (code) {
    case 1: case 8: case 10: case 11: case 13: case 14: case 19: case 20: case 52: case 89:
      return true;
    case kReqListFolder:
    case kReqDownload: {
      // Only the structure's resources before a login.
      int32_t kind = 0;
      if (reply.BodyLength() < 4) return false;
      std::memcpy(&kind, reply.Body(), 4);
      return kind == kFolderStructureResources;
    }
    default:
      if (code >= 10000 && code <= 19999) return engine_ != nullptr && engine_->IsReadOnlyCatalogueCall(code);
      // Nothing serves the codes above the engine's: they pass and get -50.
      return code >= 20000;
  }
}

int16_t ClientRegistry::HandleClientRequest(VZkRequestReply& reply, SessionTask& task) {
  ++totalRequests_;
  ++task.requestCount;
  if (statistics_) {
    const uint32_t now = statTicks_ ? statTicks_() : zk::task::TickClock::GetTicks();
    ++windowRequests_;
    if (windowStart_ == 0) {
      windowStart_ = now == 0 ? 1 : now;
      sentAtStart_ = comm_.BytesSent();
      receivedAtStart_ = comm_.BytesReceived();
    }
    const int32_t diff = int32_t(now - windowStart_);
    if (diff > 180 || diff < -180) {
      statistics_(windowRequests_, comm_.BytesSent() - sentAtStart_, comm_.BytesReceived() - receivedAtStart_);
      windowStart_ = now == 0 ? 1 : now;
      windowRequests_ = 0;
      sentAtStart_ = comm_.BytesSent();
      receivedAtStart_ = comm_.BytesReceived();
    }
  }
  const int16_t code = reply.GetRequestCode();
  bool refused = task.token == nullptr && !PassesGate(reply);
  // A new process's first request opens the connection or registers the process.
  if (task.accepting && code != kReqOpenConnection && code != kReqRegisterProcess) refused = true;
  if (!task.accepting && (code == kReqOpenConnection || code == kReqRegisterProcess)) refused = true;
  bool served = false;
  if (refused) {
    reply.SetReplyStatus(kNotYet);
  } else {
    mosa::StErrorContextInstaller errors(false);
    served = HandOverEngineRequest(reply, task) || DispatchClientRequest(reply, task);
    if (!served) reply.SetReplyStatus(kNoHandler);
    if (!reply.replied) FinishReply(comm_, reply);
  }
  if (refused) FinishReply(comm_, reply);
  return served ? 0 : reply.GetReplyStatus();
}

bool ClientRegistry::HandOverEngineRequest(VZkRequestReply& reply, SessionTask& task) {
  const int16_t code = reply.GetRequestCode();
  if (code < 10000 || code > 19999 || engine_ == nullptr) return false;
  engine_->Handle(code, reply, task.context);
  return true;
}

bool ClientRegistry::DispatchClientRequest(VZkRequestReply& reply, SessionTask& task) {
  const int16_t code = reply.GetRequestCode();
  if (code < 1 || code > 94) return false;
  mosa::VStream& in = *reply.GetRequestStream();
  mosa::VStream& out = *reply.GetReplyStream();
  switch (code) {
    case kReqOpenConnection:
      OpenConnection(reply, task);
      return true;
    case kReqRegisterProcess:
      RegisterProcess(reply, task);
      return true;
    case kReqLogin:
      Login(reply, task);
      return true;
    case 41:
      out.PutWord(int16_t(host_.CountLiveTasks()));
      return true;
    case 72:
      if (database_ != nullptr) database_->FlushBuffers();
      return true;
    case kReqNoOperation:
    case kReqStructureCheck:
      return true;
    case 53: {
      std::string name = ReadString(in);
      bool exists = in.GetLastError() == 0 && database_ != nullptr && name.find('/') == std::string::npos &&
                    database_->StructureFileExists(name);
      out.PutByte(exists ? 1 : 0);
      return true;
    }
    case kReqListFolder: {
      int32_t kind = 0;
      in.GetLong(kind);
      mosa::VError err = 0;
      if (database_ == nullptr) {
        out.PutByte(0);  // only the end mark
      } else if (!database_->ListFolder(kind, out, err)) {
        ReplyWithError(comm_, reply, err != 0 ? err : mosa::VE_MOSA_ACCESS_DENIED);
      }
      return true;
    }
    case 71: {
      uint8_t set = 0;
      int16_t table = 0;
      int32_t selector = 0, value = 0;
      in.GetByte(set);
      in.GetWord(table);
      in.GetLong(selector);
      in.GetLong(value);
      out.PutLong(database_ != nullptr ? database_->Parameter(set != 0, table, selector, value) : 0);
      return true;
    }
    case 73: {
      mosa::VTime now = mosa::VTime::Now();
      now.WriteToStream(&out);
      std::time_t t = std::time(nullptr);
      std::tm local{};
      localtime_r(&t, &local);
      out.PutLong(int32_t(local.tm_gmtoff));
      return true;
    }
    case 94: {
      uint8_t flag = 0;
      in.GetByte(flag);
      adminFlagReceived_ = true;
      adminFlag_ = flag != 0;
      return true;
    }
    default:
      break;
  }
  const RequestHandler& h = handlers_[size_t(code - 1)];
  if (!h) return false;
  h(reply, task);
  return true;
}

void ClientRegistry::OpenConnection(VZkRequestReply& reply, SessionTask& task) {
  auto* bag = new (std::nothrow) mosa::VValueBag;
  int16_t status = 0;
  VZkServerUser* user = nullptr;
  std::shared_ptr<bool> go;
  mosa::VUUID context(true);
  if (bag == nullptr || bag->ReadFromStream(reply.GetRequestStream()) != 0 || database_ == nullptr) {
    status = kNoMemory;
  } else if ((user = RegisterClient(reply.GetClientId(), bag, status)) != nullptr) {
    mosa::VString name;
    bag->GetString("task_name", name);
    status = StartSessionTask(user, reply.GetProcess(), name.ToUTF8(), nullptr, context, go);
    if (status != 0 && user->infos_.empty()) RemoveUser(user);
  }
  if (bag != nullptr) bag->Release();
  reply.SetReplyStatus(status);
  if (status == 0) {
    const IServedDatabase::Description d = database_->Describe();
    mosa::VValueBag server;
    server.SetLong("min_client_version", d.minClientVersion);
    server.SetLong("max_client_version", d.maxClientVersion);
    if (d.baseVersion != 0) server.SetLong("base_version", d.baseVersion);
    if (d.minBaseVersion != 0) server.SetLong("min_base_version", d.minBaseVersion);
    if (d.maxBaseVersion != 0) server.SetLong("max_base_version", d.maxBaseVersion);
    if (!d.engineSignature.empty()) server.SetString("engine_signature", mosa::VString(d.engineSignature.c_str()));
    server.SetString("database_name", mosa::VString(d.databaseName.c_str()));
    server.SetUUID("database_uuid", d.databaseId);
    server.SetString("structure_file_name", mosa::VString(d.structureFileName.c_str()));
    server.SetString("data_file_name", mosa::VString(d.dataFileName.c_str()));
    server.SetLong("opening_mode", d.openingMode);
    server.SetBool("is_structure_writable", d.structureWritable);
    server.SetBool("is_data_writable", d.dataWritable);
    if (d.sqlPort != kDefaultSqlPort) server.SetLong("sql_server_port", d.sqlPort);
    if (d.sqlCurrentIp != -1) server.SetLong("sql_server_current_ip", d.sqlCurrentIp);
    if (d.sqlSsl) server.SetBool("sql_server_ssl", true);
    if (d.sqlRunning) server.SetBool("sql_server_running", true);
    if (!d.sqlIps.empty()) server.SetString("sql_server_ips", mosa::VString(d.sqlIps.c_str()));
    server.SetBool("small_endian", true);
    server.SetTime("time", mosa::VTime::Now());
    server.SetLong("server_maintenance_mode", d.maintenance);
    server.SetUUID("dbzk_context_uuid", context);
    server.SetUUID("server_user_uuid", user->Identifier());
    // What a reconnection of this connection must show (hex text of 16 random bytes).
    uint8_t token[16];
    if (getrandom(token, sizeof token, 0) == sizeof token) {
      CommPB pb;
      pb.selector = 11;
      pb.option = FourCC("tokn");
      pb.process = reply.GetProcess();
      pb.buffer = token;
      pb.length = sizeof token;
      comm_.SendCommPB(&pb);
      if (pb.result == 0) {
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        for (uint8_t b : token) {
          text += kHex[b >> 4];
          text += kHex[b & 15];
        }
        server.SetString("reconnect_token", mosa::VString(text.c_str()));
      }
    }
    server.WriteToStream(reply.GetReplyStream());
  }
  FinishReply(comm_, reply);
  task.handedOver = status == 0;
  if (go) *go = true;
}

void ClientRegistry::RegisterProcess(VZkRequestReply& reply, SessionTask& task) {
  mosa::VStream& in = *reply.GetRequestStream();
  std::string taskName = ReadString(in);
  std::string userName = ReadString(in);
  std::string password = ReadString(in);
  mosa::VUUID context;
  context.ReadFromStream(&in);
  int16_t status = 0;
  std::shared_ptr<bool> go;
  VZkServerUser* user = nullptr;
  CZkConn* conn = reply.GetProcess() != nullptr ? reply.GetProcess()->Connection() : nullptr;
  if (in.GetLastError() != 0) {
    status = -1;
  } else if ((user = FindUserByClientId(reply.GetClientId())) == nullptr) {
    status = kNoHandler;
  } else if (conn == nullptr || !conn->Secure() || login_ == nullptr) {
    // A password travels only over a secure connection.
    status = kUnknownUser;
  } else if (mosa::IRefCountable* token = login_->OpenToken(userName, password)) {
    status = StartSessionTask(user, reply.GetProcess(), taskName, token, context, go);
    token->Release();
  } else {
    status = kUnknownUser;
  }
  std::fill(password.begin(), password.end(), '\0');
  if (user != nullptr) user->Release();
  reply.SetReplyStatus(status);
  FinishReply(comm_, reply);
  task.handedOver = status == 0;
  if (go) *go = true;
}

void ClientRegistry::Login(VZkRequestReply& reply, SessionTask& task) {
  mosa::VStream& in = *reply.GetRequestStream();
  std::string userName = ReadString(in);
  std::string password = ReadString(in);
  if (in.GetLastError() != 0) return;
  CZkConn* conn = reply.GetProcess() != nullptr ? reply.GetProcess()->Connection() : nullptr;
  mosa::IRefCountable* token = nullptr;
  if (conn != nullptr && conn->Secure() && login_ != nullptr) token = login_->OpenToken(userName, password);
  std::fill(password.begin(), password.end(), '\0');
  if (token == nullptr) {
    reply.SetReplyStatus(-1);
    return;
  }
  if (task.token != nullptr) task.token->Release();
  task.token = token;
  host_.SetCurrentTaskToken(token);
  if (task.user != nullptr) task.user->SetUserName(userName);
}
