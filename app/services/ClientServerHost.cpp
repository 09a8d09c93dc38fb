// Serving the open database to client processes, and a client run's connection check.
#include "app/services/ClientServerHost.h"
#include "app/services/PluginHostWiring.h"

#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/database/SecurityLogin.h"
#include "app/folders/FolderLocator.h"
#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/services/LanguageSessionHost.h"
#include "app/startup/RunLoop.h"
#include "app/startup/VZkCoreApplication.h"
#include "database/sets/NamedSetRequests.h"
#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/VSecurityItem.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/security/VSecurityToken.h"
#include "language/runtime/ProcessScheduler.h"
#include "language/runtime/RuntimeHost.h"
#include "app/database/DatabaseOpen.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "language/runtime/LanguageProcesses.h"
#include "server/clientserver/client/ServerConnect.h"
#include "platform/dbmg/remote/DBZkRemoteRequests.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "resources/pseudo/PseudoResRequests.h"
#include "server/clientserver/connection/NetAddress.h"
#include "server/clientserver/request/CommCalls.h"
#include "server/clientserver/request/RequestLayer.h"
#include "server/clientserver/session/ServerMessages.h"

namespace {

std::string ServedUtf8(const mosa::VString& s) { return s.ToUTF8(); }

// The running server: its host, database adapters and registry, and the process that accepts.
struct ServedClientServer {
  explicit ServedClientServer(VZkDatabase_application* database)
      : host(database),
        served(database),
        login([database] { return database != nullptr ? database->GetSecurityManager() : nullptr; }),
        engine(database),
        processes(database),
        folders(database),
        shutdownHost(database),
        registry(CommCalls::Default(), host, &served, &login),
        shutdown(registry, &shutdownHost) {
    registry.SetEngine(&engine);
    // Backup is not served to clients yet: its requests answer -50.
    InstallProcessRequests(registry, &processes, &plugins, nullptr);
    InstallServerMessages(registry, calls);
    InstallFileRequests(registry, &folders);
    pseudoResources.RegisterHandlers(registry);
    // Named selections and sets of a client's process: the session's process on the server.
    InstallNamedSetRequests(registry, [](SessionTask&) { return GetLanguageRuntimeHost().GetCurrentProcessContext(); });
    // The database's own notification of a client's notice is not built yet: other clients hear it.
    InstallNoticeRequests(registry, nullptr);
    shutdown.Install();
    registry.SetLog([](const std::string& line) { GetRunCycleHost().LogMilestone(line); });
  }
  LanguageSessionHost host;
  VZkServedDatabase served;
  SecurityLoginChecker login;
  VZkServedEngine engine;
  VZkServerProcesses processes;
  VZkServedFolders folders;
  VZkServedPlugins plugins;
  VZkShutdownHost shutdownHost;
  ClientCallQueue calls;
  VPseudoResRequests pseudoResources{nullptr};  // the structure's store of the served database
  ClientRegistry registry;
  ServerShutdown shutdown;
  bool stop = false;
  bool listening = false;
};

bool gRequested = false;
std::unique_ptr<ServedClientServer> gServer;

// An engine request the engine does not serve.
constexpr int16_t kEngineUnserved = -50;

// The accepting process: takes new client processes and polls the layer until the server stops
// or the program quits; a change in the number of connected clients is a milestone.
void RunListener(ServedClientServer* server) {
  server->listening = true;
  size_t users = 0;
  int32_t serial = 0;
  while (!server->stop && gQuitFlag == 0) {
    CommCalls::Default().CommIdle(nullptr);
    server->registry.AcceptTurn();
    // A client that came and went between two turns is told as well.
    if (server->registry.UserCount() != users || server->registry.GetLastSerial() != serial) {
      users = server->registry.UserCount();
      serial = server->registry.GetLastSerial();
      GetRunCycleHost().LogMilestone("client-server users: " + std::to_string(users));
    }
    DelayProcess(GetCurrentProcessNumber(), 1);
    SchedulerYield();
  }
  server->listening = false;
}

}  // namespace

// ---- The served database

bool VZkServedDatabase::HasMethod(int32_t number) {
  auto* db = dynamic_cast<VZkDatabase_application_impl*>(fDatabase);
  return db != nullptr && db->HasDatabaseMethod(int16_t(number));
}

int32_t VZkServedDatabase::RunMethod(int32_t number, int32_t a, int32_t b, int32_t) {
  // The session's process runs it in its own language context (none: nothing runs).
  auto* db = dynamic_cast<VZkDatabase_application_impl*>(fDatabase);
  VDBLanguageContext* context = GetLanguageRuntimeHost().GetCurrentProcessContext();
  if (db == nullptr || context == nullptr) return 0;
  return db->ExecuteDatabaseMethod(context, int16_t(number), a, b);
}

IServedDatabase::Description VZkServedDatabase::Describe() {
  Description d;
  auto* db = dynamic_cast<VZkDatabase_application_impl*>(fDatabase);
  if (db == nullptr) return d;
  mosa::VString text;
  db->GetDatabaseName(text, true);
  d.databaseName = ServedUtf8(text);
  db->GetStructureFileName(text);
  d.structureFileName = ServedUtf8(text);
  db->GetDataFileName(text, false);
  d.dataFileName = ServedUtf8(text);
  d.structureWritable = d.dataWritable = true;
  return d;
}

bool VZkServedDatabase::ListFolder(int32_t, mosa::VStream&, mosa::VError& error) {
  // Folders are not served to clients yet.
  error = mosa::VE_MOSA_ACCESS_DENIED;
  return false;
}

bool VZkServedDatabase::StructureFileExists(const std::string& name) {
  if (fDatabase == nullptr || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return false;
  mosa::VFile* structure = fDatabase->GetStructureFile();
  if (structure == nullptr) return false;
  std::string path = structure->GetPath().GetPosixPath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  path = path.substr(0, slash + 1) + name;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t VZkServedDatabase::Parameter(bool, int16_t, int32_t, int32_t) { return 0; }

// ---- Logins

// ---- The server

void SetClientServerRequested(bool on) { gRequested = on; }
bool IsClientServerRequested() { return gRequested; }
ClientRegistry* GetClientRegistry() { return gServer ? &gServer->registry : nullptr; }

void StartClientServerForDatabase(VZkDatabase_application* database) {
  auto* db = dynamic_cast<VZkDatabase_application_impl*>(database);
  if (!gRequested || db == nullptr) return;
  // A registry left by an earlier database goes once its tasks are gone.
  if (gServer && (gServer->listening || gServer->registry.TaskCount() != 0)) {
    GetRunCycleHost().LogMilestone("client-server not started: the previous server has not ended");
    return;
  }
  gServer = std::make_unique<ServedClientServer>(database);
  using namespace zkprefs::zk::server::network;
  mosa::VPreferences* p = db->GetEffectivePreferences();
  const int32_t port = p != nullptr ? int32_t(p->GetValue(options::publication_port)) : 19813;
  const bool broadcast = p == nullptr || p->GetValue(options::publish_at_startup);
  const bool secure = p != nullptr && p->GetValue(client_server::use_encryption);
  CommCalls& comm = CommCalls::Default();
  comm.CommSetBroadcast(broadcast);
  comm.CommSetServerPort(port);
  mosa::VString name;
  db->GetPublicationName(name);
  const int32_t r = gServer->registry.StartPublishing(
      ServedUtf8(name), secure, [](const std::string& line) { GetRunCycleHost().LogMilestone(line); });
  if (r != 0) {
    gServer.reset();
    return;
  }
  ServedClientServer* server = gServer.get();
  if (server->host.StartTask("Client-server listener", [server] { RunListener(server); }) < 1) {
    server->registry.StopPublishing();
    gServer.reset();
    GetRunCycleHost().LogMilestone("client-server not started: no process");
    return;
  }
  GetRunCycleHost().LogMilestone(std::string("client-server started on port ") +
                                 std::to_string(comm.Layer().ListeningPort()) + (secure ? " (TLS)" : ""));
}

void StopClientServerForDatabase() {
  if (!gServer) return;
  gServer->stop = true;
  if (gServer->registry.IsPublished()) {
    gServer->registry.StopPublishing();
    GetRunCycleHost().LogMilestone("client-server stopped, users: " + std::to_string(gServer->registry.UserCount()));
  }
  // Tasks still running keep the registry until the program ends.
  if (!gServer->listening && gServer->registry.TaskCount() == 0) gServer.reset();
}

// ---- Engine requests and server processes

VZkServedEngine::VZkServedEngine(VZkDatabase_application* database) : fDatabase(database) {}
VZkServedEngine::~VZkServedEngine() = default;

bool VZkServedEngine::IsReadOnlyCatalogueCall(int16_t code) { return dbmg::IsRemoteCatalogueCall(code); }

void VZkServedEngine::Handle(int16_t code, VZkRequestReply& reply, const mosa::VUUID& context) {
  dbmg::CDBZkBase* base = fDatabase != nullptr ? fDatabase->GetEngineBase() : nullptr;
  if (base == nullptr || dbmg::IsUnservedRemoteCode(code)) return reply.SetReplyStatus(kEngineUnserved);
  if (!fContexts) fContexts = std::make_unique<dbmg::DBZkRemoteContexts>(base);
  dbmg::CDBZkBaseContext* ctx = fContexts->Get(context.GetBytes());
  if (ctx == nullptr) return reply.SetReplyStatus(kNoMemory);
  const mosa::VError err =
      dbmg::StorageEngineRequestEntry(base, code, *reply.GetRequestStream(), *reply.GetReplyStream(), ctx);
  if (err != 0) ReplyWithError(CommCalls::Default(), reply, err);
}

void VZkServedEngine::ForgetContext(const mosa::VUUID& context) {
  if (fContexts) fContexts->Forget(context.GetBytes());
}

int32_t VZkServerProcesses::FindProcessByName(const std::string& name) {
  return ::FindProcessByName(mosa::VString(name.c_str()));
}

bool VZkServerProcesses::MethodExists(const std::string& method) {
  return fDatabase != nullptr && fDatabase->FindMethodNumber(mosa::VString(method.c_str())) > 0;
}

int32_t VZkServerProcesses::StartMethod(const ServerMethodStart& start, int16_t& status) {
  // Parameters need the language's value records of the session: not built yet.
  if (start.parameterCount != 0) {
    status = -1;
    return 0;
  }
  return NewMethodProcess(fDatabase, mosa::VString(start.method.c_str()), start.stackSize < 0 ? 0 : start.stackSize,
                          mosa::VString(start.processName.c_str()), 1, 15, nullptr);
}

int32_t VZkServerProcesses::CurrentProcessNumber() { return GetCurrentProcessNumber(); }

namespace {

bool TokenIsAdministrator(mosa::IRefCountable* token) {
  const VSecurityToken* t = VSecurityToken::FromContext(token);
  return t != nullptr && t->IsAdministrator();
}

}  // namespace

bool VZkServerProcesses::IsAdministrator(mosa::IRefCountable* token) { return TokenIsAdministrator(token); }

// ---- Folders and shutdowns of the served database

namespace {

// Kinds inside the structure's or the data's folder, and those of them that hold code or the
// database's files.
bool IsDatabaseFolderKind(int32_t kind) {
  switch (kind) {
    case 2: case 3: case 16: case 18: case 19: case 20: case 21: case 22: case 23: case 30: case 31: case 32:
    case 33: case 39: case 40: case 41: case 42: case 43: case 44:
      return true;
    default:
      return false;
  }
}

class VZkShutdownParameters : public VShutdownParameters {
 public:
  explicit VZkShutdownParameters(VDatabaseStartupParameters* parameters) : fParameters(parameters) {}
  ~VZkShutdownParameters() override { fParameters->Release(); }
  mosa::VValueBag& OperationBag() override { return *fParameters->GetOperationBag(); }
  void SetStructureOpeningMode(int32_t mode) override {
    if (mode >= kOpeningModeNotSpecified && mode <= kOpeningModeCompiled)
      fParameters->SetStructureOpeningMode(ECompilerOpeningMode(mode));
  }

 private:
  VDatabaseStartupParameters* fParameters;
};

}  // namespace

std::string VZkServedFolders::FolderPath(int32_t kind, bool create) {
  auto* impl = dynamic_cast<VZkDatabase_application_impl*>(fDatabase);
  if (impl == nullptr || !IsDatabaseFolderKind(kind)) return std::string();
  mosa::VString path;
  GetKnownFolderPath(impl->GetKnownFolderDatabase(), path, uint32_t(kind), create);
  std::string p = path.ToUTF8();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool VZkServedFolders::HoldsCode(int32_t kind) { return kind != 40 && kind != 41 && kind != 42 && kind != 44; }

bool VZkServedFolders::IsAdministrator(mosa::IRefCountable* token) { return TokenIsAdministrator(token); }

VShutdownParameters* VZkShutdownHost::CopyStartupParameters() {
  VDatabaseStartupParameters* owner = fDatabase != nullptr ? fDatabase->GetStartupParametersOwner() : nullptr;
  if (owner == nullptr) return nullptr;
  return new VZkShutdownParameters(new VDatabaseStartupParameters(*owner));
}

bool VZkShutdownHost::IsAdministrator(mosa::IRefCountable* token) { return TokenIsAdministrator(token); }

// ---- Connecting a remote open to its server

namespace {

// Resolved server addresses of start-up parameters are heap copies of the address record.
class VZkServerAddresses : public IServerAddressService {
 public:
  intptr_t Duplicate(intptr_t address) override {
    return address != 0 ? reinterpret_cast<intptr_t>(new NetAddress(*reinterpret_cast<NetAddress*>(address))) : 0;
  }
  void Delete(intptr_t address) override { delete reinterpret_cast<NetAddress*>(address); }
};

uint32_t ConnectTicks() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000);
}

class VZkServerConnector : public IServerConnector {
 public:
  dbmg::VError ConnectToServer(VDatabaseStartupParameters* parameters, ServerConnection& out) override {
    ServerStartup startup;
    startup.serverName = parameters->GetServerDatabaseName().ToUTF8();
    startup.addressText = parameters->GetServerPath().ToUTF8();
    startup.address = reinterpret_cast<const NetAddress*>(parameters->GetServerAddress());
    ClientBuildInfo own;
    own.version = kZkVersionWord;
    own.oldestClient = kZkVersionWord;
    own.newestClient = kZkVersionWord;
    ConnectHooks hooks;
    hooks.ticks = [] { return ConnectTicks(); };
    hooks.waitMs = [](int32_t ms) {
      const uint32_t until = ConnectTicks() + uint32_t(ms * 60 / 1000);
      while (ConnectTicks() < until) {
        if (IsProcessSchedulerInstalled())
          SchedulerYield();
        else
          poll(nullptr, 0, 10);
      }
    };
    // The client update question is not built yet: the user answers no.
    hooks.taskName = "Client main";
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) hooks.hostName = host;
    if (const passwd* pw = getpwuid(getuid())) hooks.userName = pw->pw_name;
    NetAddress address;
    CZkProc* process = nullptr;
    mosa::VValueBag* reply = nullptr;
    const int16_t r =
        ::ConnectToServer(CommCalls::Default(), startup, own, address, nullptr, &reply, process, nullptr, hooks);
    if (r != 0) return ZkError(r);
    out.connection = reinterpret_cast<intptr_t>(process);
    out.info = reply;
    return 0;
  }
  void CloseConnection(intptr_t connection) override {
    if (connection != 0) CommCalls::Default().CommCloseProcess(reinterpret_cast<CZkProc*>(connection));
  }
};

}  // namespace

void InstallServerConnector() {
  static VZkServerAddresses addresses;
  static VZkServerConnector connector;
  SetServerAddressService(&addresses);
  SetServerConnector(&connector);
}

// ---- A client's connection check

namespace {

struct CheckCall {
  int16_t status = 0;
  std::vector<uint8_t> reply;
};

CheckCall SendCheckRequest(CZkProc* process, int16_t code, const std::function<void(mosa::VStream&)>& body) {
  CheckCall result;
  VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &CommCalls::Default(), process, code, false);
  if (r == nullptr) {
    result.status = -108;
    return result;
  }
  if (body) body(*r->GetRequestStream());
  r->Send();
  result.status = r->GetErrorCode();
  auto* s = static_cast<mosa::VPtrStream*>(r->GetReplyStream());
  auto* d = static_cast<const uint8_t*>(s->GetDataPtr());
  if (d != nullptr) result.reply.assign(d, d + s->GetDataSize());
  r->Release();
  return result;
}

void LogCheckAnswer(int16_t code, int16_t status, const std::string& what = std::string()) {
  GetRunCycleHost().LogMilestone("client: request " + std::to_string(code) + " answered " + std::to_string(status) +
                                 (what.empty() ? std::string() : ", " + what));
}

}  // namespace

int32_t RunClientConnectionCheck(const std::string& address, const std::string& user, std::string& password) {
  CommCalls& comm = CommCalls::Default();
  NetAddress server;
  int32_t r = comm.CommResolveAddress(address, server);
  CZkProc* main = nullptr;
  CZkProc* worker = nullptr;
  CZkConn* conn = nullptr;
  if (r == 0) r = comm.CommOpenProcess(server, main, conn, true, false);
  if (r != 0) {
    std::fill(password.begin(), password.end(), '\0');
    GetRunCycleHost().LogMilestone("client: cannot connect to " + address + " (" + std::to_string(r) + ")");
    return r;
  }
  GetRunCycleHost().LogMilestone("client: connected to " + address);
  int32_t failures = 0;
  // 13: the connection, with the server's description in its answer.
  CheckCall c = SendCheckRequest(main, kReqOpenConnection, [&](mosa::VStream& out) {
    mosa::VValueBag bag;
    bag.SetString("task_name", mosa::VString("Client main"));
    bag.SetString("user_name", mosa::VString(user.c_str()));
    bag.WriteToStream(&out);
  });
  std::string database;
  if (c.status == 0) {
    mosa::VValueBag answer;
    mosa::VConstPtrStream in(c.reply.data(), int64_t(c.reply.size()));
    in.OpenReading();
    answer.ReadFromStream(&in);
    in.CloseReading();
    mosa::VString name;
    answer.GetString("database_name", name);
    database = "database " + ServedUtf8(name);
  }
  LogCheckAnswer(kReqOpenConnection, c.status, database);
  failures += c.status != 0;
  // 14: a second process of the connection, logged in as the user.
  if (c.status == 0) {
    r = comm.CommOpenProcess(server, worker, conn, true, false);
    if (r != 0) {
      GetRunCycleHost().LogMilestone("client: cannot open a second process (" + std::to_string(r) + ")");
      worker = nullptr;
      ++failures;
    }
  }
  if (worker != nullptr) {
    c = SendCheckRequest(worker, kReqRegisterProcess, [&](mosa::VStream& out) {
      mosa::VString("Client process").WriteToStream(&out);
      mosa::VString(user.c_str()).WriteToStream(&out);
      mosa::VString secret(password.c_str());
      secret.WriteToStream(&out);
      secret.Clear();
      mosa::VUUID(true).WriteToStream(&out);
    });
    LogCheckAnswer(kReqRegisterProcess, c.status);
    failures += c.status != 0;
    if (c.status == 0) {
      c = SendCheckRequest(worker, 41, nullptr);
      int16_t count = -1;
      if (c.status == 0) {
        mosa::VConstPtrStream in(c.reply.data(), int64_t(c.reply.size()));
        in.OpenReading();
        if (in.GetWord(count) != 0) count = -1;
        in.CloseReading();
      }
      LogCheckAnswer(41, c.status, "processes " + std::to_string(count));
      failures += c.status != 0;
      c = SendCheckRequest(worker, 73, nullptr);
      LogCheckAnswer(73, c.status, std::to_string(c.reply.size()) + " bytes");
      failures += c.status != 0;
      c = SendCheckRequest(worker, kReqNoOperation, nullptr);
      LogCheckAnswer(kReqNoOperation, c.status);
      failures += c.status != 0;
    }
  }
  std::fill(password.begin(), password.end(), '\0');
  if (worker != nullptr) comm.CommCloseProcess(worker);
  comm.CommCloseProcess(main);
  GetRunCycleHost().LogMilestone("client: connection closed");
  return failures == 0 ? 0 : -1;
}
