// The database store of pseudo-resources over a structure base of the storage engine: the
// handle cache, byte order on reading, unique ids, bookkeeping over opens and removals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VValueBag.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

template <class T>
using Ref = mosa::VRefPtr<T>;

constexpr uint32_t T(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

Handle NewData(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

class PseudoResDBZk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/resdb-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    mgr_ = Ref<dbmg::CDBZkManager>(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    base_ = Ref<dbmg::CDBZkBase>(mgr_->CreateBase(dir_ + "/s.ZkB", 0, nullptr, &err));
    ASSERT_TRUE(base_) << err;
    structure_ = Ref<dbmg::CDBZkBase>(base_->RetainStructureBase());
    ASSERT_TRUE(structure_);
  }
  void TearDown() override {
    structure_ = Ref<dbmg::CDBZkBase>();
    if (base_) base_->CloseBase(true);
    base_ = Ref<dbmg::CDBZkBase>();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  CPseudoResDBZk* OpenStore(bool readOnly = false, CPseudoResManager* manager = nullptr, bool indexes = true) {
    auto* store = new CPseudoResDBZk(nullptr, readOnly, manager, structure_.Get(), false);
    EXPECT_EQ(store->Open(manager != nullptr, indexes, false), 0);
    return store;
  }
  std::string dir_;
  Ref<dbmg::CDBZkManager> mgr_;
  Ref<dbmg::CDBZkBase> base_;
  Ref<dbmg::CDBZkBase> structure_;
};

TEST_F(PseudoResDBZk, AddedHandleIsTheOneGetResourceAnswers) {
  CPseudoResManager manager;
  CPseudoResDBZk* store = OpenStore(false, &manager);
  Handle h = NewData("hello");
  ASSERT_EQ(manager.AddResource(h, T("TEXT"), 5, 0), 0);
  int16_t err = -1;
  EXPECT_EQ(manager.GetResource(T("TEXT"), 5, &err), h);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(manager.GetResourceSize(T("TEXT"), 5), 5);
  EXPECT_EQ(manager.FindHandleContainerOf(h), store);
  // Written data comes back in the same handle.
  ASSERT_EQ(store->WriteResourceRecord("bye", 3, nullptr, T("TEXT"), 5, nullptr, nullptr, 0), 0);
  EXPECT_EQ(store->GetResource(T("TEXT"), 5, &err), h);
  EXPECT_EQ(std::string(*h, 3), "bye");
  // Data written by block updates the cached handle; changed ids by stamp.
  uint32_t stamp = 0;
  ASSERT_EQ(store->WriteResourceData(T("TEXT"), 5, "again", 5, &stamp), 0);
  EXPECT_EQ(std::string(*h, 5), "again");
  ASSERT_EQ(store->AddResourceData("six", 3, T("TEXT"), 6, nullptr, nullptr, 0), 0);
  std::vector<int32_t> ids;
  ASSERT_EQ(store->FillResourceIDs(T("TEXT"), ids), 0);
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 6}));
  ids.clear();
  ASSERT_EQ(store->GetChangedResourceIDs(T("TEXT"), stamp, ids), 0);
  EXPECT_EQ(ids, std::vector<int32_t>{6});
  // Removal drops the entry and logs the removal.
  EXPECT_EQ(store->RemoveResource(T("TEXT"), 5), 0);
  EXPECT_FALSE(store->HasResource(T("TEXT"), 5));
  ASSERT_EQ(store->GetDeletionLog().size(), 1u);
  EXPECT_EQ(store->GetDeletionLog()[0].id, 5);
  ASSERT_EQ(store->RemoveResourcesOfType(T("TEXT")), 0);
  EXPECT_EQ(store->CountResources(T("TEXT")), 0);
  ASSERT_EQ(store->GetDeletionLog().size(), 2u);
  EXPECT_EQ(store->GetDeletionLog()[1].type, 0);
  EXPECT_EQ(uint32_t(store->GetDeletionLog()[1].id), T("TEXT"));
  store->Close(true);
}

TEST_F(PseudoResDBZk, OpenedThroughTheManagerAsTheBaseContainer) {
  CPseudoResManager manager;
  EXPECT_EQ(manager.OpenDBZk(nullptr, nullptr, false), nullptr);
  CPseudoResContainer* store = manager.OpenDBZk(nullptr, base_.Get(), false);
  ASSERT_NE(store, nullptr);
  manager.SetBaseContainer(store);
  manager.UseContainer(store);
  EXPECT_EQ(manager.GetCurrentContainer(), store);
  EXPECT_EQ(manager.AddResource(NewData("abc"), T("TEXT"), 1, 0), 0);
  EXPECT_EQ(manager.GetResourceSize(T("TEXT"), 1), 3);
  EXPECT_EQ(manager.GetResourceSize(T("TEXT"), 2), 0);  // the store answers 0: the search ends there
  store->Close(true);
  EXPECT_EQ(manager.GetBaseContainer(), nullptr);
}

TEST_F(PseudoResDBZk, UniqueIDs) {
  CPseudoResDBZk* store = OpenStore(false, nullptr, false);  // keys found by query
  store->AddResourceData("x", 1, T("AAAA"), 1, nullptr, nullptr, 0);
  store->AddResourceData("y", 1, T("AAAA"), 1, nullptr, nullptr, 0);  // replaces
  EXPECT_EQ(store->CountResources(T("AAAA")), 1);
  store->RemoveResource(T("AAAA"), 1);
  auto add = [&](uint32_t type, int32_t id) { ASSERT_EQ(store->AddResourceData("x", 1, type, id, nullptr, nullptr, 0), 0); };
  int16_t err = -1;
  EXPECT_EQ(store->UniqueID(T("NONE"), &err), 1);
  for (int32_t id : {1, 2, 3}) add(T("AAAA"), id);
  EXPECT_EQ(store->UniqueID(T("AAAA"), &err), 4);
  for (int32_t id : {1, 2, 5}) add(T("BBBB"), id);
  EXPECT_EQ(store->UniqueID(T("BBBB"), &err), 3);
  for (int32_t id : {-5, 0}) add(T("CCCC"), id);
  EXPECT_EQ(store->UniqueID(T("CCCC"), &err), 3);
  EXPECT_EQ(err, 0);
  for (int32_t id : {1, 2}) add(T("DDDD"), id);
  EXPECT_EQ(store->ReserveUniqueID(T("DDDD"), &err), 3);
  EXPECT_EQ(store->ReserveUniqueID(T("DDDD"), &err), 4);
  for (int32_t id : {1, 3}) add(T("EEEE"), id);
  add(T("FFFF"), 2);
  EXPECT_EQ(store->UniqueIDForTwoTypes(T("EEEE"), T("FFFF"), &err), 4);
  store->Close(true);
}

struct CountingFunctor : IPseudoResFunctor {
  int calls = 0;
  mosa::VError Apply(CPseudoResContainer*, uint32_t, int32_t, const mosa::VBlob&) override {
    ++calls;
    return mosa::VE_OK;
  }
};

TEST_F(PseudoResDBZk, StoredOrderDecidesTheSwapOnReading) {
  static std::vector<uint32_t> swapped;
  swapped.clear();
  CPseudoResDBZk* store = OpenStore();
  store->SetSwapProc([](bool in, uint32_t type, int32_t, void*) {
    if (in) swapped.push_back(type);
    return true;
  });
  ASSERT_EQ(store->AddResourceData("pict", 4, T("PICT"), 1, nullptr, nullptr, 0), 0);
  ASSERT_EQ(store->AddResourceData("text", 4, T("TEXT"), 1, nullptr, nullptr, 0), 0);
  ASSERT_EQ(store->AddResourceData("same", 4, T("DATA"), 1, nullptr, nullptr, 0), 0);
  store->Close(true);
  // Turn the stored order of the first two around, as another machine would have written it.
  {
    Ref<dbmg::CDBZkBaseContext> ctx(structure_->NewContext(nullptr));
    Ref<dbmg::CDBZkTable> table(structure_->RetainTableByName(u"Resources"));
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkSelection> all(table->SelectAllRecords(ctx.Get(), &err));
    for (int64_t i = 1; i <= all->Count(); ++i) {
      Ref<dbmg::CDBZkRecord> r(all->LoadRecordAt(i, true, ctx.Get(), &err));
      const int32_t type = dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))->GetLong();
      if (uint32_t(type) == T("PICT") || uint32_t(type) == T("TEXT")) {
        auto* flag = dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(4, true));
        flag->FromBoolean(uint32_t(type) == T("PICT"));
        ASSERT_TRUE(r->Save(&err));
      }
    }
  }
  store = OpenStore();
  store->SetSwapProc([](bool in, uint32_t type, int32_t, void*) {
    if (in) swapped.push_back(type);
    return true;
  });
  int16_t err = 0;
  Handle pict = store->GetResource(T("PICT"), 1, &err);
  ASSERT_NE(pict, nullptr);
  ASSERT_NE(store->GetResource(T("TEXT"), 1, &err), nullptr);
  ASSERT_NE(store->GetResource(T("DATA"), 1, &err), nullptr);
  EXPECT_EQ(swapped, (std::vector<uint32_t>{T("PICT"), T("TEXT")}));
  swapped.clear();
  EXPECT_TRUE(store->LoadResource(pict));  // never swaps
  EXPECT_TRUE(swapped.empty());
  store->Close(false);
  // A read-only store refuses ApplyToResource without calling the functor.
  store = OpenStore(true);
  CountingFunctor functor;
  EXPECT_EQ(store->ApplyToResource(T("DATA"), 1, &functor), kPseudoResReadOnly);
  EXPECT_EQ(functor.calls, 0);
  store->Close(false);
}

TEST_F(PseudoResDBZk, OpenHistoryDeletionLogAndStampCounter) {
  for (int i = 0; i < 25; ++i) OpenStore()->Close(true);
  CPseudoResDBZk* store = OpenStore();
  std::vector<int64_t> history = store->GetOpenHistory();
  ASSERT_EQ(history.size(), 20u);
  EXPECT_TRUE(std::is_sorted(history.begin(), history.end()));
  // 2001 removals: the last 2000 are kept, the first one's stamp is the oldest covered.
  int32_t firstStamp = 0;
  for (int32_t id = 1; id <= 2001; ++id) {
    ASSERT_EQ(store->AddResourceData("d", 1, T("LOGS"), id, nullptr, nullptr, 0), 0);
    ASSERT_EQ(store->RemoveResource(T("LOGS"), id), 0);
    if (id == 1) firstStamp = int32_t(store->GetStampCounter());
  }
  EXPECT_EQ(store->GetDeletionLog().size(), 2000u);
  EXPECT_EQ(store->GetOldestCovered(), firstStamp);
  EXPECT_EQ(store->GetDeletionLog().front().id, 2);
  const uint32_t counter = store->GetStampCounter();
  store->Close(true);
  // A clean close leaves the counter in "resman_stamp"; a read-only open keeps it there.
  CPseudoResDBZk* reader = OpenStore(true);
  EXPECT_EQ(reader->GetStampCounter(), counter);
  reader->Close(false);
  Ref<mosa::VValueBag> bag(structure_->RetainExtraProperties());
  ASSERT_TRUE(bag);
  EXPECT_TRUE(bag->AttributeExists("resman_stamp"));
  // A writable open without a close in between: the counter is recomputed and the log dropped.
  store = OpenStore();
  EXPECT_EQ(store->GetDeletionLog().size(), 2000u);
  ASSERT_EQ(store->AddResourceData("d", 1, T("KEEP"), 1, nullptr, nullptr, 0), 0);
  const uint32_t largest = store->GetStampCounter();
  delete store;  // no close: a crash
  store = OpenStore();
  EXPECT_EQ(store->GetStampCounter(), largest);
  EXPECT_TRUE(store->GetDeletionLog().empty());
  store->Close(true);
}

}  // namespace
