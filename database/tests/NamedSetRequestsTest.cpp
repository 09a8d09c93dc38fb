// Named sets and selections of a client's process kept on the server: the client's requests
// over a loopback session and the server's answers on the lists of that process.
#include <gtest/gtest.h>

#include "database/sets/NamedSetOperations.h"
#include "database/sets/NamedSetRequests.h"
#include "database/tests/EngineTestSupport.h"
#include "language/runtime/LanguageContexts.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace dbtest {
namespace {

mosa::VString Named(const char16_t* s) { return mosa::VString(s); }

// lang_ is the client's process; serverSide_ the same process's context on the server.
class NamedSetRequestsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    mosa::VIntlMgr settings(1033);
    serverSide_ = NewLanguageContext(root_, other_.Get(), nullptr, &settings);
    ASSERT_NE(serverSide_, nullptr);
    AttachLanguageContext(other_->GetEngineContext(), serverSide_);
    AddRecords(4);
    InstallNamedSetRequests(server_.registry, [this](SessionTask&) { return serverSide_; });
    server_.tls.Trust();
    main_ = server_.net.OpenProcess(true);
    worker_ = server_.net.OpenProcess(true);
    ASSERT_EQ(server_.Open(main_), 0);
    ASSERT_EQ(server_.Register(worker_, "right horse"), 0);
    conn_.comm = &server_.net.client;
    conn_.mainProcess = worker_;
  }
  void TearDown() override {
    server_.net.client.CommCloseProcess(main_);
    server_.net.client.CommCloseProcess(worker_);
    EXPECT_TRUE(server_.Settled());
    if (serverSide_ != nullptr) {
      DetachLanguageContext(other_->GetEngineContext(), serverSide_);
      serverSide_->Release();
    }
    EngineTest::TearDown();
  }
  int16_t Send(int16_t code, const char16_t* name, int16_t table = 0, int32_t record = -1, uint8_t flag = 0,
               NamedSetRequest* out = nullptr) {
    NamedSetRequest request(code, Named(name), table);
    request.record = record;
    request.flag = flag;
    const int16_t status = sender_.Send(lang_, request);
    if (out != nullptr) *out = request;
    return status;
  }
  uint64_t Requests() { return server_.registry.TotalRequests(); }

  Server server_{true};
  CZkProc* main_ = nullptr;
  CZkProc* worker_ = nullptr;
  VZkRemoteConnection conn_;
  VNamedSetRequestSender sender_{&conn_};
  VDBLanguageContext* serverSide_ = nullptr;
};

TEST_F(NamedSetRequestsTest, ListsOfAProcessWithoutListsAreEmpty) {
  for (bool sets : {false, true}) {
    uint32_t counter = 7;
    std::vector<mosa::VString> names{Named(u"x")};
    EXPECT_EQ(ListRemoteNames(&conn_, sets, &counter, &names), 0);
    EXPECT_EQ(counter, 0u);
    EXPECT_TRUE(names.empty());
  }
}

TEST_F(NamedSetRequestsTest, SetsLiveInTheServersProcessLists) {
  ASSERT_EQ(Send(29, u"s", kTableA), 0);
  ASSERT_EQ(Send(29, u"t", kTableB), 0);
  mosa::VRefPtr<VNamedSet> kept(FindNamedSet(serverSide_, Named(u"s")));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->GetTableNumber(), kTableA);
  EXPECT_EQ(Send(30, u"s", kTableA, numbers_[1], 1), 0);
  EXPECT_EQ(Send(30, u"s", kTableB, numbers_[1], 1), kNamedSetOtherTable);
  EXPECT_EQ(Send(30, u"none", kTableA, numbers_[1], 1), kNamedSetMissing);
  NamedSetRequest counted(27, Named(u"s"));
  ASSERT_EQ(sender_.Send(lang_, counted), 0);
  EXPECT_EQ(counted.count, 1);
  uint32_t counter = 0;
  std::vector<mosa::VString> names;
  ASSERT_EQ(ListRemoteNames(&conn_, true, &counter, &names), 0);
  EXPECT_GT(counter, 0u);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].ToUTF8(), "s");
  EXPECT_EQ(Send(32, u"s", kTableA), 0);
  ASSERT_EQ(sender_.Send(lang_, counted), 0);
  EXPECT_EQ(counted.count, 0);
  EXPECT_EQ(Send(35, u"s"), 0);
  EXPECT_EQ(Send(35, u"s"), kNamedSetMissing);
  EXPECT_EQ(Send(22, u"no selection"), kNamedSelectionNotCleared);
  // The client's own lists are not touched.
  EXPECT_EQ(lang_->GetCurrentSetList(false) == nullptr || lang_->GetCurrentSetList(false)->GetNames().empty(), true);
}

TEST_F(NamedSetRequestsTest, MembershipAsksAgainForTheSetsTable) {
  // The server's set "s" of table A holds record 1; the client's current record of A is 1.
  ASSERT_EQ(Send(29, u"s", kTableA), 0);
  ASSERT_EQ(Send(30, u"s", kTableA, numbers_[1], 1), 0);
  mosa::VRefPtr<dbmg::CDBZkSet> local(Table(kTableA)->NewSet());
  local->Add(numbers_[1]);
  ASSERT_EQ(StoreNamedSet(lang_, Named(u"<>current"), kTableA, local.Get(), -1, -1), 0);
  int16_t table = 0;
  int32_t position = 0;
  ASSERT_EQ(UseNamedSet(lang_, Named(u"<>current"), true, &table, &position), 0);
  ASSERT_EQ(CurrentRecordOfTable(lang_, kTableA), numbers_[1]);

  // First time the table is unknown: asked with table 0, then again with the set's table.
  uint64_t before = Requests();
  NamedSetRequest asked(26, Named(u"s"));
  ASSERT_EQ(sender_.Send(lang_, asked), 0);
  EXPECT_EQ(asked.flag, 1);
  EXPECT_EQ(Requests(), before + 2);
  // Later calls ask once.
  before = Requests();
  ASSERT_EQ(sender_.Send(lang_, asked), 0);
  EXPECT_EQ(asked.flag, 1);
  EXPECT_EQ(Requests(), before + 1);
  // A record not in the set.
  ASSERT_EQ(Send(30, u"s", kTableA, numbers_[1], 0), 0);
  ASSERT_EQ(sender_.Send(lang_, asked), 0);
  EXPECT_EQ(asked.flag, 0);
  EXPECT_EQ(Send(26, u"none"), kNamedSetMissing);
}

// Request 21 as it travels: the reply's table, position and parts after the status.
struct UseReply {
  int16_t status = 0, table = 0;
  int32_t position = 0;
  std::vector<int32_t> records;
  bool recordPart = false;
  int32_t record = -1;
  uint8_t end = 0;
};

// Request 21 or 36 on the process, its reply read field by field.
UseReply UseOnServer(CommCalls* client, CZkProc* process, int16_t code, const mosa::VString& name) {
  UseReply u;
  VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, client, process, code, false);
  name.WriteToStream(r->GetRequestStream());
  r->GetRequestStream()->PutByte(1);  // load the record
  r->GetRequestStream()->PutLong(0);  // the table-access block did not change
  r->Send();
  u.status = r->GetErrorCode();
  mosa::VStream* in = r->GetReplyStream();
  if (u.status == 0) {
    uint8_t tag = 0;
    int64_t count = 0;
    in->GetWord(u.table);
    in->GetLong(u.position);
    in->GetByte(tag);
    EXPECT_EQ(tag, 's');
    in->GetLong8(count);
    for (int64_t i = 0; i < count && i < 100; ++i) u.records.push_back(in->GetLong());
    in->GetByte(tag);
    if (tag == 'r') {
      u.recordPart = true;
      in->GetLong(u.record);
      in->GetByte(tag);
    }
    u.end = tag;
    EXPECT_EQ(in->GetLastError(), mosa::VE_OK);
  }
  r->Release();
  return u;
}

TEST_F(NamedSetRequestsTest, UsingANamedSelectionKeptOnTheServer) {
  auto use = [&](const char16_t* name) { return UseOnServer(&server_.net.client, worker_, 21, Named(name)); };
  mosa::VRefPtr<dbmg::CDBZkSelection> empty(Table(kTableA)->NewSelection(3));
  ASSERT_EQ(NameSelection(serverSide_, Named(u"empty"), kTableA, empty.Get(), 0, false), 0);
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkSelection> all(Table(kTableA)->SelectAllRecords(other_->GetEngineContext(), &err));
  ASSERT_TRUE(all);
  ASSERT_EQ(NameSelection(serverSide_, Named(u"all"), kTableA, all.Get(), 0, true), 0);

  // An empty selection: position -1 and no record part.
  UseReply e = use(u"empty");
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.table, kTableA);
  EXPECT_EQ(e.position, -1);
  EXPECT_TRUE(e.records.empty());
  EXPECT_FALSE(e.recordPart);
  EXPECT_EQ(e.end, '.');
  // No saved position and records: the first record comes with it; a cut selection is taken.
  UseReply a = use(u"all");
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.position, 0);
  EXPECT_EQ(a.records, numbers_);
  EXPECT_TRUE(a.recordPart);
  EXPECT_EQ(a.record, numbers_[0]);
  EXPECT_EQ(a.end, '.');
  EXPECT_EQ(use(u"all").status, kNamedSelectionMissing);
  // Through the sender: a missing name answers the server's status.
  NamedSetRequest request(21, Named(u"none"));
  request.flag = 1;
  EXPECT_EQ(sender_.Send(lang_, request), kNamedSelectionMissing);
}

TEST_F(NamedSetRequestsTest, SelectionsAndSetsTravelBothWays) {
  // 23 with mode 1 and no selection names an empty selection of the table.
  NamedSetRequest name(23, Named(u"nothing"), kTableA);
  name.flag = 1;
  name.position = 0;
  ASSERT_EQ(sender_.Send(lang_, name), 0);
  mosa::VRefPtr<VNamedSelection> kept(FindNamedSelection(serverSide_, Named(u"nothing")));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->CountRecords(), 0);
  EXPECT_FALSE(kept->IsCut());
  // A selection sent with mode 2 is named as cut; 24 brings it back as a new object.
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkSelection> all(Table(kTableA)->SelectAllRecords(Ctx(), &err));
  NamedSetRequest cut(23, Named(u"cut"), kTableA);
  cut.flag = 2;
  cut.position = 2;
  cut.selection = all.Get();
  ASSERT_EQ(sender_.Send(lang_, cut), 0);
  NamedSetRequest find(24, Named(u"cut"));
  ASSERT_EQ(sender_.Send(lang_, find), 0);
  mosa::VRefPtr<VNamedSelection> found(find.foundSelection);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetTableNumber(), kTableA);
  EXPECT_EQ(found->GetPosition(), 2);
  EXPECT_EQ(found->GetSelection()->RecordNumbers(), numbers_);
  EXPECT_EQ(Send(24, u"none"), kNamedSelectionMissing);

  // 28 from a set and from a selection, 34 back, 38 a copy on the server.
  mosa::VRefPtr<dbmg::CDBZkSet> bits(Table(kTableA)->NewSet());
  bits->Add(numbers_[2]);
  NamedSetRequest store(28, Named(u"bits"), kTableA);
  store.record = numbers_[2];
  store.position = 1;
  store.set = bits.Get();
  ASSERT_EQ(sender_.Send(lang_, store), 0);
  NamedSetRequest collected(28, Named(u"collected"), kTableA);
  collected.selection = all.Get();
  ASSERT_EQ(sender_.Send(lang_, collected), 0);
  NamedSetRequest copy(38, Named(u"bits"));
  copy.second = Named(u"copied");
  ASSERT_EQ(sender_.Send(lang_, copy), 0);
  copy.name = Named(u"none");
  EXPECT_EQ(sender_.Send(lang_, copy), kNamedSetMissing);
  for (const char16_t* n : {u"bits", u"collected", u"copied"}) {
    NamedSetRequest fetch(34, Named(n));
    ASSERT_EQ(sender_.Send(lang_, fetch), 0);
    mosa::VRefPtr<VNamedSet> set(fetch.foundSet);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetTableNumber(), kTableA);
    EXPECT_EQ(set->GetSet()->RecordNumbers().size(), std::u16string(n) == u"collected" ? numbers_.size() : 1u);
  }
  NamedSetRequest fetched(34, Named(u"bits"));
  ASSERT_EQ(sender_.Send(lang_, fetched), 0);
  mosa::VRefPtr<VNamedSet> bitsBack(fetched.foundSet);
  EXPECT_EQ(bitsBack->GetRecord(), numbers_[2]);
  EXPECT_EQ(bitsBack->GetPosition(), 1);
  // The client's own lists are not changed by a find.
  EXPECT_TRUE(lang_->GetCurrentSetList(false) == nullptr || lang_->GetCurrentSetList(false)->GetNames().empty());
}

TEST_F(NamedSetRequestsTest, SetsUsedAddedReplacedAndCombinedOnTheServer) {
  ASSERT_EQ(Send(29, u"a", kTableA), 0);
  ASSERT_EQ(Send(29, u"b", kTableA), 0);
  // 31: positions 1 to 2 (from 0) of a selection sent along; a set of another table refuses.
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkSelection> all(Table(kTableA)->SelectAllRecords(Ctx(), &err));
  NamedSetRequest add(31, Named(u"a"), kTableA);
  add.first = 1;
  add.last = 2;
  add.selection = all.Get();
  ASSERT_EQ(sender_.Send(lang_, add), 0);
  add.table = kTableB;
  EXPECT_EQ(sender_.Send(lang_, add), kNamedSetOtherTable);
  mosa::VRefPtr<VNamedSet> a(FindNamedSet(serverSide_, Named(u"a")));
  EXPECT_EQ(a->GetSet()->RecordNumbers(), (std::vector<int32_t>{numbers_[1], numbers_[2]}));
  // 33: the bits of "b" replaced.
  mosa::VRefPtr<dbmg::CDBZkSet> bits(Table(kTableA)->NewSet());
  bits->Add(numbers_[2]);
  bits->Add(numbers_[3]);
  NamedSetRequest replace(33, Named(u"b"));
  replace.set = bits.Get();
  ASSERT_EQ(sender_.Send(lang_, replace), 0);
  replace.name = Named(u"none");
  EXPECT_EQ(sender_.Send(lang_, replace), kNamedSetMissing);
  // 36: the set's records as the client's selection; no record given: position 0 when loading.
  UseReply used = UseOnServer(&server_.net.client, worker_, 36, Named(u"b"));
  ASSERT_EQ(used.status, 0);
  EXPECT_EQ(used.table, kTableA);
  EXPECT_EQ(used.position, 0);
  EXPECT_EQ(used.records, (std::vector<int32_t>{numbers_[2], numbers_[3]}));
  EXPECT_TRUE(used.recordPart);
  EXPECT_EQ(used.record, numbers_[2]);
  EXPECT_EQ(UseOnServer(&server_.net.client, worker_, 36, Named(u"none")).status, kNamedSetMissing);

  // 37 with both operands on the server and the result kept here: the bits come back and are
  // stored in the client's interprocess list.
  NamedSetRequest combine(37, Named(u"a"));
  combine.operation = kCombineIntersection;
  combine.second = Named(u"b");
  combine.result = Named(u"<>both");
  ASSERT_EQ(sender_.Send(lang_, combine), 0);
  mosa::VRefPtr<VNamedSet> both(FindNamedSet(lang_, Named(u"<>both")));
  ASSERT_TRUE(both);
  EXPECT_EQ(both->GetSet()->RecordNumbers(), std::vector<int32_t>{numbers_[2]});
  // A local operand goes as bits; a named result is stored on the server.
  combine.operation = kCombineUnion;
  combine.second = Named(u"<>both");
  combine.result = Named(u"union");
  ASSERT_EQ(sender_.Send(lang_, combine), 0);
  mosa::VRefPtr<VNamedSet> united(FindNamedSet(serverSide_, Named(u"union")));
  ASSERT_TRUE(united);
  EXPECT_EQ(united->GetSet()->RecordNumbers(), (std::vector<int32_t>{numbers_[1], numbers_[2]}));
  // A local operand that is missing answers 39 before anything is sent.
  const uint64_t before = Requests();
  combine.second = Named(u"<>missing");
  EXPECT_EQ(sender_.Send(lang_, combine), kNamedSetMissing);
  EXPECT_EQ(Requests(), before);
  combine.second = Named(u"none");
  EXPECT_EQ(sender_.Send(lang_, combine), kNamedSetMissing);
}

}  // namespace
}  // namespace dbtest
