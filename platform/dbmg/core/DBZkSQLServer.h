// The SQL server component 'SQLS': its options, and a listening socket on the configured port while
// it runs. The SQL it serves comes later; until then it accepts no client.
#pragma once

#include <mutex>
#include <string>

#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

constexpr mosa::OsType kSQLServerComponentType = mosa::FourCC("SQLS");
constexpr uint16_t kSQLServerDefaultPort = 19812;

// Errors of the component.
constexpr int32_t kErrSQLBadSettings = 1;  // port 0 is not asked for by a caller that wants a fixed port
constexpr int32_t kErrSQLCannotListen = 2; // the address or port cannot be bound
constexpr VError SQLServerError(int32_t n) { return mosa::MakeVError(kSQLServerComponentType, n); }

// The database's SQL publication settings.
struct DBZkSQLSettings {
  int32_t port = kSQLServerDefaultPort;  // 0: any free port (tests)
  // IPv4 address in host order; -1 stands for the default, which is the loopback address while the
  // server serves nothing.
  int64_t ipAddress = -1;
  bool enableSSL = false;
  bool launchAtStartup = false;
};

class CDBZkSQLServer : public mosa::IRefCountable {
public:
  CDBZkSQLServer() = default;
  ~CDBZkSQLServer() override;

  // Binds and listens; already running: nothing, 0. Errors leave it stopped.
  VError StartSQLServer(const std::string& resourcesFolder, const DBZkSQLSettings& settings, int32_t);
  bool IsSQLServerRunning() const;
  VError StopSQLServer(bool, bool);
  // The port bound while running (the configured one, or the one chosen for port 0), else 0.
  int32_t GetListeningPort() const;
  const std::string& GetResourcesFolder() const { return fFolder; }

  void SetDayBeforeMonth(bool b) { fDayBeforeMonth = b; }
  bool GetDayBeforeMonth() const { return fDayBeforeMonth; }
  bool GetAutoCommitTransactions() const { return fAutoCommit; }
  void SetAutoCommitTransactions(bool b) { fAutoCommit = b; }
  bool GetCaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool b) { fCaseSensitive = b; }
  bool GetSqlOption() const { return fSqlOption; }
  void SetSqlOption(bool b) { fSqlOption = b; }

private:
  mutable std::mutex fMutex;
  int fSocket = -1;
  int32_t fPort = 0;
  std::string fFolder;
  bool fDayBeforeMonth = false;
  bool fAutoCommit = false;
  bool fCaseSensitive = false;
  bool fSqlOption = false;
};

}  // namespace dbmg
