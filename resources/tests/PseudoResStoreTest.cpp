// The structure store opened on its own file, its alternate store, the name and resource lists,
// raw reading, memory release, the operations a remote container keeps its copy with, cache
// mode's failed saves, and OpenRemote over a fake client side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/ui/VAlert.h"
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

std::string Bytes(Handle h) { return h == nullptr ? std::string() : std::string(*h, size_t(GetHandleSize(h))); }

class PseudoResStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/resstore-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    mosa::VAlert::SetLogSink([this](const std::string& line) { alerts_ += line + "\n"; });
  }
  void TearDown() override {
    mosa::VAlert::SetLogSink(nullptr);
    SetPseudoResSaveErrorHandler(nullptr);
    SetResourceChangeNotifier(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A structure file made by the engine and closed again.
  std::string MakeStructure(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(engine->CreateBase(path, 0, nullptr, &err));
    EXPECT_TRUE(base) << err;
    if (base) base->CloseBase(true);
    return path;
  }
  Ref<mosa::VFile> File(const std::string& path) { return Ref<mosa::VFile>(new mosa::VFile(mosa::VFilePath(path))); }
  std::string dir_;
  std::string alerts_;
};

TEST_F(PseudoResStore, OpensItsStructureFileWithoutADataBase) {
  CPseudoResManager manager;
  const std::string path = MakeStructure("own.ZkB");
  CPseudoResContainer* store = manager.OpenDBZk(File(path).Get(), nullptr, false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(manager.GetCurrentContainer(), store);  // pushed
  ASSERT_EQ(store->AddResourceData("kept", 4, T("TEXT"), 9, nullptr, nullptr, 0), 0);
  const uint32_t counter = store->GetStampCounter();
  store->Close(true);
  // Again read-only: the data, the saved counter; writes are refused.
  store = manager.OpenDBZk(File(path).Get(), nullptr, true);
  ASSERT_NE(store, nullptr);
  int16_t err = -1;
  EXPECT_EQ(Bytes(store->GetResource(T("TEXT"), 9, &err)), "kept");
  EXPECT_EQ(store->GetStampCounter(), counter);
  EXPECT_EQ(store->AddResourceData("x", 1, T("TEXT"), 10, nullptr, nullptr, 0), kPseudoResReadOnly);
  store->Close(false);
  // No file, a missing file, a file that is no structure: nothing opens.
  EXPECT_EQ(manager.OpenDBZk(nullptr, nullptr, false), nullptr);
  EXPECT_EQ(manager.OpenDBZk(File(dir_ + "/missing.ZkB").Get(), nullptr, false), nullptr);
  std::ofstream(dir_ + "/text.ZkB") << "not a structure";
  EXPECT_EQ(manager.OpenDBZk(File(dir_ + "/text.ZkB").Get(), nullptr, false), nullptr);
  EXPECT_EQ(manager.GetTopContainer(), nullptr);
}

TEST_F(PseudoResStore, AlternateStoreIsMadeOnItsFirstWrite) {
  CPseudoResManager manager;
  const std::string path = MakeStructure("alt.ZkB");
  const std::string altPath = dir_ + "/alt.ZkA";
  auto* store = static_cast<CPseudoResDBZk*>(manager.OpenDBZk(File(path).Get(), nullptr, false));
  ASSERT_NE(store, nullptr);
  auto* alt = dynamic_cast<CPseudoCustResDbZk*>(store->GetAlternateContainer(T("kind"), T("sign")));
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(store->GetAlternateContainer(0, 0), alt);
  EXPECT_EQ(alt->GetKind(), kPseudoResAlternateKind);
  EXPECT_EQ(alt->GetContainerKind(), kPseudoResAlternateStoreKind);
  EXPECT_EQ(alt->GetSignature(), T("sign"));
  EXPECT_FALSE(alt->IsOpen());
  EXPECT_FALSE(std::filesystem::exists(altPath));
  // Closed: reading answers without touching the out arguments.
  mosa::VString name("untouched");
  EXPECT_EQ(alt->GetResourceName(T("TEXT"), 1, name), kPseudoResFailed);
  EXPECT_EQ(name.ToUTF8(), "untouched");
  uint32_t stamp = 77;
  EXPECT_EQ(alt->GetResourceStamp(T("TEXT"), 1, &stamp), kPseudoResFailed);
  EXPECT_EQ(stamp, 77u);
  int16_t err = 0;
  EXPECT_EQ(alt->GetResource(T("TEXT"), 1, &err), nullptr);
  EXPECT_EQ(err, kPseudoResMissing);
  EXPECT_EQ(alt->UniqueID(T("TEXT"), &err), 1);
  EXPECT_EQ(err, kPseudoResNoID);
  EXPECT_EQ(alt->ReserveUniqueID(T("TEXT"), &err), 1);
  EXPECT_EQ(err, kPseudoResNoID);
  EXPECT_EQ(alt->RemoveResource(T("TEXT"), 1), 0);
  EXPECT_EQ(alt->GetIndType(1), T("????"));
  EXPECT_EQ(alt->UniqueIDForTwoTypes(T("TEXT"), T("PICT"), &err), 1);
  EXPECT_FALSE(alt->IsOpen());
  // The first write makes the file.
  ASSERT_EQ(alt->AddResourceData("alt", 3, T("TEXT"), 1, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(alt->IsOpen());
  EXPECT_TRUE(std::filesystem::exists(altPath));
  EXPECT_EQ(manager.GetCurrentContainer(), store);  // the alternate is on no chain
  store->Close(true);  // closes the alternate with saving
  // Opened again from its file.
  store = static_cast<CPseudoResDBZk*>(manager.OpenDBZk(File(path).Get(), nullptr, false));
  ASSERT_NE(store, nullptr);
  alt = dynamic_cast<CPseudoCustResDbZk*>(store->GetAlternateContainer(0, 0));
  ASSERT_NE(alt, nullptr);
  EXPECT_TRUE(alt->IsOpen());
  EXPECT_EQ(Bytes(alt->GetResource(T("TEXT"), 1, &err)), "alt");
  EXPECT_FALSE(store->HasResource(T("TEXT"), 1));
  store->Close(true);
  EXPECT_TRUE(alerts_.empty()) << alerts_;
  // A damaged alternate file is reported and answered as none.
  std::ofstream(altPath, std::ios::trunc) << "damaged";
  store = static_cast<CPseudoResDBZk*>(manager.OpenDBZk(File(path).Get(), nullptr, false));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetAlternateContainer(0, 0), nullptr);
  EXPECT_NE(alerts_.find("#TBD:Your alternate file is damaged."), std::string::npos) << alerts_;
  store->Close(true);
  // A read-only store's missing alternate is never made.
  std::filesystem::remove(altPath);
  store = static_cast<CPseudoResDBZk*>(manager.OpenDBZk(File(path).Get(), nullptr, true));
  ASSERT_NE(store, nullptr);
  CPseudoResContainer* readOnlyAlt = store->GetAlternateContainer(0, 0);
  ASSERT_NE(readOnlyAlt, nullptr);
  EXPECT_EQ(readOnlyAlt->AddResourceData("x", 1, T("TEXT"), 1, nullptr, nullptr, 0), kPseudoResFailed);
  EXPECT_FALSE(std::filesystem::exists(altPath));
  store->Close(false);
}

// A store on a fresh structure file of the test's own.
class StoreOnFile : public PseudoResStore {
 protected:
  void SetUp() override {
    PseudoResStore::SetUp();
    path_ = MakeStructure("s.ZkB");
  }
  CPseudoResDBZk* Open(bool cacheMode = false) {
    auto* store = new CPseudoResDBZk(File(path_).Get(), false, nullptr, nullptr, cacheMode);
    EXPECT_EQ(store->Open(false, true, false), 0);
    return store;
  }
  std::string path_;
};

TEST_F(StoreOnFile, NameListAndResourceList) {
  CPseudoResDBZk* store = Open();
  VResourceInfo named(mosa::VString("One"), mosa::VTime::Now());
  VResourceInfo empty(mosa::VString(""), mosa::VTime::Now());
  VResourceInfo longName(mosa::VString("A name of more than thirty-one characters"), mosa::VTime::Now());
  ASSERT_EQ(store->AddResourceData("1", 1, T("TEXT"), 1, &named, nullptr, 0), 0);
  ASSERT_EQ(store->AddResourceData("2", 1, T("TEXT"), 2, &empty, nullptr, 0), 0);
  ASSERT_EQ(store->AddResourceData("3", 1, T("TEXT"), 3, nullptr, nullptr, 0), 0);  // no name
  ASSERT_EQ(store->AddResourceData("4", 1, T("TEXT"), 4, &longName, nullptr, 0), 0);
  ASSERT_EQ(store->AddResourceData("5", 1, T("PICT"), 5, &named, nullptr, 0), 0);
  Handle list = store->GetResourceNameList(T("TEXT"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(GetHandleSize(list), 64);
  const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]), "One");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 33), bytes[32]), "A name of more than thirty-one ");
  DisposeHandle(list);
  list = store->GetResourceNameList(T("NONE"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetHandleSize(list), 0);
  DisposeHandle(list);

  // Every record, the open history (type 1, id 1) among them, as type and id; the rest zero.
  Handle all = store->GetResourceList();
  ASSERT_NE(all, nullptr);
  const int32_t count = store->CountAllResources();
  ASSERT_EQ(GetHandleSize(all), Size(count) * 20);
  std::vector<std::pair<uint32_t, int32_t>> keys;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t entry[5];
    std::memcpy(entry, *all + i * 20, 20);
    keys.emplace_back(entry[0], int32_t(entry[1]));
    EXPECT_EQ(entry[2] | entry[3] | entry[4], 0u);
  }
  DisposeHandle(all);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::pair<uint32_t, int32_t>>{
                      {1, 1}, {T("PICT"), 5}, {T("TEXT"), 1}, {T("TEXT"), 2}, {T("TEXT"), 3}, {T("TEXT"), 4}}));
  store->Close(true);
}

TEST_F(StoreOnFile, ReadResourceDataCopiesWithoutCaching) {
  CPseudoResDBZk* store = Open();
  ASSERT_EQ(store->AddResourceData("text", 4, T("TEXT"), 1, nullptr, nullptr, 0), 0);
  ASSERT_EQ(store->AddResourceData("pict", 4, T("PICT"), 1, nullptr, nullptr, 0), 0);
  mosa::VBlobWithPtr blob;
  bool swap = true;
  ASSERT_EQ(store->ReadResourceData(T("TEXT"), 1, 0, blob, &swap), 0);
  EXPECT_FALSE(swap);
  ASSERT_EQ(blob.GetSize(), 4);
  char got[4];
  blob.GetData(got, 4, 0);
  EXPECT_EQ(std::string(got, 4), "text");
  EXPECT_EQ(store->GetLoadedResource(T("TEXT"), 1), nullptr);  // not cached
  // Stored in the other order, as a machine of the other byte order writes it.
  store->Close(true);
  {
    Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(engine->OpenBase(path_, 0, &err, true));
    ASSERT_TRUE(base);
    Ref<dbmg::CDBZkBase> structure(base->RetainStructureBase());
    Ref<dbmg::CDBZkBaseContext> ctx(structure->NewContext(nullptr));
    Ref<dbmg::CDBZkTable> table(structure->RetainTableByName(u"Resources"));
    Ref<dbmg::CDBZkSelection> all(table->SelectAllRecords(ctx.Get(), &err));
    for (int64_t i = 1; i <= all->Count(); ++i) {
      Ref<dbmg::CDBZkRecord> r(all->LoadRecordAt(i, true, ctx.Get(), &err));
      if (uint32_t(dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))->GetLong()) != T("PICT")) continue;
      dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(4, true))->FromBoolean(true);
      ASSERT_TRUE(r->Save(&err));
    }
    all = Ref<dbmg::CDBZkSelection>();
    table = Ref<dbmg::CDBZkTable>();
    ctx = Ref<dbmg::CDBZkBaseContext>();
    structure = Ref<dbmg::CDBZkBase>();
    base->CloseBase(true);
  }
  store = Open();
  ASSERT_EQ(store->ReadResourceData(T("PICT"), 1, 0, blob, &swap), 0);
  EXPECT_TRUE(swap);
  // A cached, valid entry is copied from its handle, already in memory order.
  int16_t err = 0;
  ASSERT_NE(store->GetResource(T("PICT"), 1, &err), nullptr);
  ASSERT_EQ(store->ReadResourceData(T("PICT"), 1, 0, blob, &swap), 0);
  EXPECT_FALSE(swap);
  // Absent, and present without data.
  EXPECT_EQ(store->ReadResourceData(T("NONE"), 1, 0, blob, &swap), kPseudoResMissing);
  ASSERT_EQ(store->PutRecordWithoutData(T("TEXT"), 7, nullptr, 3), 0);
  EXPECT_EQ(store->ReadResourceData(T("TEXT"), 7, 0, blob, &swap), kPseudoResEmpty);
  store->Close(true);
}

TEST_F(StoreOnFile, ReleaseMemoryFreesOnlyReleasedHandles) {
  CPseudoResDBZk* store = Open();
  for (int32_t id = 1; id <= 3; ++id)
    ASSERT_EQ(store->AddResourceData(std::string(size_t(id) * 100, 'x').data(), id * 100, T("DATA"), id, nullptr,
                                     nullptr, 0),
              0);
  int16_t err = 0;
  Handle one = store->GetResource(T("DATA"), 1, &err);
  Handle two = store->GetResource(T("DATA"), 2, &err);
  Handle three = store->GetResource(T("DATA"), 3, &err);
  ASSERT_TRUE(one && two && three);
  EXPECT_EQ(store->ReleaseMemory(1000), 0);  // nothing released yet
  EXPECT_TRUE(store->ReleaseResource(one));
  EXPECT_TRUE(store->ReleaseResource(three));
  EXPECT_TRUE(store->DetachResource(two));  // the caller's now: never freed
  EXPECT_TRUE(store->KeepResource(three));  // released, then kept again
  EXPECT_EQ(store->ReleaseMemory(1), 100);
  EXPECT_FALSE(store->OwnsHandle(one));
  EXPECT_TRUE(store->OwnsHandle(three));
  EXPECT_FALSE(store->OwnsHandle(two));
  EXPECT_EQ(store->ReleaseMemory(1000), 0);
  // Marked purgeable by key; it stops once the request is met.
  ASSERT_EQ(store->SetResourcePurgeable(T("DATA"), 3, true), 0);
  EXPECT_EQ(store->SetResourcePurgeable(T("DATA"), 1, true), kPseudoResMissing);
  EXPECT_EQ(store->ReleaseMemory(1000), 300);
  EXPECT_EQ(Bytes(store->GetResource(T("DATA"), 3, &err)).size(), 300u);  // read again on demand
  DisposeHandle(two);
  store->Close(true);
}

TEST_F(StoreOnFile, RemoteCopyOperationsGiveNoStampsAndNoNotices) {
  static int notices = 0;
  notices = 0;
  SetResourceChangeNotifier([](uint32_t, int32_t, int16_t) { ++notices; });
  CPseudoResDBZk* store = Open(true);
  const uint32_t counter = store->GetStampCounter();
  VResourceInfo info(mosa::VString("Name"), mosa::VTime::Now());
  EXPECT_EQ(store->PutRecord(0, 1, 0, "x", 1, &info, 5), kPseudoResFailed);  // type 0 is the log's
  // Without data: present, but empty until written.
  ASSERT_EQ(store->PutRecordWithoutData(T("TEXT"), 1, &info, 10), 0);
  int16_t err = 0;
  EXPECT_EQ(store->GetResource(T("TEXT"), 1, &err), nullptr);
  EXPECT_EQ(err, kPseudoResEmpty);
  EXPECT_TRUE(store->HasResource(T("TEXT"), 1));
  // With data, with a handle: the cache follows.
  ASSERT_EQ(store->PutRecordData("data", 4, T("TEXT"), 1, &info, 11), 0);
  Handle h = store->GetResource(T("TEXT"), 1, &err);
  EXPECT_EQ(Bytes(h), "data");
  Handle given = NewData("given");
  ASSERT_EQ(store->PutRecordHandle(given, T("TEXT"), 2, &info, 12), 0);
  EXPECT_EQ(store->GetResource(T("TEXT"), 2, &err), given);
  EXPECT_EQ(store->PutRecordHandle(nullptr, T("TEXT"), 3, &info, 12), kPseudoResFailed);
  // Data with the server's stamp, time and name.
  mosa::VTime when;
  when.FromUTCTime(2020, 5, 6, 7, 8, 9);
  ASSERT_EQ(store->StoreRecordData("new", 3, T("TEXT"), 1, 20, when, mosa::VString("Renamed")), 0);
  EXPECT_EQ(Bytes(h), "new");  // the same handle
  uint32_t stamp = 0;
  ASSERT_EQ(store->GetResourceStamp(T("TEXT"), 1, &stamp), 0);
  EXPECT_EQ(stamp, 20u);
  mosa::VTime stored;
  ASSERT_TRUE(store->GetResourceModificationTime(T("TEXT"), 1, stored));
  EXPECT_EQ(stored.GetMilliseconds(), when.GetMilliseconds());
  EXPECT_EQ(store->StoreRecordData("x", 1, T("TEXT"), 99, 20, when, mosa::VString("x")), kPseudoResMissing);
  ASSERT_EQ(store->SetNameAndStamp(T("TEXT"), 1, mosa::VString("Third"), 21), 0);
  mosa::VString name;
  ASSERT_EQ(store->GetResourceName(T("TEXT"), 1, name), 0);
  EXPECT_EQ(name.ToUTF8(), "Third");
  EXPECT_EQ(store->SetNameAndStamp(T("TEXT"), 99, name, 21), kPseudoResMissing);
  // Data cleared: the handle stays but is no longer served.
  ASSERT_EQ(store->ClearRecordData(T("TEXT"), 1, when, 22), 0);
  EXPECT_EQ(store->GetResource(T("TEXT"), 1, &err), nullptr);
  EXPECT_EQ(err, kPseudoResEmpty);
  EXPECT_EQ(store->GetLoadedResource(T("TEXT"), 1), h);
  ASSERT_EQ(store->PutRecordData("back", 4, T("TEXT"), 1, &info, 23), 0);
  EXPECT_EQ(store->GetResource(T("TEXT"), 1, &err), h);
  EXPECT_EQ(Bytes(h), "back");
  // Dropped without disposing: the handle is kept, marked not valid.
  ASSERT_EQ(store->DropRecord(T("TEXT"), 1, false), 0);
  EXPECT_FALSE(store->HasResource(T("TEXT"), 1));
  EXPECT_EQ(store->GetLoadedResource(T("TEXT"), 1), h);
  EXPECT_EQ(store->DropRecord(T("TEXT"), 1, true), kPseudoResMissing);
  EXPECT_EQ(store->GetLoadedResource(T("TEXT"), 1), nullptr);
  ASSERT_EQ(store->PutRecordData("p", 1, T("PICT"), 1, &info, 24), 0);
  ASSERT_EQ(store->DropTypeRecords(T("TEXT"), true), 0);
  EXPECT_EQ(store->CountResources(T("TEXT")), 0);
  EXPECT_EQ(store->GetLoadedResource(T("TEXT"), 2), nullptr);
  EXPECT_EQ(store->CountResources(T("PICT")), 1);
  // No stamp was given, nothing logged or announced.
  EXPECT_EQ(store->GetStampCounter(), counter);
  EXPECT_TRUE(store->GetDeletionLog().empty());
  EXPECT_EQ(notices, 0);
  store->SetStampCounter(4000);
  EXPECT_EQ(store->GetStampCounter(), 4000u);
  // The marker lives in the structure's properties.
  EXPECT_EQ(store->GetMarker(), 0u);
  store->SetMarker(0x0102030405060708ull);
  EXPECT_EQ(store->GetMarker(), 0x0102030405060708ull);
  store->Close(true);
  store = Open(true);
  EXPECT_EQ(store->GetMarker(), 0x0102030405060708ull);
  EXPECT_EQ(store->GetStampCounter(), 4000u);
  // Stored data is swapped only when its flag disagrees with its type.
  static std::vector<uint32_t> swapped;
  swapped.clear();
  store->SetSwapProc([](bool in, uint32_t type, int32_t, void*) {
    if (in) swapped.push_back(type);
    return true;
  });
  char data[4] = {};
  EXPECT_FALSE(store->SwapStoredData(T("TEXT"), data, 4, true));
  EXPECT_FALSE(store->SwapStoredData(T("PICT"), data, 4, false));
  EXPECT_TRUE(store->SwapStoredData(T("TEXT"), data, 4, false));
  EXPECT_TRUE(store->SwapStoredData(T("PICT"), data, 4, true));
  EXPECT_EQ(swapped, (std::vector<uint32_t>{T("TEXT"), T("PICT")}));
  store->Close(true);
}

TEST_F(StoreOnFile, CreateStoreFileMakesANewFile) {
  const std::string path = dir_ + "/copy.ZkB";
  auto* store = new CPseudoResDBZk(File(path).Get(), false, nullptr, nullptr, true);
  EXPECT_NE(store->Open(false, true, false), 0);  // no file yet
  ASSERT_TRUE(store->CreateStoreFile(T("BAS5"), 0, true, false));
  EXPECT_TRUE(store->IsOpen());
  EXPECT_EQ(store->GetStampCounter(), 0u);
  ASSERT_EQ(store->PutRecordData("c", 1, T("TEXT"), 1, nullptr, 3), 0);
  store->Close(true);
  store = new CPseudoResDBZk(File(path).Get(), true, nullptr, nullptr, true);
  ASSERT_EQ(store->Open(false, false, false), 0);
  EXPECT_TRUE(store->HasResource(T("TEXT"), 1));
  store->Close(false);
  // A read-only store never makes its file.
  store = new CPseudoResDBZk(File(dir_ + "/none.ZkB").Get(), true, nullptr, nullptr, true);
  EXPECT_FALSE(store->CreateStoreFile(0, 0, false, false));
  store->Close(false);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.ZkB"));
}

TEST_F(StoreOnFile, FailedSaveInCacheModeAnswersFailureAndHandlesErrorsOnce) {
  static int handled = 0;
  handled = 0;
  SetPseudoResSaveErrorHandler([] { ++handled; });
  for (bool cacheMode : {false, true}) {
    SCOPED_TRACE(cacheMode);
    handled = 0;
    Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkBase> base(engine->OpenBase(path_, 0, &err, true));
    ASSERT_TRUE(base);
    Ref<dbmg::CDBZkBase> structure(base->RetainStructureBase());
    auto* store = new CPseudoResDBZk(nullptr, false, nullptr, structure.Get(), cacheMode);
    ASSERT_EQ(store->Open(false, true, false), 0);
    ASSERT_EQ(store->PutRecordData("v", 1, T("TEXT"), 1, nullptr, 1), 0);
    EXPECT_EQ(handled, 0);
    // Another context holds the record: saves of the store fail.
    Ref<dbmg::CDBZkBaseContext> other(structure->NewContext(nullptr));
    Ref<dbmg::CDBZkTable> table(structure->RetainTableByName(u"Resources"));
    Ref<dbmg::CDBZkSelection> all(table->SelectAllRecords(other.Get(), &err));
    Ref<dbmg::CDBZkRecord> held;
    for (int64_t i = 1; i <= all->Count() && !held; ++i) {
      Ref<dbmg::CDBZkRecord> r(all->LoadRecordAt(i, true, other.Get(), &err));
      if (uint32_t(dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, false))->GetLong()) == T("TEXT")) held = r;
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(store->PutRecordData("w", 1, T("TEXT"), 1, nullptr, 2), kPseudoResFailed);
    EXPECT_EQ(store->SetNameAndStamp(T("TEXT"), 1, mosa::VString("n"), 3), kPseudoResFailed);
    EXPECT_EQ(handled, cacheMode ? 2 : 0);  // once per failed operation
    held = Ref<dbmg::CDBZkRecord>();
    EXPECT_EQ(store->PutRecordData("w", 1, T("TEXT"), 1, nullptr, 2), 0);
    EXPECT_EQ(handled, cacheMode ? 2 : 0);
    store->Close(true);
    all = Ref<dbmg::CDBZkSelection>();
    other = Ref<dbmg::CDBZkBaseContext>();
    table = Ref<dbmg::CDBZkTable>();
    structure = Ref<dbmg::CDBZkBase>();
    base->CloseBase(true);
  }
}

// Bookkeeping records written by a machine of the other byte order are read swapped; records
// whose size is no multiple of their entry are left empty.
TEST_F(StoreOnFile, BookkeepingInTheOtherOrderAndDamagedSizes) {
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
  };
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged);
    std::filesystem::remove(path_);
    MakeStructure("s.ZkB");
    {
      Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
      dbmg::VError err = mosa::VE_OK;
      Ref<dbmg::CDBZkBase> base(engine->OpenBase(path_, 0, &err, true));
      ASSERT_TRUE(base);
      Ref<dbmg::CDBZkBase> structure(base->RetainStructureBase());
      Ref<dbmg::CDBZkBaseContext> ctx(structure->NewContext(nullptr));
      Ref<dbmg::CDBZkTable> table(structure->RetainTableByName(u"Resources"));
      std::string log, history;
      be32(log, T("TEXT"));
      be32(log, 5);
      be32(log, 9);
      be32(history, 0);
      be32(history, 123456);
      if (damaged) {
        log += 'x';
        history += 'x';
      }
      for (auto [type, bytes] : {std::pair<int32_t, std::string>{0, log}, {1, history}}) {
        Ref<dbmg::CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
        dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(1, true))->FromLong(type);
        dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(2, true))->FromLong(type);
        auto* blob = dynamic_cast<mosa::VBlob*>(r->GetFieldValue(3, true));
        blob->SetNull(false);
        blob->PutData(bytes.data(), int64_t(bytes.size()), 0);
        dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(4, true))->FromBoolean(false);
        dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(5, true))->FromLong(3);
        ASSERT_TRUE(r->Save(&err));
      }
      Ref<mosa::VValueBag> bag(new mosa::VValueBag());
      bag->SetLong("resman_stamp", 40);  // closed properly: the log is trusted
      structure->SetExtraProperties(bag.Get());
      table = Ref<dbmg::CDBZkTable>();
      ctx = Ref<dbmg::CDBZkBaseContext>();
      structure = Ref<dbmg::CDBZkBase>();
      base->CloseBase(true);
    }
    CPseudoResDBZk* store = Open();
    EXPECT_EQ(store->GetStampCounter(), 40u);
    const std::vector<CPseudoResDBZk::LogEntry> log = store->GetDeletionLog();
    const std::vector<int64_t> history = store->GetOpenHistory();
    if (damaged) {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(store->GetOldestCovered(), 40);
      EXPECT_EQ(history.size(), 1u);  // only this open
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(uint32_t(log[0].type), T("TEXT"));
      EXPECT_EQ(log[0].id, 5);
      EXPECT_EQ(log[0].stamp, 9);
      EXPECT_EQ(store->GetOldestCovered(), 3);
      ASSERT_EQ(history.size(), 2u);
      EXPECT_EQ(history[0], 123456);
    }
    store->Close(true);
  }
}

}  // namespace
