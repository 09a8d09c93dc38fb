// ConnectToServer, the network manager and the service connection.
#include "server/clientserver/client/ServerConnect.h"

#include <arpa/inet.h>

#include <cstring>
#include <new>

#include "platform/mosa/core/VString.h"

int32_t CompareVersions(uint32_t a, uint32_t b) {
  const uint32_t la = a & 0xFFFF, lb = b & 0xFFFF;
  if (la != lb) return la < lb ? -1 : 1;
  const uint32_t ha = a >> 16, hb = b >> 16;
  if (ha != hb) return ha < hb ? -1 : 1;
  return 0;
}

namespace {

bool IsSecureName(const std::string& name) { return !name.empty() && name[0] == '^'; }

uint32_t ReplyVersion(const mosa::VValueBag& bag, const char* key, uint32_t fallback) {
  int32_t v = 0;
  return bag.GetLong(key, v) ? uint32_t(v) : fallback;
}

// The checks of the server's answer: 0, -9956 (with upgrade flag) or -10516.
int16_t CheckServerAnswer(const mosa::VValueBag& reply, const ClientBuildInfo& own, bool& offerUpgrade) {
  offerUpgrade = false;
  mosa::VString signature;
  reply.GetString("engine_signature", signature);
  const std::string sig = signature.ToUTF8();
  if (!sig.empty() && sig != own.engineSignature) return kConnectIncompatible;
  const uint32_t base = ReplyVersion(reply, "base_version", 0);
  const uint32_t minBase = ReplyVersion(reply, "min_base_version", 0);
  const uint32_t maxBase = ReplyVersion(reply, "max_base_version", 0);
  const bool baseOk = base == own.baseVersion || (own.baseVersion >= minBase && own.baseVersion <= maxBase);
  // A server that names no client range limits nothing on that side.
  const uint32_t minClient = ReplyVersion(reply, "min_client_version", 0);
  int32_t maxv = 0;
  const bool hasMax = reply.GetLong("max_client_version", maxv);
  const bool clientOk = CompareVersions(own.newestClient, minClient) >= 0 &&
                        (!hasMax || CompareVersions(own.oldestClient, uint32_t(maxv)) <= 0);
  if (!baseOk || !clientOk) {
    offerUpgrade = true;
    return kConnectIncompatible;
  }
  int32_t maintenance = 0;
  if (reply.GetLong("server_maintenance_mode", maintenance) && maintenance != 0) return kConnectMaintenance;
  return 0;
}

}  // namespace

int16_t ConnectToServer(CommCalls& comm, const ServerStartup& startup, const ClientBuildInfo& own,
                        NetAddress& outAddress, const mosa::VValueBag* bag, mosa::VValueBag** outReply,
                        CZkProc*& outProcess, IConnectProgress* progress, const ConnectHooks& hooks) {
  outProcess = nullptr;
  if (outReply != nullptr) *outReply = nullptr;
  bool progressOpen = false;
  if (progress != nullptr) {
    progress->BeginUndetermined("Connecting to " + startup.serverName + " (" + startup.addressText + ")");
    progressOpen = true;
  }
  mosa::VValueBag connection;
  if (bag != nullptr) connection = *bag;
  connection.SetString("host_name", mosa::VString(hooks.hostName.c_str()));
  connection.SetString("user_name", mosa::VString(hooks.userName.c_str()));
  connection.SetString("system_login_name", mosa::VString(hooks.userName.c_str()));
  connection.SetString("task_name", mosa::VString(hooks.taskName.c_str()));
  connection.SetLong("host_type", 2);
  connection.SetLong("client_version", int32_t(own.version));
  if (hooks.clearSecurityValue) hooks.clearSecurityValue();

  NetAddress address;
  int16_t result = 0;
  if (startup.address != nullptr) {
    address = *startup.address;
  } else {
    std::string text = startup.addressText.size() > 255 ? startup.addressText.substr(0, 255) : startup.addressText;
    result = int16_t(comm.CommResolveAddress(text, address));
  }

  CZkProc* process = nullptr;
  mosa::VValueBag* answer = nullptr;
  if (result == 0) {
    const bool secure = IsSecureName(startup.serverName);
    // No disconnection messages while the server may still be starting.
    const bool hadCallback = comm.EventCallbackInstalled();
    if (hadCallback) comm.CommInstallEventCallback(false);
    CZkConn* conn = nullptr;
    const uint32_t first = hooks.ticks ? hooks.ticks() : 0;
    int32_t r = comm.CommOpenProcess(address, process, conn, secure, false);
    while (r == kCommStreamFailed && hooks.ticks && hooks.ticks() - first < 1200) {
      if (hooks.waitMs) hooks.waitMs(500);
      r = comm.CommOpenProcess(address, process, conn, secure, false);
    }
    if (hadCallback) comm.CommInstallEventCallback(true);
    result = int16_t(r);
    if (r != 0) process = nullptr;
  }

  bool offerUpgrade = false;
  if (result == 0) {
    VZkRequest* request = VZkRequest::NewRequestForProcess(nullptr, &comm, process, 13, false);
    if (request == nullptr) {
      result = kConnectNoMemory;
    } else {
      mosa::VError err = connection.WriteToStream(request->GetRequestStream());
      if (err == 0) err = request->Send();
      if (err != 0) {
        result = request->GetErrorCode();
        if (result == 0) result = err == mosa::VE_MOSA_MEMORY_FULL ? kConnectNoMemory : -1;
      } else {
        answer = new (std::nothrow) mosa::VValueBag;
        if (answer == nullptr || answer->ReadFromStream(request->GetReplyStream()) != 0)
          result = answer == nullptr ? kConnectNoMemory : -1;
        else
          result = CheckServerAnswer(*answer, own, offerUpgrade);
      }
      request->Release();
    }
  }

  if (offerUpgrade) {
    if (progressOpen) progress->End();
    progressOpen = false;
    if (hooks.askToUpgrade && hooks.askToUpgrade()) {
      if (hooks.runUpdate) hooks.runUpdate(process);
      if (hooks.setLastError) hooks.setLastError(10);
      result = kConnectUpdating;
    }
  }
  if (progressOpen) progress->End();

  if (result != 0) {
    if (process != nullptr) comm.CommCloseProcess(process);
    if (answer != nullptr) answer->Release();
    outAddress = NetAddress();
    mosa::_ThrowError(ZkError(result));
    return result;
  }
  outAddress = address;
  outProcess = process;
  if (outReply != nullptr)
    *outReply = answer;
  else
    answer->Release();
  return 0;
}

VZkRequest* VZkNetworkManager::CreateRequest(int16_t code) { return VZkRequest::CreateOnDatabase(conn_, code); }

void VZkNetworkManager::GetServerAddress(std::string& host, int32_t& port, int32_t& secondPort, bool& secure) const {
  const size_t colon = address_.rfind(':');
  port = 0;
  if (colon != std::string::npos) {
    host = address_.substr(0, colon);
    for (size_t i = colon + 1; i < address_.size() && address_[i] >= '0' && address_[i] <= '9' && port < 100000; ++i)
      port = port * 10 + (address_[i] - '0');
  } else {
    host = address_;
    port = conn_ != nullptr && conn_->comm != nullptr ? conn_->comm->Layer().ServerPort()
                                                       : ConnectionLayer::kDefaultServerPort;
  }
  secondPort = port + 1;
  secure = IsSecureName(serverName_);
}

uint32_t VZkNetworkManager::GetServerVersion() const { return conn_ != nullptr ? conn_->serverVersion : 0; }

VZkServiceConnectionHandler::VZkServiceConnectionHandler(VZkRemoteConnection* conn, CZkProc* process, Deliver deliver,
                                                         Observer observer)
    : conn_(conn),
      process_(process),
      swap_(conn != nullptr && conn->swap),
      deliver_(std::move(deliver)),
      observer_(std::move(observer)) {
  pb_.process = process;
}

VZkServiceConnectionHandler::~VZkServiceConnectionHandler() {
  if (conn_ != nullptr && conn_->comm != nullptr && process_ != nullptr) {
    if (pending_) conn_->comm->DetachBlock(&pb_);
    conn_->comm->CommCloseProcessLater(process_);
  }
}

bool VZkServiceConnectionHandler::Start() {
  if (conn_ == nullptr || conn_->comm == nullptr) return false;
  VZkRequest* request = VZkRequest::NewRequestForProcess(conn_, conn_->comm, process_, 15, false);
  if (request == nullptr) return false;
  const mosa::VError err = request->Send();
  request->Release();
  return err == 0;
}

void VZkServiceConnectionHandler::Poll() {
  if (conn_ == nullptr || conn_->comm == nullptr) return;
  if (pending_) {
    if (pb_.result > 0) return;
    conn_->comm->DetachBlock(&pb_);
    pending_ = false;
    if (pb_.result == 0) {
      uint16_t status = 0;
      uint32_t length = 0;
      std::memcpy(&status, header_, 2);
      std::memcpy(&length, header_ + 2, 4);
      if (swap_) {
        status = uint16_t((status >> 8) | (status << 8));
        length = __builtin_bswap32(length);
      }
      if (int16_t(status) == kStatusServerMessage) ReadServerMessage(int32_t(length));
    }
  }
  pb_ = CommPB();
  pb_.selector = 9;
  pb_.process = process_;
  pb_.buffer = header_;
  pb_.length = sizeof header_;
  conn_->comm->SendCommPB(&pb_);
  if (pb_.result == 0 || pb_.result == 1) pending_ = true;
}

int32_t VZkServiceConnectionHandler::ReadServerMessage(int32_t length) {
  // The request limit bounds a box.
  if (length <= 0 || length > ConnectionLayer::kDefaultMaxMessage) return kConnectNoMemory;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(length));
  } catch (const std::bad_alloc&) {
    return kConnectNoMemory;
  }
  const int32_t r = conn_->comm->CommReceiveMessage(process_, bytes.data(), length);
  if (r != 0) return r;
  // A box begins with its 32-bit sequence number.
  if (length < 8) return -1;
  int32_t sequence = 0;
  std::memcpy(&sequence, bytes.data(), 4);
  if (swap_) sequence = int32_t(__builtin_bswap32(uint32_t(sequence)));
  Receive(uint32_t(sequence), std::move(bytes));
  return 0;
}

void VZkServiceConnectionHandler::Receive(uint32_t sequence, std::vector<uint8_t> box) {
  if (started_ && sequence != last_ + 1) {
    if (sequence > last_) queue_.emplace(sequence, std::move(box));
    return;
  }
  started_ = true;
  if (deliver_) deliver_(sequence, box);
  last_ = sequence;
  for (auto it = queue_.find(last_ + 1); it != queue_.end(); it = queue_.find(last_ + 1)) {
    if (deliver_) deliver_(it->first, it->second);
    last_ = it->first;
    queue_.erase(it);
  }
  if (observer_) observer_(last_);
}

VZkServiceConnectionHandler* CreateServiceConnection(VZkRemoteConnection* conn, const NetAddress& address, bool secure,
                                                     VZkServiceConnectionHandler::Deliver deliver,
                                                     VZkServiceConnectionHandler::Observer observer) {
  if (conn == nullptr || conn->comm == nullptr) return nullptr;
  CZkProc* process = nullptr;
  CZkConn* c = nullptr;
  if (conn->comm->CommOpenProcess(address, process, c, secure, false) != 0) return nullptr;
  auto* handler = new (std::nothrow) VZkServiceConnectionHandler(conn, process, std::move(deliver), std::move(observer));
  if (handler == nullptr) {
    conn->comm->CommCloseProcess(process);
    return nullptr;
  }
  if (!handler->Start()) {
    delete handler;
    return nullptr;
  }
  return handler;
}
