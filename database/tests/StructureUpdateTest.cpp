// The structure update check: the message to the timer process, and the client's question to
// its server first.
#include <gtest/gtest.h>

#include "database/StructureUpdate.h"
#include "database/tests/DatabaseTestSupport.h"
#include "platform/mosa/ipc/VTask.h"

namespace dbtest {
namespace {

using oldmosa::VZkControllerTask;

// The timer process: a fiber executing its messages until told to end.
struct TimerBody {
  bool stop = false;
};

int32_t RunTimer(mosa::VTask* task) {
  auto* body = reinterpret_cast<TimerBody*>(task->GetKindData());
  while (!body->stop) task->ExecuteMessages(true);
  return 0;
}

class StopMessage : public mosa::VMessage {
 public:
  explicit StopMessage(TimerBody* body) : fBody(body) {}

 protected:
  void DoExecute() override {
    fBody->stop = true;
    AnswerIt();
  }

 private:
  TimerBody* fBody;
};

class RecordingTimer : public VZkControllerTask {
 public:
  using VZkControllerTask::VZkControllerTask;
  void CheckStructureNow(oldmosa::VZkDatabase* database, bool force, uint8_t* changed) override {
    forces.push_back(force);
    ranOn = mosa::VTask::GetCurrent();
    VZkControllerTask::CheckStructureNow(database, force, changed);
  }
  void RefreshDesignLists(oldmosa::VZkDatabase*) override { ++refreshes; }
  std::vector<bool> forces;
  mosa::VTask* ranOn = nullptr;
  int refreshes = 0;
};

class FakeClient : public oldmosa::IStructureUpdateClient {
 public:
  int32_t SendCheckStructureRequest(std::vector<uint8_t>& reply) override {
    ++requests;
    reply = answer;
    return error;
  }
  bool WaitForServerMessage(uint32_t stamp, int32_t milliseconds) override {
    waitedFor.push_back(stamp);
    EXPECT_EQ(milliseconds, 3000);
    return arrives;
  }
  std::vector<uint8_t> answer;
  int32_t error = 0;
  bool arrives = true;
  int requests = 0;
  std::vector<uint32_t> waitedFor;
};

class RemoteDatabase : public TestDatabase {
 public:
  explicit RemoteDatabase(const std::string& path) : TestDatabase(path) { fRemote = 1; }
};

class StructureUpdateTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeStructureFile(Path("s.ZkB"), nullptr, [](dbmg::CDBZkBase* base) {
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkTable>(base->CreateTable(u"A", &err));
    });
    task_ = Ref<mosa::VTask>(new mosa::VTask(nullptr, 256 * 1024, mosa::eTaskStyleFiber, RunTimer));
    task_->SetKindData(reinterpret_cast<intptr_t>(&body_));
    ASSERT_TRUE(task_->Run());
    timer_ = Ref<RecordingTimer>(new RecordingTimer(task_.Get()));
    oldmosa::SetTimerTask(timer_.Get());
    oldmosa::SetStructureUpdateClient(&client_);
  }
  void TearDown() override {
    oldmosa::SetStructureUpdateClient(nullptr);
    oldmosa::SetTimerTask(nullptr);
    oldmosa::VZkDatabase::SetCurrentDatabase(nullptr);
    Ref<StopMessage> stop(new StopMessage(&body_));
    stop->SendTo(task_.Get());
    EXPECT_EQ(task_->GetState(), mosa::eTaskStateDead);
    timer_ = Ref<RecordingTimer>();
    task_ = Ref<mosa::VTask>();
    TempFolderTest::TearDown();
  }
  TimerBody body_;
  Ref<mosa::VTask> task_;
  Ref<RecordingTimer> timer_;
  FakeClient client_;
};

TEST_F(StructureUpdateTest, ALocalDatabaseReloadsInTheTimerProcessOnlyWhenTheStampChanged) {
  TestDatabase db(Path("s.ZkB"));
  ASSERT_TRUE(db.BuildTableProxies());
  oldmosa::VZkDatabase::SetCurrentDatabase(&db);
  oldmosa::CheckForStructureUpdate();
  EXPECT_EQ(timer_->forces, std::vector<bool>{false});
  EXPECT_EQ(timer_->ranOn, task_.Get());
  EXPECT_EQ(timer_->refreshes, 0);
  EXPECT_EQ(client_.requests, 0);

  dbmg::VError err = mosa::VE_OK;
  Ref<dbmg::CDBZkTable>(db.GetEngineBase()->CreateTable(u"B", &err));
  uint8_t changed = 0;
  oldmosa::NotifyStructureUpdate(false, &changed, nullptr);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(timer_->refreshes, 1);
  ASSERT_NE(db.GetTableProxy(2), nullptr);
  mosa::VString name;
  db.GetTableProxy(2)->GetName(name);
  EXPECT_EQ(name.ToUTF8(), "B");
  oldmosa::NotifyStructureUpdate(false, &changed, nullptr);
  EXPECT_EQ(changed, 0);
  oldmosa::NotifyStructureUpdate(true, &changed, nullptr);  // forced
  EXPECT_EQ(changed, 1);
}

TEST_F(StructureUpdateTest, NothingIsSentWithoutDatabaseOrTimerProcess) {
  oldmosa::CheckForStructureUpdate();
  EXPECT_TRUE(timer_->forces.empty());
  TestDatabase db(Path("s.ZkB"));
  oldmosa::VZkDatabase::SetCurrentDatabase(&db);
  oldmosa::SetTimerTask(nullptr);
  uint8_t changed = 7;
  oldmosa::NotifyStructureUpdate(true, &changed, nullptr);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(timer_->forces.empty());
}

TEST_F(StructureUpdateTest, AClientAsksItsServerAndWaitsForTheAnnouncement) {
  RemoteDatabase db(Path("s.ZkB"));
  oldmosa::VZkDatabase::SetCurrentDatabase(&db);
  struct Case {
    const char* name;
    std::vector<uint8_t> reply;
    int32_t error;
    bool arrives;
    bool sent;
  };
  const Case cases[] = {
      {"unchanged", {0, 0, 0, 0, 9}, 0, true, false},
      {"no reply byte", {}, 0, true, false},
      {"request error", {1, 0, 0, 0, 9}, 5, true, false},
      {"announcement never came", {1, 0, 0, 0, 9}, 0, false, false},
      {"changed", {1, 0, 0, 0, 9}, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    timer_->forces.clear();
    client_.answer = c.reply;
    client_.error = c.error;
    client_.arrives = c.arrives;
    client_.waitedFor.clear();
    oldmosa::CheckForStructureUpdate();
    EXPECT_EQ(timer_->forces, c.sent ? std::vector<bool>{true} : std::vector<bool>{});
    bool waited = c.error == 0 && !c.reply.empty() && c.reply[0] == 1;
    EXPECT_EQ(client_.waitedFor, waited ? std::vector<uint32_t>{9} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace dbtest
