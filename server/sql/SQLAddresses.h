// Addresses of SQL servers: the local marker, "IP:" and "Zk:" forms with optional port and
// security word, the look-up of servers published under a name, and the connection through the
// connector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"

struct CommandCallBlock;
namespace mosa {
class VSQLZkConnection;
class VTCPSelectIOPool;
}  // namespace mosa

namespace server_sql {

inline constexpr char16_t kLocalSQLAddress[] = u";DBZk_SQL_LOCAL;";
constexpr mosa::OsType kPublishedNameComponent = mosa::FourCC("sqps");
constexpr mosa::OsType kConnectionLayerComponent = mosa::FourCC("ZkRT");
constexpr int32_t kResolveTimeoutMs = 3000;

// What a connection needs of the call's databases.
struct SQLAddressSettings {
  int32_t portNumber = 19812;   // "port_number"
  bool enableSSL = false;       // "enable_ssl"
  mosa::VString serverAddress;  // the server the main database is connected to ("host:port")
  int32_t serverSQLPort = 19812;  // "sql_server_port"
  bool serverSQLSSL = false;      // "sql_server_ssl"
  mosa::VUUID::Bytes mainDatabase{};
  mosa::VUUID::Bytes engineContext{};
  mosa::VUUID::Bytes engineBase{};
};
using SQLAddressSettingsReader = SQLAddressSettings (*)(const CommandCallBlock& call);
void SetSQLAddressSettingsReader(SQLAddressSettingsReader reader);

// What is handed to the connector.
struct SQLConnectArguments {
  mosa::VString host;
  int32_t port = 0;
  bool ssl = false;
  mosa::VString user;
  mosa::VString password;
  bool ownServer = false;
  mosa::VUUID::Bytes database{}, context{}, base{};
  mosa::VTCPSelectIOPool* pool = nullptr;
};
using SQLConnectFunction = mosa::VSQLZkConnection* (*)(const SQLConnectArguments& args, mosa::VError* err);
// Null restores the connector.
void SetSQLConnectFunction(SQLConnectFunction connect);

// The server browsing of the connection layer.
class ISQLServerBrowser {
 public:
  virtual ~ISQLServerBrowser() = default;
  struct Entry {
    std::string name, address;
  };
  // A browser handle (null: none, with the layer's status in *status).
  virtual void* Open(int16_t* status) = 0;
  virtual int16_t Start(void* handle, int32_t data, int32_t value) = 0;
  virtual int16_t Read(void* handle, std::vector<Entry>* entries) = 0;
  virtual void Close(void* handle) = 0;
  // The framework clock in milliseconds, and the pause between passes (the process yields).
  virtual int64_t NowMs() = 0;
  virtual void Sleep(int32_t ms) = 0;
};
// Null: no browsing (the connection layer does not offer it yet).
void SetSQLServerBrowser(ISQLServerBrowser* browser);

bool IsRemoteSQLAddress(const mosa::VString& address);
mosa::VError ResolvePublishedServerName(const mosa::VString& name, int32_t timeoutMs, mosa::VString* address);
// A connection owned by the caller, or null. Null with error 0: not an SQL server address.
mosa::VSQLZkConnection* ConnectSQLServer(const CommandCallBlock& call, const mosa::VString& address,
                                         const mosa::VString& user, const mosa::VString& password,
                                         mosa::VError* error);

// The per-process idle time-out of connections opened later (absent: the framework default).
void SetProcessSQLIdleTimeout(int32_t ms);

}  // namespace server_sql
