#include "server/sql/SQLAddresses.h"

#include <map>
#include <optional>

#include "language/runtime/CommandCalls.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/mosa/sql/VSQLZkConnector.h"
#include "server/sql/SQLSessions.h"

namespace server_sql {

namespace {

SQLAddressSettings DefaultAddressSettings(const CommandCallBlock&) { return {}; }
SQLAddressSettingsReader gSettingsReader = &DefaultAddressSettings;

mosa::VSQLZkConnection* ConnectThroughConnector(const SQLConnectArguments& a, mosa::VError* err) {
  mosa::SQLZkConnector connector;
  return connector.Connect(a.host, a.port, a.ssl, a.user, a.password, a.ownServer, a.database, a.context, a.base,
                           a.pool, err);
}
SQLConnectFunction gConnect = &ConnectThroughConnector;
ISQLServerBrowser* gBrowser = nullptr;

// Idle time-out of a client connection when the process has set none (milliseconds).
constexpr int64_t kDefaultClientIdleTimeoutMs = 20000;
std::map<const void*, int32_t>& ProcessIdleTimeouts() {
  static std::map<const void*, int32_t> timeouts;
  return timeouts;
}
std::optional<int32_t> CurrentProcessIdleTimeout() {
  auto it = ProcessIdleTimeouts().find(mosa::VTask::GetCurrent());
  if (it == ProcessIdleTimeouts().end()) return std::nullopt;
  return it->second;
}

// "host[:port[:word]]": the port and the security word when given.
void SplitSQLAddress(const mosa::VString& rest, mosa::VString* host, int32_t* port, bool* ssl) {
  std::u16string_view v = rest.View();
  size_t colon = v.find(u':');
  if (colon == std::u16string_view::npos) {
    *host = mosa::VString(std::u16string(v));
    return;
  }
  *host = mosa::VString(std::u16string(v.substr(0, colon)));
  std::u16string_view tail = v.substr(colon + 1);
  size_t second = tail.find(u':');
  std::u16string_view portText = tail;
  if (second != std::u16string_view::npos) {
    portText = tail.substr(0, second);
    *ssl = mosa::VString(std::u16string(tail.substr(second + 1))).EqualToString(mosa::VString("ssl"), false);
  }
  *port = mosa::VString(std::u16string(portText)).GetLong();
}

}  // namespace

void SetSQLAddressSettingsReader(SQLAddressSettingsReader reader) {
  gSettingsReader = reader != nullptr ? reader : &DefaultAddressSettings;
}
void SetSQLConnectFunction(SQLConnectFunction connect) { gConnect = connect != nullptr ? connect : &ConnectThroughConnector; }
void SetSQLServerBrowser(ISQLServerBrowser* browser) { gBrowser = browser; }

bool IsRemoteSQLAddress(const mosa::VString& address) {
  return address.BeginsWith(mosa::VString("IP:"), false) || address.BeginsWith(mosa::VString("Zk:"), false);
}

mosa::VError ResolvePublishedServerName(const mosa::VString& name, int32_t timeoutMs, mosa::VString* address) {
  int16_t status = 0;
  void* handle = gBrowser != nullptr ? gBrowser->Open(&status) : nullptr;
  if (handle == nullptr) {
    return status == 0 ? mosa::MakeVError(kPublishedNameComponent, 1002)
                       : mosa::MakeVError(kConnectionLayerComponent, uint16_t(status));
  }
  if (status != 0) return mosa::MakeVError(kConnectionLayerComponent, uint16_t(status));
  status = gBrowser->Start(handle, 0, 100);
  if (status != 0) {
    gBrowser->Close(handle);
    return mosa::MakeVError(kConnectionLayerComponent, uint16_t(status));
  }
  const int64_t start = gBrowser->NowMs();
  for (;;) {
    if (gBrowser->NowMs() - start >= timeoutMs) {
      gBrowser->Close(handle);
      return mosa::MakeVError(kPublishedNameComponent, 1001);
    }
    std::vector<ISQLServerBrowser::Entry> entries;
    status = gBrowser->Read(handle, &entries);
    if (status != 0) {
      gBrowser->Close(handle);
      return mosa::MakeVError(kConnectionLayerComponent, uint16_t(status));
    }
    for (const ISQLServerBrowser::Entry& e : entries) {
      if (mosa::VString().FromUTF8(e.name).EqualToString(name, false)) {
        address->FromUTF8(e.address);
        gBrowser->Close(handle);
        return 0;
      }
    }
    gBrowser->Sleep(5);
  }
}

mosa::VSQLZkConnection* ConnectSQLServer(const CommandCallBlock& call, const mosa::VString& address,
                                         const mosa::VString& user, const mosa::VString& password,
                                         mosa::VError* error) {
  *error = 0;
  SQLAddressSettings settings = gSettingsReader(call);
  SQLConnectArguments args;
  args.ssl = settings.enableSSL;
  if (address.EqualToString(mosa::VString(kLocalSQLAddress), false)) {
    std::u16string_view server = settings.serverAddress.View();
    args.host = mosa::VString(std::u16string(server.substr(0, server.find(u':'))));
    args.port = settings.serverSQLPort;
    args.ssl = settings.serverSQLSSL;
    args.ownServer = true;
  } else if (address.BeginsWith(mosa::VString("IP:"), false) || address.BeginsWith(mosa::VString("Zk:"), false)) {
    mosa::VString rest;
    address.GetSubString(4, address.GetLength() - 3, rest);
    args.port = settings.portNumber;
    SplitSQLAddress(rest, &args.host, &args.port, &args.ssl);
    if (address.BeginsWith(mosa::VString("Zk:"), false)) {
      mosa::VString found;
      mosa::VError err = ResolvePublishedServerName(args.host, kResolveTimeoutMs, &found);
      if (err != 0) {
        *error = err;
        return nullptr;
      }
      args.host = found;
    }
  } else {
    return nullptr;
  }
  args.user = user;
  args.password = password;
  args.database = settings.mainDatabase;
  args.context = settings.engineContext;
  args.base = settings.engineBase;
  // The component bridge's I/O pool: no network transport takes one yet.
  args.pool = nullptr;
  mosa::VSQLZkConnection* connection = gConnect(args, error);
  if (*error == 0 && connection != nullptr) {
    std::optional<int32_t> timeout = CurrentProcessIdleTimeout();
    connection->SetIdleTimeout(timeout ? int64_t(*timeout) : kDefaultClientIdleTimeoutMs);
  }
  return connection;
}

void SetProcessSQLIdleTimeout(int32_t ms) {
  auto* session = static_cast<BeginEndSQLSession*>(GetSQLTaskSlot(SQLTaskSlot::kBlockSession));
  if (session != nullptr && session->connection != nullptr) session->connection->SetIdleTimeout(ms);
  ProcessIdleTimeouts()[mosa::VTask::GetCurrent()] = ms;
}

}  // namespace server_sql
