// The numbered database settings: clamping, storing, running values and the client split.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/database/DatabaseParameters.h"
#include "app/prefs/ZkPreferenceKeys.h"
#include "app/tests/SecurityLibrarySupport.h"
#include "language/runtime/DebugLog.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "server/web/VWebSettings.h"

namespace {

class ParameterSettingsStore : public mosa::IPreferencesDelegate {
public:
  ~ParameterSettingsStore() override {
    if (stored != nullptr) stored->Release();
  }
  bool WriteBag(const mosa::VValueBag& bag) override {
    if (stored != nullptr) stored->Release();
    stored = bag.Clone();
    return true;
  }
  mosa::VValueBag* RetainBag() override { return stored != nullptr ? stored->Clone() : nullptr; }
  mosa::VValueBag* stored = nullptr;
};

class ParameterDatabase : public IDatabaseParameterHost, public IZkSettingsDatabase {
public:
  ParameterDatabase() { settings = mosa::VPreferences::Create(&store, static_cast<mosa::VFile*>(nullptr)); }
  ~ParameterDatabase() override { settings->Release(); }
  const mosa::VPreferences* GetPreferencesForReading() const override { return settings; }
  const IZkSettingsDatabase* GetSettingsDatabase() const override { return this; }
  VWebSettings* GetWebSettings() const override { return const_cast<VWebSettings*>(&web); }
  bool IsRemote() const override { return remote; }
  int32_t RequestServerParameter(bool set, int16_t table, int32_t selector, int32_t value) override {
    ++serverRequests;
    return server != nullptr ? DatabaseParameter(table, selector, set, value, nullptr, nullptr, server) : 0;
  }
  dbmg::CDBZkManager* GetEngineManager() const override { return engine; }
  std::string GetLogsFolder() const override { return logs; }
  CacheLogDatabaseInfo GetCacheLogDatabaseInfo() const override { return {"/db/Sales.ZkB", "Sales.ZkD", 0xF0011340, 7}; }
  bool IsMainDatabase() const override { return true; }
  mosa::VPreferences* GetUserSettings() const override { return nullptr; }
  mosa::VPreferences* GetStructureSettingsForWriting(VDesignObjectLock*) const override { return settings; }

  ParameterSettingsStore store;
  mosa::VPreferences* settings = nullptr;
  VWebSettings web;
  bool remote = false;
  ParameterDatabase* server = nullptr;
  int serverRequests = 0;
  dbmg::CDBZkManager* engine = nullptr;
  std::string logs;
};

class DatabaseParametersTest : public ::testing::Test {
protected:
  void SetUp() override { ResetDatabaseParametersForTest(); }
  void TearDown() override {
    ResetDatabaseParametersForTest();
    SetDebugLogCommandFilter({});
  }
  int32_t Set(int32_t selector, int32_t value, bool* invalid = nullptr, mosa::VString* text = nullptr) {
    return DatabaseParameter(0, selector, true, value, invalid, text, &fDatabase);
  }
  int32_t Get(int32_t selector, bool* invalid = nullptr, mosa::VString* text = nullptr) {
    return DatabaseParameter(0, selector, false, 0, invalid, text, &fDatabase);
  }
  ParameterDatabase fDatabase;
};

namespace web_processes = zkprefs::zk::web::standalone_server::options::web_processes;

TEST_F(DatabaseParametersTest, ClampedValuesAreStoredAndApplied) {
  struct Case {
    int32_t selector, value, stored;
    const zkprefs::LongKey* key;
  };
  const Case cases[] = {
      {6, 40000, 32767, &web_processes::pool_min}, {6, -5, 0, &web_processes::pool_min},
      {7, 50000, 32767, &web_processes::pool_max}, {18, 5, 10, &web_processes::max_concurrent},
      {18, 50000, 32000, &web_processes::max_concurrent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selector " << c.selector << " value " << c.value);
    Set(c.selector, c.value);
    EXPECT_EQ(fDatabase.settings->GetValue(*c.key), c.stored);
    if (c.selector == 18) EXPECT_EQ(fDatabase.web.GetMaxConcurrentProcesses(), c.stored);
    if (c.selector == 6) EXPECT_EQ(VWebSettings::GetPoolMinimum(), c.stored);
    if (c.selector == 7) EXPECT_EQ(VWebSettings::GetPoolMaximum(), c.stored);
  }
  // A read answers the stored value; a change answers the one before.
  EXPECT_EQ(Get(6), 0);
  EXPECT_EQ(Set(6, 12), 0);
  EXPECT_EQ(Get(6), 12);
  VWebSettings::SetPoolMinimum(0);
  VWebSettings::SetPoolMaximum(10);
}

TEST_F(DatabaseParametersTest, WebPortZeroMeansEighty) {
  fDatabase.web.SetPort(8080);
  EXPECT_EQ(Set(15, 0), 8080);
  EXPECT_EQ(fDatabase.web.GetPort(), 80);
  EXPECT_EQ(Get(15), 80);
  EXPECT_EQ(fDatabase.settings->GetValue(zkprefs::zk::web::standalone_server::configuration::port_number), 80);
}

TEST_F(DatabaseParametersTest, InvalidSelectorsSetTheFlag) {
  for (int32_t selector : {-2, 0, 38, 70, 73, 78, 81, 83, 85, 1000}) {
    bool invalid = false;
    EXPECT_EQ(Set(selector, 5, &invalid), 0) << selector;
    EXPECT_TRUE(invalid) << selector;
  }
  bool invalid = true;
  EXPECT_EQ(Get(33, &invalid), 1);
  EXPECT_FALSE(invalid);  // cleared on entry
  for (int32_t selector : {46, 47, 49}) {
    bool refused = false;
    Set(selector, 3, &refused);
    EXPECT_TRUE(refused) << selector;
    Set(selector, 2, &refused);
    EXPECT_FALSE(refused) << selector;
  }
  EXPECT_EQ(Get(-1), 1);
  EXPECT_EQ(Get(-1), 2);
  EXPECT_EQ(Set(-1, 9), 0);
}

TEST_F(DatabaseParametersTest, DebugLogCommandFilter) {
  mosa::VString text("9;2;5");
  EXPECT_EQ(Set(80, 0, nullptr, &text), 0);
  EXPECT_EQ(GetDebugLogCommandFilter(), (std::set<int32_t>{2, 5, 9}));
  mosa::VString read;
  Get(80, nullptr, &read);
  EXPECT_EQ(read.ToUTF8(), "2;5;9");
  text = mosa::VString("all");
  Set(80, 0, nullptr, &text);
  EXPECT_TRUE(GetDebugLogCommandFilter().empty());
  Get(80, nullptr, &read);
  EXPECT_EQ(read.ToUTF8(), "all");
}

TEST_F(DatabaseParametersTest, CipherListOfTLSServers) {
  ASSERT_TRUE(LoadPackageSecurityLibrary());  // the library keeps the list
  mosa::VString initial, read;
  Get(64, nullptr, &initial);
  EXPECT_FALSE(initial.ToUTF8().empty());
  mosa::VString list("ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384");
  Set(64, 0, nullptr, &list);
  Get(64, nullptr, &read);
  EXPECT_EQ(read.ToUTF8(), list.ToUTF8());
  mosa::VString empty;
  Set(64, 0, nullptr, &empty);
  Get(64, nullptr, &read);
  EXPECT_EQ(read.ToUTF8(), initial.ToUTF8());
}

TEST_F(DatabaseParametersTest, PhpRunningValuesLeaveThePreferences) {
  namespace php = zkprefs::zk::php;
  fDatabase.settings->SetValue(php::port_number, int32_t(9000));
  EXPECT_EQ(Get(56), 9000);  // preference while no running value
  Set(56, 70000);
  EXPECT_EQ(Get(56), 8002);
  EXPECT_EQ(fDatabase.settings->GetValue(php::port_number), 9000);
  Set(57, 0);
  EXPECT_EQ(Get(57), 1);
  Set(58, 5000);
  EXPECT_EQ(Get(58), 2000);
  Set(58, 1);
  EXPECT_EQ(Get(58), 100);
  bool invalid = false;
  Get(55, &invalid);  // text selector without a text
  EXPECT_TRUE(invalid);
  mosa::VString address("10.0.0.2");
  Set(55, 0, nullptr, &address);
  mosa::VString read;
  Get(55, nullptr, &read);
  EXPECT_EQ(read.ToUTF8(), "10.0.0.2");
}

TEST_F(DatabaseParametersTest, RemoteClientSplitsSelectors) {
  ParameterDatabase server;
  fDatabase.remote = true;
  fDatabase.server = &server;
  Set(6, 40000);  // answered by the server
  EXPECT_EQ(fDatabase.serverRequests, 1);
  EXPECT_EQ(server.settings->GetValue(web_processes::pool_min), 32767);
  EXPECT_EQ(fDatabase.settings->GetValue(web_processes::pool_min), 0);
  Set(19, 40);  // the client's own settings
  EXPECT_EQ(fDatabase.serverRequests, 1);
  EXPECT_EQ(fDatabase.settings->GetValue(zkprefs::zk::web::remote::options::web_processes::pool_min), 40);
  EXPECT_EQ(Get(19), 40);
  Set(57, 0);  // PHP: always this machine
  EXPECT_EQ(fDatabase.serverRequests, 1);
  VWebSettings::SetPoolMinimum(0);
}

std::string ReadParameterTestFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DatabaseParametersTest, CacheLogStartsAreNamedBySecond) {
  EXPECT_EQ(Get(65), 0);  // no engine
  EXPECT_EQ(Get(9), 0);
  EXPECT_EQ(Set(65, 2), 0);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zk_params_logs_" + std::to_string(::getpid())) / "Logs";
  dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
  fDatabase.engine = engine;
  fDatabase.logs = folder.string();
  fDatabase.settings->SetValue(zkprefs::zk::database::cache::flush_buffer_delay, mosa::VString("2"));
  std::time_t now = 1242568439;
  SetCacheLogClock([&now] { return now; });
  Set(65, 3);  // the folder is made
  EXPECT_EQ(Get(65), 1);
  const std::string first = engine->GetCacheLogPath();
  now += 1;
  Set(65, 3);
  const std::string second = engine->GetCacheLogPath();
  Set(65, 0);
  EXPECT_EQ(Get(65), 0);
  SetCacheLogClock(nullptr);

  const std::string a = std::filesystem::path(first).filename().string();
  const std::string b = std::filesystem::path(second).filename().string();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.rfind("CacheLog_", 0), 0u);
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) differing = i;
  EXPECT_EQ(differing, a.size() - 5);  // the seconds' last digit, before ".txt"
  EXPECT_EQ(a.substr(a.size() - 7, 3), "-59");

  const std::string header = ReadParameterTestFile(second);
  EXPECT_NE(header.find("mem_stats_level"), std::string::npos);
  EXPECT_NE(header.find("F0011340 build 7"), std::string::npos);
  EXPECT_NE(header.find("Sales.ZkD"), std::string::npos);
  engine->Release();
  std::filesystem::remove_all(folder.parent_path());

  // The delay stored in minutes ("2") is written in seconds.
  mosa::VValueBag* bag = BuildCacheLogHeader(3, fDatabase.GetCacheLogDatabaseInfo(), fDatabase.settings, 4096);
  mosa::VString settings;
  bag->GetString("cache_settings", settings);
  EXPECT_NE(settings.ToUTF8().find("\rFlush buffers every\t120s\rMin size to free in cache\t4096\r"),
            std::string::npos);
  EXPECT_EQ(settings.ToUTF8().rfind("Adaptative\t1\rFixed size\t", 0), 0u);
  bag->Release();
}

TEST_F(DatabaseParametersTest, EngineSettingsPassThrough) {
  dbmg::CDBZkManager* engine = dbmg::CDBZkManager::New();
  fDatabase.engine = engine;
  const int64_t saved = engine->GetMinimumSizeToFree();
  Set(66, 3000000);
  EXPECT_EQ(Get(66), 3000000);
  // The cache size in bytes; changing it does nothing.
  EXPECT_EQ(Get(9), 64 * 1048576);
  EXPECT_EQ(Set(9, 5), 0);
  EXPECT_EQ(Get(9), 64 * 1048576);
  engine->SetMinimumSizeToFree(saved);
  const int32_t before = Get(42);
  EXPECT_EQ(Set(42, 77), before);
  EXPECT_EQ(Get(42), 77);
  Set(42, before);
  engine->Release();
}

}  // namespace
