// The SQL server component: start, stop, running state, a port already in use, its options.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/dbmg/core/DBZkSQLServer.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

bool CanConnect(int32_t port) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

TEST(SQLServer, StartsOnLoopbackStopsAndRefusesABusyPort) {
  EXPECT_EQ(19812, DBZkSQLSettings().port);
  Ref<CDBZkSQLServer> server(new CDBZkSQLServer());
  EXPECT_FALSE(server->IsSQLServerRunning());
  DBZkSQLSettings settings;
  settings.port = 0;  // a free port
  ASSERT_EQ(VE_OK, server->StartSQLServer("/res", settings, 0));
  EXPECT_TRUE(server->IsSQLServerRunning());
  int32_t port = server->GetListeningPort();
  ASSERT_GT(port, 0);
  EXPECT_TRUE(CanConnect(port));
  EXPECT_EQ("/res", server->GetResourcesFolder());
  EXPECT_EQ(VE_OK, server->StartSQLServer("/other", settings, 0)) << "already running";
  EXPECT_EQ(port, server->GetListeningPort());

  // A second server on the same port fails and stays stopped.
  Ref<CDBZkSQLServer> second(new CDBZkSQLServer());
  DBZkSQLSettings same;
  same.port = port;
  EXPECT_EQ(SQLServerError(kErrSQLCannotListen), second->StartSQLServer("/res", same, 0));
  EXPECT_FALSE(second->IsSQLServerRunning());

  EXPECT_EQ(VE_OK, server->StopSQLServer(false, false));
  EXPECT_FALSE(server->IsSQLServerRunning());
  EXPECT_EQ(0, server->GetListeningPort());
  EXPECT_FALSE(CanConnect(port));
  EXPECT_EQ(VE_OK, second->StartSQLServer("/res", same, 0)) << "the port is free again";

  DBZkSQLSettings bad;
  bad.port = 70000;
  EXPECT_EQ(SQLServerError(kErrSQLBadSettings), server->StartSQLServer("/res", bad, 0));
}

TEST(SQLServer, OptionsAreKept) {
  Ref<CDBZkSQLServer> server(new CDBZkSQLServer());
  EXPECT_FALSE(server->GetAutoCommitTransactions() || server->GetCaseSensitive() || server->GetSqlOption());
  server->SetAutoCommitTransactions(true);
  server->SetCaseSensitive(true);
  server->SetSqlOption(true);
  server->SetDayBeforeMonth(true);
  EXPECT_TRUE(server->GetAutoCommitTransactions() && server->GetCaseSensitive() && server->GetSqlOption() &&
              server->GetDayBeforeMonth());
}

}  // namespace
}  // namespace dbmg::test
