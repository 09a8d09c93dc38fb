// The server's clients: one server user per connected client (request 13), one task info per
// client process, the session task that serves each client process, the request gate and the
// dispatch by request code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"
#include "server/clientserver/request/RequestLayer.h"
#include "server/clientserver/session/SessionHost.h"

class ClientRegistry;
class VZkServerUser;
class VServerMessageBox;
struct SessionTask;

// Request codes served here.
enum : int16_t {
  kReqOpenConnection = 13,
  kReqRegisterProcess = 14,
  kReqLogin = 20,
  kReqListFolder = 54,
  kReqDownload = 58,
  kReqNoOperation = 52,
  kReqStructureCheck = 89
};

// Results of the session code.
enum : int16_t {
  kRefusedByDatabase = 10515,
  kNotYet = -54,
  kNoHandler = -50,
  kNoMemory = -108,
  kUnknownUser = -9978
};

// Default of "sql_server_port".
constexpr int32_t kDefaultSqlPort = 19812;
// The folder of the structure's resources: what a client reads before it logs in.
constexpr int32_t kFolderStructureResources = 40;

// What the session code needs of the served database.
class IServedDatabase {
 public:
  virtual ~IServedDatabase() = default;
  // Database methods 5 (onServerOpenConnection) and 7 (onServerCloseConnection).
  virtual bool HasMethod(int32_t number) = 0;
  virtual int32_t RunMethod(int32_t number, int32_t a, int32_t b, int32_t c) = 0;
  struct Description {
    std::string databaseName, structureFileName, dataFileName, engineSignature;
    mosa::VUUID databaseId;
    int32_t openingMode = 0;
    bool structureWritable = false, dataWritable = false;
    int32_t minClientVersion = 0, maxClientVersion = 0;
    int32_t baseVersion = 0, minBaseVersion = 0, maxBaseVersion = 0;
    int32_t sqlPort = kDefaultSqlPort, sqlCurrentIp = -1;
    bool sqlSsl = false, sqlRunning = false;
    std::string sqlIps;
    int32_t maintenance = 0;
  };
  virtual Description Describe() = 0;
  // Writes one record per file of the folder of that kind; false with the error when the
  // folder could not be brought up to date.
  virtual bool ListFolder(int32_t kind, mosa::VStream& out, mosa::VError& error) = 0;
  virtual bool StructureFileExists(const std::string& name) = 0;
  virtual int32_t Parameter(bool set, int16_t table, int32_t selector, int32_t value) = 0;
  virtual void FlushBuffers() = 0;
};

// Opens a security token for a user name and a password (retained, null when refused).
class ILoginChecker {
 public:
  virtual ~ILoginChecker() = default;
  virtual mosa::IRefCountable* OpenToken(const std::string& user, const std::string& password) = 0;
};

// The storage engine's request entry (codes 10000 to 19999).
class IEngineRequests {
 public:
  virtual ~IEngineRequests() = default;
  // Codes a client may send before it logs in (read-only catalogue calls).
  virtual bool IsReadOnlyCatalogueCall(int16_t code) = 0;
  virtual void Handle(int16_t code, VZkRequestReply& reply, const mosa::VUUID& context) = 0;
  // The last task of a context has ended: what the engine keeps for it can go.
  virtual void ForgetContext(const mosa::VUUID& context) {}
};

// The request log hook.
class IRequestLog {
 public:
  virtual ~IRequestLog() = default;
  virtual bool IsOn() = 0;
  virtual void Record(uint32_t tag, const mosa::VUUID& context, int16_t code, int32_t bodyLength, int32_t logged,
                      int64_t microseconds) = 0;
};

class VZkServerTaskInfo : public mosa::VObject, public mosa::IRefCountable {
 public:
  SessionTask* first = nullptr;
  SessionTask* second = nullptr;
  VZkServerUser* user = nullptr;  // not retained (the user holds the info)
  mosa::VUUID context;
};

class VZkServerUser : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkServerUser(ClientRegistry* registry, int32_t clientId, mosa::VValueBag* bag);
  ~VZkServerUser() override;
  int32_t Serial() const { return serial_; }
  int32_t ClientId() const { return clientId_; }
  const mosa::VUUID& Identifier() const { return id_; }
  const mosa::VValueBag* ConnectionBag() const { return bag_; }
  SessionTask* MainTask() const { return mainTask_; }
  size_t ProcessCount() const { return infos_.size(); }
  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& name) { userName_ = name; }
  std::string HostName() const;
  int32_t HostType() const;

  // Server messages (ServerMessages.h): the box (none after a failed push), the process they
  // go out on, and whether a push waits for the main task.
  VServerMessageBox* box_;
  CZkProc* messageProcess_ = nullptr;
  bool pushPending_ = false;

 private:
  friend class ClientRegistry;
  ClientRegistry* registry_;
  int32_t serial_ = 0;
  int32_t clientId_;
  mosa::VUUID id_;
  mosa::VValueBag* bag_;
  SessionTask* mainTask_ = nullptr;
  std::set<VZkServerTaskInfo*> infos_;
  std::string userName_;
};

// The record of one session task.
struct SessionTask {
  int32_t number = 0;
  CZkProc* process = nullptr;
  uint32_t peer = 0;
  VZkServerUser* user = nullptr;  // retained
  uint64_t requestCount = 0;
  mosa::IRefCountable* token = nullptr;  // retained
  int16_t state = 0;
  int32_t receiveTimeout = 0;
  int32_t loggedCount = 0;
  bool endedByFailure = false;
  mosa::VUUID context;
  bool accepting = false;  // reads the first request of a new process
  bool handedOver = false; // its process went to a session task
};

using RequestHandler = std::function<void(VZkRequestReply&, SessionTask&)>;

class ClientRegistry {
 public:
  ClientRegistry(CommCalls& comm, ISessionHost& host, IServedDatabase* database, ILoginChecker* login);
  ~ClientRegistry();

  void SetEngine(IEngineRequests* engine) { engine_ = engine; }
  void SetRequestLog(IRequestLog* log) { log_ = log; }
  // Largest request body the server takes; larger ones are answered -108 without allocating.
  void SetMaxRequestBody(int32_t bytes) { maxBody_ = bytes; }
  int32_t MaxRequestBody() const { return maxBody_; }
  // Handlers of other parts of the program (a code of 1 to 94 without a built-in one).
  bool RegisterHandler(int16_t code, RequestHandler handler);
  // Statistics: requests, bytes sent and received are published per window of 180 ticks.
  using StatisticsSink = std::function<void(int64_t requests, uint32_t sent, uint32_t received)>;
  void SetStatistics(StatisticsSink sink, std::function<uint32_t()> ticks = nullptr) {
    statistics_ = std::move(sink);
    statTicks_ = std::move(ticks);
    windowStart_ = 0;
  }
  // Publishing the server on the network under the database's published name; a failure is
  // reported to the sink ("TCP/IP" and the error number).
  int32_t StartPublishing(const std::string& name, bool secure, const std::function<void(const std::string&)>& report);
  void StopPublishing();
  bool IsPublished() const { return published_; }
  CommCalls& Comm() { return comm_; }
  // Lines worth a log (a push of server messages that failed).
  void SetLog(std::function<void(const std::string&)> log) { logLine_ = std::move(log); }
  void Log(const std::string& line) const {
    if (logLine_) logLine_(line);
  }
  ISessionHost& Host() { return host_; }

  // The accept turn: takes the client processes the layer accepted and starts a task that
  // reads the first request (13 or 14) of each.
  void AcceptTurn();

  // Registry operations.
  VZkServerUser* RegisterClient(int32_t clientId, mosa::VValueBag* bag, int16_t& status);
  VZkServerUser* FindUserByClientId(int32_t clientId);
  VZkServerUser* FindUserByIdentifier(const mosa::VUUID& id);
  VZkServerTaskInfo* FindTaskInfo(const mosa::VUUID& context);
  VZkServerUser* FindUserOfTask(SessionTask* task);
  void AttachTask(VZkServerUser* user, SessionTask* task);
  void ListUserIdentifiers(std::vector<mosa::VUUID>& out, const int32_t* minimumSerial);
  bool IsOnlyUser(const mosa::VUUID& id);
  VZkServerUser* GetStoredProcedureUser(SessionTask* task);
  int32_t GetClientCount() const { return clientCount_; }
  int32_t GetLastSerial() const { return lastSerial_; }
  int32_t GetChangeCounter() const { return changeCounter_; }
  size_t UserCount() const { return users_.size(); }
  size_t TaskCount() const { return taskMap_.size(); }
  bool AdministrationFlag() const { return adminFlag_; }
  bool AdministrationFlagReceived() const { return adminFlagReceived_; }
  uint64_t TotalRequests() const { return totalRequests_; }

  // The session code.
  int16_t StartSessionTask(VZkServerUser* user, CZkProc* process, const std::string& name, mosa::IRefCountable* token,
                           const mosa::VUUID& context, std::shared_ptr<bool>& goEvent);
  int16_t ServeOneRequest(SessionTask& task, CZkProc* process, int32_t clientId, int32_t timeoutMs);
  int16_t HandleClientRequest(VZkRequestReply& reply, SessionTask& task);
  bool DispatchClientRequest(VZkRequestReply& reply, SessionTask& task);
  bool HandOverEngineRequest(VZkRequestReply& reply, SessionTask& task);
  // Whether a task without token may send this request.
  bool PassesGate(const VZkRequestReply& reply) const;

 private:
  struct StartParams;
  void RunSessionTask(SessionTask& task, StartParams* params);
  void RunAcceptTask(CZkProc* process, int32_t clientId);
  void DetachTask(SessionTask* task);
  void RemoveUser(VZkServerUser* user);
  void OpenConnection(VZkRequestReply& reply, SessionTask& task);
  void RegisterProcess(VZkRequestReply& reply, SessionTask& task);
  void Login(VZkRequestReply& reply, SessionTask& task);
  void WaitFlag(const bool& flag);
  int32_t ClientIdOf(CZkConn* conn);

  CommCalls& comm_;
  ISessionHost& host_;
  IServedDatabase* database_;
  ILoginChecker* login_;
  IEngineRequests* engine_ = nullptr;
  IRequestLog* log_ = nullptr;
  int32_t maxBody_ = 64 * 1024 * 1024;
  std::array<RequestHandler, 94> handlers_;  // codes 1 to 94
  std::vector<VZkServerUser*> users_;
  std::vector<VZkServerUser*> pending_;
  int32_t clientCount_ = 0;
  int32_t lastSerial_ = 0;
  int32_t changeCounter_ = 0;
  bool adminFlagReceived_ = false, adminFlag_ = false;
  std::map<SessionTask*, VZkServerTaskInfo*> taskMap_;
  std::map<mosa::VUUID, VZkServerTaskInfo*> contextMap_;
  std::map<CZkConn*, int32_t> clientIds_;
  int32_t nextClientId_ = 1;
  uint64_t totalRequests_ = 0;
  StatisticsSink statistics_;
  std::function<uint32_t()> statTicks_;
  uint32_t windowStart_ = 0;
  int64_t windowRequests_ = 0;
  uint32_t sentAtStart_ = 0, receivedAtStart_ = 0;
  bool published_ = false;
  std::function<void(const std::string&)> logLine_;
};

// Reading the server's answer to request 13 on the client: the SQL port (19812 when absent).
int32_t ReadSqlServerPort(const mosa::VValueBag& serverBag);
