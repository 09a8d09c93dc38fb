// Structure and data files: creation, reopening, identity checks, file info, catalogue persistence.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/core/VLong.h"

namespace dbmg::test {
namespace {

struct Files : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  std::string structure = dir.File("app.ZkB");
  std::string data = dir.File("app.ZkD");
};

TEST_F(Files, CatalogueUUIDsAndExtraPropertiesSurviveReopen) {
  DBZkUUID sid = NewDBZkUUID();
  DBZkUUID tableID{}, fieldID{}, relID{}, dataID{};
  {
    VError err = VE_OK;
    Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err, &sid));
    ASSERT_TRUE(base) << err;
    Ref<CDBZkTable> people(base->CreateTable(u"People", &err));
    ASSERT_TRUE(people) << err;
    Ref<CDBZkTable> towns(base->CreateTable(u"Towns", &err));
    Ref<CDBZkField> name(people->AddField(u"Name", VK_STRING, 80, kFieldIndexed, &err));
    Ref<CDBZkField> town(people->AddField(u"Town", VK_LONG, 0, 0, &err));
    Ref<CDBZkField> townID(towns->AddField(u"ID", VK_LONG, 0, kFieldUnique, &err));
    ASSERT_TRUE(name && town && townID);
    Ref<CDBZkRelation> rel(base->CreateRelation(u"People_Town", town.Get(), townID.Get(), &err));
    ASSERT_TRUE(rel) << err;
    ASSERT_EQ(VE_OK, base->SetExtraProperties(Bag("k", "structure").Get()));
    ASSERT_EQ(VE_OK, people->SetExtraProperties(Bag("trigger_insert", "true").Get()));
    ASSERT_EQ(VE_OK, name->SetExtraProperties(Bag("k", "field").Get()));
    ASSERT_EQ(VE_OK, rel->SetExtraProperties(Bag("entry_autofill", "true").Get()));
    ASSERT_EQ(VE_OK, base->CreateData(data, 0));
    ASSERT_EQ(VE_OK, base->SetDataExtraProperties(Bag("k", "data").Get()));
    Ref<CDBZkBase> sbase(base->RetainStructureBase());
    ASSERT_EQ(VE_OK, sbase->SetExtraProperties(Bag("resman_stamp", "12").Get()));
    tableID = people->GetUUID();
    fieldID = name->GetUUID();
    relID = rel->GetUUID();
    dataID = base->GetDataUUID();
    ASSERT_EQ(VE_OK, base->CloseBase(true));
  }
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->OpenBase(structure, 0, &err, true));
  ASSERT_TRUE(base) << err;
  EXPECT_EQ(sid, base->GetUUID());
  ASSERT_EQ(2, base->CountTables());
  Ref<CDBZkTable> people(base->RetainNthTable(1));
  EXPECT_EQ(u"People", people->GetName());
  EXPECT_EQ(tableID, people->GetUUID());
  EXPECT_EQ("true", Attr(people->RetainExtraProperties(), "trigger_insert"));
  ASSERT_EQ(2, people->CountFields());
  Ref<CDBZkField> name(people->RetainField(1));
  EXPECT_EQ(u"Name", name->GetName());
  EXPECT_EQ(VK_STRING, name->GetValueKind());
  EXPECT_EQ(80, name->GetWidth());
  EXPECT_TRUE(name->IsIndexed());
  EXPECT_EQ(fieldID, name->GetUUID());
  EXPECT_EQ("field", Attr(name->RetainExtraProperties(), "k"));
  Ref<CDBZkTable> towns(base->RetainTableByName(u"Towns"));
  ASSERT_TRUE(towns);
  Ref<CDBZkField> townID(towns->RetainField(1));
  EXPECT_TRUE(townID->IsUnique());
  ASSERT_EQ(1, base->CountRelations());
  Ref<CDBZkRelation> rel(base->RetainNthRelation(1));
  EXPECT_EQ(relID, rel->GetUUID());
  EXPECT_EQ("true", Attr(rel->RetainExtraProperties(), "entry_autofill"));
  Ref<CDBZkField> src(rel->RetainSource()), dst(rel->RetainDestination());
  EXPECT_EQ(2, src->GetFieldNumber());
  EXPECT_EQ(2, dst->GetOwner()->GetTableNumber());
  ASSERT_EQ(1u, people->GetManyToOneRelations().size());
  EXPECT_EQ(rel.Get(), people->GetManyToOneRelations()[0].Get());
  EXPECT_TRUE(people->GetOneToManyRelations().empty());
  ASSERT_EQ(1u, towns->GetOneToManyRelations().size());
  EXPECT_TRUE(towns->GetManyToOneRelations().empty());
  EXPECT_EQ("structure", Attr(base->RetainExtraProperties(), "k"));
  Ref<CDBZkBase> sbase(base->RetainStructureBase());
  EXPECT_EQ("12", Attr(sbase->RetainExtraProperties(), "resman_stamp"));
  EXPECT_EQ("<none>", Attr(sbase->RetainDataExtraProperties(), "k"));

  EXPECT_FALSE(base->HasData());
  ASSERT_EQ(VE_OK, base->OpenData(data, true));
  EXPECT_EQ(dataID, base->GetDataUUID());
  EXPECT_EQ("data", Attr(base->RetainDataExtraProperties(), "k"));
  // Clearing a bag stores nothing.
  ASSERT_EQ(VE_OK, base->SetDataExtraProperties(nullptr));
  EXPECT_FALSE(Ref<mosa::VValueBag>(base->RetainDataExtraProperties()));
}

TEST_F(Files, DataFileOfAnotherStructureIsRefused) {
  VError err = VE_OK;
  {
    Ref<CDBZkBase> other(mgr->CreateBase(dir.File("other.ZkB"), 0, nullptr, &err));
    ASSERT_TRUE(other);
    ASSERT_EQ(VE_OK, other->CreateData(dir.File("other.ZkD"), 0));
  }
  Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err));
  ASSERT_TRUE(base);
  EXPECT_EQ(DBZkError(kErrDataOfOtherStructure), base->OpenData(dir.File("other.ZkD"), true));
  EXPECT_FALSE(base->HasData());
  // A structure file is not a data file either.
  EXPECT_EQ(DBZkError(kErrCannotOpenFile), base->OpenData(dir.File("other.ZkB"), true));
  EXPECT_EQ(VE_OK, base->CreateData(data, 0));
}

TEST_F(Files, OpenErrors) {
  VError err = VE_OK;
  EXPECT_FALSE(mgr->OpenBase(dir.File("missing.ZkB"), 0, &err, true));
  EXPECT_EQ(DBZkError(kErrCannotOpenFile), err);
  {
    std::ofstream junk(dir.File("junk.ZkB"), std::ios::binary);
    junk << std::string(5000, 'x');
  }
  EXPECT_FALSE(mgr->OpenBase(dir.File("junk.ZkB"), 0, &err, true));
  EXPECT_EQ(DBZkError(kErrCannotOpenFile), err);
  EXPECT_EQ(DBZkError(kErrFileInfoUnreadable), mgr->ReadFileInfo(dir.File("junk.ZkB"), nullptr, nullptr, nullptr));
  EXPECT_EQ(DBZkError(kErrFileInfoUnreadable), mgr->ReadFileInfo(dir.File("missing.ZkB"), nullptr, nullptr, nullptr));

  Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err));
  ASSERT_TRUE(base);
  EXPECT_FALSE(mgr->CreateBase(structure, 0, nullptr, &err)) << "an existing file is never overwritten";
  // One writer per file; a reader is allowed beside it.
  EXPECT_FALSE(mgr->OpenBase(structure, 0, &err, true));
  EXPECT_EQ(DBZkError(kErrFileInUse), err);
  Ref<CDBZkBase> reader(mgr->OpenBase(structure, kOpenReadOnly, &err, true));
  ASSERT_TRUE(reader) << err;
  VError e2 = VE_OK;
  EXPECT_FALSE(Ref<CDBZkTable>(reader->CreateTable(u"T", &e2)));
  EXPECT_EQ(DBZkError(kErrFileNotWritable), e2);
}

// A FIFO or a folder in place of a structure or data file is refused at once, never waited on.
// Should an open or a read block on the FIFO, a guard opens its other end after 20 s and writes
// into it, so that the test fails instead of hanging.
TEST_F(Files, OnlyRegularFilesAreOpened) {
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err));
  ASSERT_TRUE(base) << err;
  const std::string fifo = dir.File("fifo.ZkB");
  const std::string folder = dir.File("folder.ZkD");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  std::mutex m;
  std::condition_variable cv;
  bool done = false, rescued = false;
  std::thread guard([&] {
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    for (int i = 0; i < 1000 && !done; ++i) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        rescued = true;
        const std::string junk(4096, 'x');
        (void)!::write(fd, junk.data(), junk.size());
        ::close(fd);
      }
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock.lock();
    }
  });
  for (const std::string& path : {fifo, folder}) {
    for (bool writable : {true, false}) {
      EXPECT_FALSE(Ref<CDBZkBase>(mgr->OpenBase(path, 0, &err, writable))) << path;
      EXPECT_EQ(DBZkError(kErrCannotOpenFile), err) << path;
      EXPECT_NE(VE_OK, base->OpenData(path, writable)) << path;
    }
    EXPECT_EQ(DBZkError(kErrFileInfoUnreadable), mgr->ReadFileInfo(path, nullptr, nullptr, nullptr)) << path;
  }
  EXPECT_FALSE(base->HasData());
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  guard.join();
  EXPECT_FALSE(rescued) << "an open waited on the FIFO";
}

TEST_F(Files, FileInfoAndVersion) {
  VError err = VE_OK;
  DBZkUUID sid = NewDBZkUUID();
  {
    Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err, &sid));
    ASSERT_TRUE(base);
    ASSERT_EQ(VE_OK, base->CreateData(data, 0));
    Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
    ASSERT_EQ(VE_OK, ctx->WriteFileInfo(Bag("package_name", "app").Get()));
  }
  mosa::VValueBag* info = nullptr;
  uint64_t version = 0;
  DBZkUUID id{};
  ASSERT_EQ(VE_OK, mgr->ReadFileInfo(structure, &info, &version, &id));
  EXPECT_EQ("app", Attr(info, "package_name"));
  EXPECT_EQ(mgr->GetEngineVersion() >> 32, version >> 32);
  EXPECT_EQ(sid, id);
  ASSERT_EQ(VE_OK, mgr->ReadFileInfo(data, &info, &version, &id));
  EXPECT_FALSE(info);
  EXPECT_NE(sid, id);
}

TEST_F(Files, StructureBaseKeepsResourcesInTheStructureFile) {
  VError err = VE_OK;
  {
    Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err));
    ASSERT_TRUE(base);
    Ref<CDBZkBase> sbase(base->RetainStructureBase());
    ASSERT_TRUE(sbase && sbase->IsStructureBase());
    Ref<CDBZkTable> res(sbase->RetainTableByName(u"Resources"));
    ASSERT_TRUE(res);
    ASSERT_EQ(9, res->CountFields());
    const DBZkValueKind kinds[9] = {VK_LONG, VK_LONG, VK_BLOB_FIELD, VK_BOOLEAN, VK_LONG, VK_LONG, VK_STRING, VK_STRING, VK_TIME};
    for (int32_t f = 1; f <= 9; ++f) {
      Ref<CDBZkField> fld(res->RetainField(f));
      EXPECT_EQ(kinds[f - 1], fld->GetValueKind()) << f;
    }
    Ref<CDBZkField> type(res->RetainField(1)), id(res->RetainField(2));
    Ref<CDBZkIndex> key(res->CreateIndexOnMultipleFields({type.Get(), id.Get()}, 1, true, u"TYPE and ID", &err));
    ASSERT_TRUE(key) << err;
    Ref<CDBZkBaseContext> ctx(sbase->NewContext(nullptr));
    Ref<CDBZkRecord> r(res->NewRecord(ctx.Get(), &err));
    ASSERT_TRUE(r) << err;
    V(r->GetFieldValue(1, true))->FromLong8(int32_t(0x54455854));
    V(r->GetFieldValue(2, true))->FromLong8(128);
    const uint8_t payload[] = {1, 2, 3};
    static_cast<mosa::VBlob*>(r->GetFieldValue(3, true))->PutData(payload, 3, 0);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  Ref<CDBZkBase> base(mgr->OpenBase(structure, 0, &err, true));
  ASSERT_TRUE(base);
  Ref<CDBZkBase> sbase(base->RetainStructureBase());
  Ref<CDBZkTable> res(sbase->RetainNthTable(1));
  Ref<CDBZkBaseContext> ctx(sbase->NewContext(nullptr));
  EXPECT_EQ(1, res->CountRecords(ctx.Get()));
  Ref<CDBZkField> type(res->RetainField(1)), id(res->RetainField(2));
  Ref<CDBZkIndex> key(res->CreateIndexOnMultipleFields({type.Get(), id.Get()}, 1, true, u"TYPE and ID", &err));
  mosa::VLong k1(0x54455854), k2(128);
  int32_t recno = key->FindKey({&k1, &k2}, &err, ctx.Get(), nullptr);
  ASSERT_EQ(0, recno);
  Ref<CDBZkRecord> r(res->LoadRecord(recno, false, ctx.Get(), &err));
  ASSERT_TRUE(r);
  EXPECT_EQ(3, static_cast<mosa::VBlob*>(r->GetFieldValue(3, false))->GetSize());
  EXPECT_TRUE(r->GetFieldValue(7, false)->IsNull());
}

}  // namespace
}  // namespace dbmg::test

namespace dbmg::test {
namespace {

// BLOB fields report kind 18 whether named with it or with the BLOB value kind; their values stay
// framework BLOBs; the catalogue keeps the BLOB value kind, so files written before read the same.
TEST_F(Files, BlobFieldsReportKind18AndKeepTheirBytesAcrossReopen) {
  const uint8_t payload[4] = {9, 0, 255, 1};
  int32_t recno = -1;
  {
    VError err = VE_OK;
    Ref<CDBZkBase> base(mgr->CreateBase(structure, 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    Ref<CDBZkTable> t(base->CreateTable(u"T", &err));
    Ref<CDBZkField> a(t->AddField(u"A", VK_BLOB, 0, 0, &err));
    Ref<CDBZkField> b(t->AddField(u"B", VK_BLOB_FIELD, 0, 0, &err));
    ASSERT_TRUE(a && b) << err;
    EXPECT_EQ(VK_BLOB_FIELD, a->GetValueKind());
    EXPECT_EQ(VK_BLOB_FIELD, b->GetValueKind());
    ASSERT_EQ(VE_OK, base->CreateData(data, 0));
    Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
    Ref<CDBZkRecord> r(t->NewRecord(ctx.Get(), &err));
    for (int32_t f : {1, 2}) {
      mosa::VValue* v = r->GetFieldValue(f, true);
      ASSERT_EQ(VK_BLOB, v->GetValueKind()) << f;
      static_cast<mosa::VBlob*>(v)->PutData(payload, 4, 0);
    }
    ASSERT_TRUE(r->Save(&err)) << err;
    recno = r->GetRecordNumber();
    ASSERT_EQ(VE_OK, base->CloseBase(true));
  }
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->OpenBase(structure, 0, &err, true));
  ASSERT_TRUE(base) << err;
  ASSERT_EQ(VE_OK, base->OpenData(data, true));
  Ref<CDBZkTable> t(base->RetainNthTable(1));
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  Ref<CDBZkRecord> r(t->LoadRecord(recno, false, ctx.Get(), &err));
  ASSERT_TRUE(r) << err;
  for (int32_t f : {1, 2}) {
    EXPECT_EQ(VK_BLOB_FIELD, Ref<CDBZkField>(t->RetainField(f))->GetValueKind()) << f;
    auto* blob = static_cast<mosa::VBlob*>(r->GetFieldValue(f, false));
    ASSERT_EQ(VK_BLOB, blob->GetValueKind());
    ASSERT_EQ(4, blob->GetSize());
    uint8_t back[4] = {};
    blob->GetData(back, 4, 0);
    EXPECT_EQ(0, memcmp(back, payload, 4)) << f;
  }
}

}  // namespace
}  // namespace dbmg::test
