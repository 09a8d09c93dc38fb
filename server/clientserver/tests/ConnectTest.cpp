// Connecting a client: version and maintenance checks of request 13's answer, retries against
// a server that is down, the engine's server address and the order of server message boxes.
#include <gtest/gtest.h>

#include "platform/mosa/core/VString.h"
#include "server/clientserver/client/ServerConnect.h"
#include "server/clientserver/tests/NullServedDatabase.h"
#include "server/clientserver/tests/RequestHarness.h"

namespace {

class VersionedDatabase : public NullServedDatabase {
 public:
  Description Describe() override { return d; }
  Description d;
};

struct ConnectServer {
  ConnectServer() : registry(net.server, net.host, &db, nullptr) {
    net.serverIdle = [this] { registry.AcceptTurn(); };
    db.d.databaseName = "Demo";
    db.d.minClientVersion = 0x00000110;
    db.d.maxClientVersion = 0x00000130;
  }
  ~ConnectServer() {
    net.host.StopAll();
    net.serverIdle = nullptr;
  }
  VersionedDatabase db;
  RequestNet net;
  ClientRegistry registry;
};

ClientBuildInfo OwnBuild() {
  ClientBuildInfo own;
  own.version = 0x00000120;
  own.oldestClient = 0x00000120;
  own.newestClient = 0x00000120;
  own.engineSignature = "dbzk-1";
  return own;
}

TEST(Connect, VersionsSignatureAndMaintenance) {
  struct Case {
    const char* name;
    int32_t minClient, maxClient;
    const char* signature;
    int32_t maintenance;
    int16_t expected;
  };
  const Case cases[] = {
      {"range holds the client", 0x110, 0x130, "", 0, 0},
      {"oldest accepted above the client", 0x121, 0x130, "", 0, kConnectIncompatible},
      {"newest accepted below the client", 0x100, 0x11F, "", 0, kConnectIncompatible},
      // Low 16 bits decide first: 0x00020110 is older than 0x00000120.
      {"high bits compare second", 0x00020110, 0x130, "", 0, 0},
      {"empty engine signature", 0x110, 0x130, "", 0, 0},
      {"same engine signature", 0x110, 0x130, "dbzk-1", 0, 0},
      {"other engine signature", 0x110, 0x130, "other", 0, kConnectIncompatible},
      {"maintenance mode", 0x110, 0x130, "", 1, kConnectMaintenance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectServer s;
    ASSERT_TRUE(s.net.started);
    s.db.d.minClientVersion = c.minClient;
    s.db.d.maxClientVersion = c.maxClient;
    s.db.d.engineSignature = c.signature;
    s.db.d.maintenance = c.maintenance;
    const NetAddress address = s.net.pair.Address();
    ServerStartup startup;
    startup.serverName = "Demo";
    startup.addressText = "127.0.0.1";
    startup.address = &address;
    ConnectHooks hooks;
    int asked = 0;
    hooks.askToUpgrade = [&] {
      ++asked;
      return false;
    };
    hooks.taskName = "Client main";
    NetAddress out;
    CZkProc* process = nullptr;
    mosa::VValueBag* reply = nullptr;
    mosa::StErrorContextInstaller errors{false};
    const int16_t r = ConnectToServer(s.net.client, startup, OwnBuild(), out, nullptr, &reply, process, nullptr, hooks);
    EXPECT_EQ(r, c.expected);
    // Only version mismatches offer the client update.
    EXPECT_EQ(asked, (c.expected == kConnectIncompatible && std::string(c.signature).empty()) ? 1 : 0);
    if (r == 0) {
      ASSERT_NE(process, nullptr);
      ASSERT_NE(reply, nullptr);
      mosa::VString name;
      EXPECT_TRUE(reply->GetString("database_name", name));
      EXPECT_EQ(name.ToUTF8(), "Demo");
      EXPECT_TRUE(out.SameAs(address));
      reply->Release();
      s.net.client.CommCloseProcess(process);
    } else {
      EXPECT_EQ(process, nullptr);
      EXPECT_EQ(reply, nullptr);
      EXPECT_EQ(errors.GetContext()->GetLastError(), ZkError(r));
    }
  }
}

TEST(Connect, UpgradeAcceptedGivesMinus30000) {
  ConnectServer s;
  ASSERT_TRUE(s.net.started);
  s.db.d.minClientVersion = 0x200;
  s.db.d.maxClientVersion = 0x300;
  const NetAddress address = s.net.pair.Address();
  ServerStartup startup{"Demo", "127.0.0.1", &address};
  ConnectHooks hooks;
  int updates = 0, lastError = 0;
  hooks.askToUpgrade = [] { return true; };
  hooks.runUpdate = [&](CZkProc* p) { updates += p != nullptr ? 1 : 0; };
  hooks.setLastError = [&](int32_t e) { lastError = e; };
  NetAddress out;
  CZkProc* process = nullptr;
  mosa::StErrorContextInstaller errors{false};
  EXPECT_EQ(ConnectToServer(s.net.client, startup, OwnBuild(), out, nullptr, nullptr, process, nullptr, hooks),
            kConnectUpdating);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(lastError, 10);
  EXPECT_EQ(process, nullptr);
}

TEST(Connect, ServerDownGivesMinus10002AfterTwentySecondsWithoutMessages) {
  RequestNet net;
  ASSERT_TRUE(net.started);
  // A port nothing listens on: take the server's, then stop it.
  const NetAddress address = net.pair.Address();
  net.server.CommStopServer();
  net.client.CommInstallEventCallback(true);
  uint32_t now = 0;
  int tries = 0;
  ConnectHooks hooks;
  hooks.ticks = [&] { return now; };
  hooks.waitMs = [&](int32_t ms) {
    ++tries;
    EXPECT_EQ(ms, 500);
    now += uint32_t(ms * 60 / 1000);
    net.client.CommIdle(nullptr);
  };
  ServerStartup startup{"Demo", "127.0.0.1", &address};
  NetAddress out;
  CZkProc* process = nullptr;
  mosa::StErrorContextInstaller errors{false};
  EXPECT_EQ(ConnectToServer(net.client, startup, OwnBuild(), out, nullptr, nullptr, process, nullptr, hooks),
            kCommStreamFailed);
  EXPECT_EQ(tries, 40);  // every half second until 20 s have passed
  EXPECT_GE(now, 1200u);
  net.client.CommIdle(nullptr);
  for (const std::string& m : net.messages) EXPECT_EQ(m.find("Disconnecting"), std::string::npos) << m;
  EXPECT_TRUE(net.client.EventCallbackInstalled());
}

TEST(Connect, UnresolvedAddressGivesMinus10021) {
  RequestNet net;
  ServerStartup startup{"Demo", "", nullptr};
  NetAddress out;
  CZkProc* process = nullptr;
  mosa::StErrorContextInstaller errors{false};
  EXPECT_EQ(ConnectToServer(net.client, startup, OwnBuild(), out, nullptr, nullptr, process, nullptr, ConnectHooks()),
            kCommAddressNotFound);
}

TEST(NetworkManager, ServerAddress) {
  RequestNet net;
  VZkRemoteConnection conn;
  conn.comm = &net.client;
  struct Case {
    const char *name, *address, *host;
    int32_t port;
    bool secure;
  };
  const Case cases[] = {
      {"Demo", "db.example:20000", "db.example", 20000, false},
      {"^Demo", "::1:19900", "::1", 19900, true},
      {"Demo", "db.example", "db.example", int32_t(net.client.Layer().ServerPort()), false},
  };
  for (const Case& c : cases) {
    VZkNetworkManager manager(&conn, c.name, c.address);
    std::string host;
    int32_t port = 0, second = 0;
    bool secure = false;
    manager.GetServerAddress(host, port, second, secure);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(second, c.port + 1);
    EXPECT_EQ(secure, c.secure);
  }
}

TEST(ServiceConnection, BoxesAreDeliveredInTheirOrder) {
  VZkRemoteConnection conn;
  std::vector<uint32_t> delivered, told;
  VZkServiceConnectionHandler handler(&conn, nullptr, [&](uint32_t n, const std::vector<uint8_t>&) { delivered.push_back(n); },
                                      [&](uint32_t n) { told.push_back(n); });
  handler.Receive(4, {});
  delivered.clear();
  told.clear();
  handler.Receive(5, {});
  handler.Receive(7, {});
  handler.Receive(6, {});
  EXPECT_EQ(delivered, (std::vector<uint32_t>{5, 6, 7}));
  EXPECT_EQ(told, (std::vector<uint32_t>{5, 7}));
  EXPECT_EQ(handler.Queued(), 0u);
  // An old number again is dropped.
  handler.Receive(3, {});
  EXPECT_EQ(delivered.size(), 3u);
  EXPECT_EQ(handler.Queued(), 0u);
}

}  // namespace
