// Announced shutdowns: the notice every client gets, and request 91.
#include <gtest/gtest.h>

#include "server/clientserver/session/ServerMessages.h"
#include "server/clientserver/session/Shutdown.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {

class FakeParameters : public VShutdownParameters {
 public:
  mosa::VValueBag& OperationBag() override { return bag; }
  void SetStructureOpeningMode(int32_t m) override { mode = m; }
  mosa::VValueBag bag;
  int32_t mode = 0;
};

class FakeShutdownHost : public IShutdownHost {
 public:
  VShutdownParameters* CopyStartupParameters() override { return hasParameters ? new FakeParameters : nullptr; }
  bool IsAdministrator(mosa::IRefCountable* token) override { return static_cast<Token*>(token)->admin; }
  bool hasParameters = true;
};

mosa::VTime Noon() {
  mosa::VTime t;
  t.FromUTCTime(2026, 12, 18, 12);
  return t;
}

struct ShutdownClient {
  explicit ShutdownClient(const char* user = "Designer") : s(true), shutdown(s.registry, &host, Noon) {
    shutdown.Install();
    s.tls.Trust();
    main = s.net.OpenProcess(true);
    worker = s.net.OpenProcess(true);
    ok = main != nullptr && worker != nullptr && s.Open(main) == 0 && s.Register(worker, "right horse", user) == 0;
    std::vector<mosa::VUUID> ids;
    s.registry.ListUserIdentifiers(ids, nullptr);
    if (ids.size() == 1) this->user = s.registry.FindUserByIdentifier(ids[0]);
    ok = ok && this->user != nullptr;
  }
  ~ShutdownClient() {
    s.net.client.CommCloseProcess(main);
    s.net.client.CommCloseProcess(worker);
    s.Settled();
    if (user != nullptr) user->Release();
  }
  // The last message in the client's box.
  const mosa::VValueBag* LastNotice() const {
    const auto& m = user->box_->Messages();
    return m.empty() ? nullptr : &m.back()->Bag();
  }
  int16_t Request91(const std::function<void(mosa::VValueBag&)>& fill) {
    return s.Call(worker, kReqShutdownServer, [&](mosa::VStream& o) {
      mosa::VValueBag bag;
      fill(bag);
      bag.WriteToStream(&o);
    });
  }
  FakeShutdownHost host;
  Server s;
  ServerShutdown shutdown;
  CZkProc* main = nullptr;
  CZkProc* worker = nullptr;
  VZkServerUser* user = nullptr;
  bool ok = false;
};

TEST(Shutdown, NoticeNamesALastUserWhoIsAlone) {
  ShutdownClient c;
  ASSERT_TRUE(c.ok);
  mosa::VString none;
  none.SetNull(true);
  VShutdownAgent* agent = c.shutdown.AnnounceShutdown(mosa::VTime(), none, nullptr, c.user->Identifier());
  EXPECT_EQ(agent->noticeTime.GetStamp(), Noon().GetStamp() + 1000);
  agent->Release();
  const mosa::VValueBag* notice = c.LastNotice();
  ASSERT_NE(notice, nullptr);
  mosa::VString kind;
  bool alone = false;
  mosa::VUUID last;
  EXPECT_TRUE(notice->GetString("kind", kind));
  EXPECT_EQ(kind.ToUTF8(), "server_shutdown");
  EXPECT_TRUE(notice->GetBool("last_user_is_alone", alone));
  EXPECT_TRUE(alone);
  EXPECT_TRUE(notice->GetUUID("last_user_uuid", last));
  EXPECT_FALSE(notice->GetString("message", kind));
  // Without a last user: no such key, ten seconds.
  agent = c.shutdown.AnnounceShutdown(mosa::VTime(), mosa::VString("Bye"), nullptr, mosa::VUUID());
  EXPECT_EQ(agent->noticeTime.GetStamp(), Noon().GetStamp() + 10000);
  agent->Release();
  notice = c.LastNotice();
  EXPECT_FALSE(notice->GetUUID("last_user_uuid", last));
  EXPECT_FALSE(notice->GetBool("last_user_is_alone", alone));
  int32_t users = 0;
  EXPECT_TRUE(notice->GetLong("user_count", users));
  EXPECT_EQ(users, 1);
}

TEST(Shutdown, Request91SchedulesTheAgent) {
  ShutdownClient c;
  ASSERT_TRUE(c.ok);
  // A timeout of 0: no fixed time.
  ASSERT_EQ(c.Request91([](mosa::VValueBag& b) { b.SetLong("timeout", 0); }), 0);
  ASSERT_NE(c.shutdown.Pending(), nullptr);
  EXPECT_TRUE(c.shutdown.Pending()->shutdownTime.IsNull());
  // A swap: the parameters carry the operation; a later request replaces the agent.
  ASSERT_EQ(c.Request91([](mosa::VValueBag& b) {
    b.SetLong("timeout", 30);
    b.SetString("new_data_file_path", mosa::VString("/data/New.data"));
    b.SetLong("structure_opening_mode", 2);
  }), 0);
  VShutdownAgent* agent = c.shutdown.Pending();
  EXPECT_EQ(agent->shutdownTime.GetStamp(), Noon().GetStamp() + 30000);
  ASSERT_NE(agent->parameters, nullptr);
  mosa::VString op, file;
  agent->parameters->OperationBag().GetString("which_operation", op);
  agent->parameters->OperationBag().GetString("new_data_file", file);
  EXPECT_EQ(op.ToUTF8(), "SwapDataFiles");
  EXPECT_EQ(file.ToUTF8(), "/data/New.data");
  EXPECT_EQ(static_cast<FakeParameters*>(agent->parameters)->mode, 2);
  EXPECT_EQ(c.user->box_->Count(), 2u);
  // Without parameters to copy: status 0, nothing scheduled.
  c.host.hasParameters = false;
  ASSERT_EQ(c.Request91([](mosa::VValueBag& b) { b.SetLong("timeout", 5); }), 0);
  EXPECT_EQ(c.shutdown.Pending(), agent);
}

TEST(Shutdown, Request91NeedsAnAdministrator) {
  ShutdownClient c("Clerk");
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.Request91([](mosa::VValueBag& b) { b.SetLong("timeout", 0); }), kNotYet);
  EXPECT_EQ(c.shutdown.Pending(), nullptr);
  EXPECT_EQ(c.user->box_->Count(), 0u);
}

}  // namespace
