// Plug-in, backup, journal and server-process requests of a logged-in client.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "server/clientserver/session/ProcessRequests.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {

class FakeProcesses : public IServerProcesses {
 public:
  int32_t FindProcessByName(const std::string& name) override { return name == "Worker" ? 7 : 0; }
  bool MethodExists(const std::string& method) override { return method == "Count"; }
  int32_t StartMethod(const ServerMethodStart& start, int16_t&) override {
    started.push_back(start);
    return 12;
  }
  int16_t WriteVariables(const std::string&, const uint8_t*, int32_t, mosa::IRefCountable*) override { return 0; }
  int16_t ReadVariables(const std::string& component, const uint8_t* block, int32_t length, std::vector<uint8_t>& out,
                        mosa::IRefCountable*) override {
    read.assign(block, block + length);
    readComponent = component;
    out = {1, 2, 3};
    return 0;
  }
  int32_t CurrentProcessNumber() override { return 3; }
  bool IsAdministrator(mosa::IRefCountable* token) override { return static_cast<Token*>(token)->admin; }
  bool AbortProgress(const mosa::VUUID&) override { return true; }
  std::vector<ServerMethodStart> started;
  std::vector<uint8_t> read;
  std::string readComponent;
};

class FakePlugins : public IServerPlugins {
 public:
  std::vector<int32_t> ClientPlugins(mosa::IRefCountable*) override { return {}; }
  int32_t FindLoaded(int16_t id) override { return id == 4 ? 0 : -1; }
  void Call(int32_t, int32_t event, PluginEventRecord& record) override {
    events.push_back(event);
    last = record;
    if (event == kPluginEventGetData && block != nullptr) {
      record.data = block;
      record.length = blockLength;
    }
  }
  std::vector<int32_t> events;
  PluginEventRecord last;
  char* block = nullptr;
  int32_t blockLength = 0;
};

class FakeBackup : public IServerBackup {
 public:
  int16_t ServerState() override { return state; }
  void ClearResult() override {}
  // The backup runs for two looks, then ends.
  void StartBackupNow() override {
    ++starts;
    looks = 2;
  }
  bool IsRunning() override { return looks-- > 0; }
  int16_t TakeResult() override { return 0; }
  std::string SettingsText() override { return "settings"; }
  int64_t TakeSettingsText(const std::string&) override { return 0; }
  std::vector<uint8_t> SettingsRecord() override { return {9}; }
  bool TakeSettingsRecord(const uint8_t*, int32_t) override { return true; }
  std::vector<uint8_t> LastBackupStamp() override { return {}; }
  std::string CurrentJournalFile() override { return ""; }
  int64_t StopJournal() override { return 0; }
  int64_t SetNextJournalFile(const std::string& path) override {
    journal = path;
    return 0;
  }
  std::string DatabaseFolder() override { return folder; }
  int16_t state = 0;
  int starts = 0, looks = 0;
  std::string journal, folder;
};

struct LoggedIn {
  explicit LoggedIn(const char* user = "Designer") : s(true) {
    InstallProcessRequests(s.registry, &processes, &plugins, &backup);
    s.tls.Trust();
    main = s.net.OpenProcess(true);
    worker = s.net.OpenProcess(true);
    ok = main != nullptr && worker != nullptr && s.Open(main) == 0 && s.Register(worker, "right horse", user) == 0;
  }
  ~LoggedIn() {
    s.net.client.CommCloseProcess(main);
    s.net.client.CommCloseProcess(worker);
    s.Settled();
  }
  FakeProcesses processes;
  FakePlugins plugins;
  FakeBackup backup;
  Server s;
  CZkProc* main = nullptr;
  CZkProc* worker = nullptr;
  bool ok = false;
};

void RunMethodBody(mosa::VStream& out, const char* method, const char* process, bool unique, int32_t length = 0) {
  mosa::VString(method).WriteToStream(&out);
  mosa::VString(process).WriteToStream(&out);
  out.PutLong(-1);
  out.PutLong(0);
  out.PutWord(0);
  out.PutByte(unique ? 1 : 0);
  out.PutLong(length);
}

int32_t ReplyLong(const std::vector<uint8_t>& reply) {
  int32_t v = -99;
  if (reply.size() >= 4) std::memcpy(&v, reply.data(), 4);
  return v;
}

TEST(ProcessRequests, RunMethodOnTheServer) {
  LoggedIn c;
  ASSERT_TRUE(c.ok);
  std::vector<uint8_t> reply;
  // A live process of that name and the unique flag: its number, nothing starts.
  EXPECT_EQ(c.s.Call(c.worker, kReqRunMethod, [](mosa::VStream& o) { RunMethodBody(o, "Count", "Worker", true); }, &reply), 0);
  EXPECT_EQ(ReplyLong(reply), 7);
  EXPECT_TRUE(c.processes.started.empty());
  // No such method: status 0, number 0.
  EXPECT_EQ(c.s.Call(c.worker, kReqRunMethod, [](mosa::VStream& o) { RunMethodBody(o, "Nothing", "New", false); }, &reply), 0);
  EXPECT_EQ(ReplyLong(reply), 0);
  EXPECT_TRUE(c.processes.started.empty());
  // Started as the logged-in user.
  EXPECT_EQ(c.s.Call(c.worker, kReqRunMethod, [](mosa::VStream& o) { RunMethodBody(o, "Count", "Worker", false); }, &reply), 0);
  EXPECT_EQ(ReplyLong(reply), 12);
  ASSERT_EQ(c.processes.started.size(), 1u);
  EXPECT_NE(c.processes.started[0].token, nullptr);
  EXPECT_EQ(c.processes.started[0].processName, "Worker");
  // An announced parameter length beyond the body: -108, nothing started.
  EXPECT_EQ(c.s.Call(c.worker, kReqRunMethod, [](mosa::VStream& o) { RunMethodBody(o, "Count", "X", false, 1 << 30); }),
            kNoMemory);
  EXPECT_EQ(c.processes.started.size(), 1u);
}

TEST(ProcessRequests, PluginDataWithoutBlockStillFreed) {
  LoggedIn c;
  ASSERT_TRUE(c.ok);
  std::vector<uint8_t> reply;
  auto body = [](int16_t id) {
    return [id](mosa::VStream& o) {
      o.PutLong(11);
      o.PutWord(22);
      o.PutWord(id);
    };
  };
  EXPECT_EQ(c.s.Call(c.worker, kReqPluginData, body(4), &reply), 0);
  EXPECT_EQ(reply, std::vector<uint8_t>({0, 0, 0, 0}));
  EXPECT_EQ(c.plugins.events, std::vector<int32_t>({kPluginEventGetData, kPluginEventFreeData}));
  EXPECT_EQ(c.plugins.last.first, 11u);
  EXPECT_EQ(c.plugins.last.second, 22);
  EXPECT_EQ(c.plugins.last.process, 3);
  // A block the plug-in leaves travels, then is freed.
  char data[] = "abc";
  c.plugins.block = data;
  c.plugins.blockLength = 3;
  c.plugins.events.clear();
  EXPECT_EQ(c.s.Call(c.worker, kReqPluginData, body(4), &reply), 0);
  EXPECT_EQ(reply, std::vector<uint8_t>({3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(c.plugins.events, std::vector<int32_t>({kPluginEventGetData, kPluginEventFreeData}));
  // An unknown plug-in: nothing is called.
  c.plugins.events.clear();
  EXPECT_EQ(c.s.Call(c.worker, kReqPluginData, body(5), &reply), 0);
  EXPECT_TRUE(c.plugins.events.empty());
}

TEST(ProcessRequests, BackupNeedsAnAdministratorAndAState) {
  {
    LoggedIn c;
    ASSERT_TRUE(c.ok);
    c.backup.state = kServerStateNoBackup;
    EXPECT_EQ(c.s.Call(c.worker, kReqBackupNow), kStatusBackupUnavailable);
    EXPECT_EQ(c.backup.starts, 0);
    c.backup.state = 0;
    std::vector<uint8_t> reply;
    EXPECT_EQ(c.s.Call(c.worker, kReqBackupNow, nullptr, &reply), 0);
    EXPECT_EQ(c.backup.starts, 1);
    EXPECT_EQ(reply, std::vector<uint8_t>({0, 0}));
  }
  {
    LoggedIn c("Clerk");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.s.Call(c.worker, kReqBackupNow), kNotYet);
    EXPECT_EQ(c.backup.starts, 0);
  }
}

TEST(ProcessRequests, VariablesTravelAsBlocks) {
  LoggedIn c;
  ASSERT_TRUE(c.ok);
  std::vector<uint8_t> reply;
  EXPECT_EQ(c.s.Call(c.worker, kReqReadVariables, [](mosa::VStream& o) {
    mosa::VString("").WriteToStream(&o);
    o.PutLong(4);
    o.PutWord(0);
    o.PutWord(0);
  }, &reply), 0);
  EXPECT_EQ(c.processes.read, std::vector<uint8_t>({0, 0, 0, 0}));
  EXPECT_EQ(reply, std::vector<uint8_t>({3, 0, 0, 0, 1, 2, 3}));
  // A length beyond the server's limit: -108.
  c.s.registry.SetMaxRequestBody(100);
  EXPECT_EQ(c.s.Call(c.worker, kReqWriteVariables, [](mosa::VStream& o) {
    mosa::VString("").WriteToStream(&o);
    o.PutLong(1000);
  }), kNoMemory);
}

TEST(ProcessRequests, JournalPathStaysInTheDatabaseFolder) {
  char dir[] = "/tmp/zk-journal-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string root = dir;
  ASSERT_EQ(mkdir((root + "/Logs").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/tmp", (root + "/out").c_str()), 0);
  struct Case {
    std::string path;
    mosa::VError expected;
  } cases[] = {
      {root + "/Logs/journal.journal", 0},
      {root + "/journal.journal", 0},
      {root + "/Logs/", mosa::MakeVError(mosa::FourCC("mosa"), 614)},
      {root + "/Missing/j.journal", mosa::MakeVError(mosa::FourCC("mosa"), 607)},
      {root + "/Logs/../../j.journal", mosa::VE_MOSA_ACCESS_DENIED},
      {root + "/out/j.journal", mosa::VE_MOSA_ACCESS_DENIED},
      {"/tmp/j.journal", mosa::VE_MOSA_ACCESS_DENIED},
      {"Logs/j.journal", mosa::VE_MOSA_ACCESS_DENIED},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckJournalPath(c.path, root), c.expected) << c.path;
  unlink((root + "/out").c_str());
  rmdir((root + "/Logs").c_str());
  rmdir(root.c_str());
}

TEST(ProcessRequests, JournalRequestNeedsAnAdministrator) {
  LoggedIn clerk("Clerk");
  ASSERT_TRUE(clerk.ok);
  EXPECT_EQ(clerk.s.Call(clerk.worker, kReqJournalPath, [](mosa::VStream& o) { mosa::VString("").WriteToStream(&o); }),
            kNotYet);
}

}  // namespace
