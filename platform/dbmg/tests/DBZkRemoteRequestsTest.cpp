// The engine's requests from remote clients: catalogue, query, count, load and save, and the
// checks of what a client sends.
#include "platform/dbmg/remote/DBZkRemoteRequests.h"

#include "platform/dbmg/core/DBZkPredicate.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"

namespace dbmg::test {
namespace {

struct RemoteRequests : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> table;
  std::unique_ptr<DBZkRemoteContexts> contexts;
  CDBZkBaseContext* ctx = nullptr;

  void SetUp() override {
    VError err = VE_OK;
    Ref<CDBZkIntlManager> intl(CDBZkIntlManager::New("en"));
    base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("r.ZkB"), 0, intl.Get(), &err));
    ASSERT_TRUE(base) << err;
    table = Ref<CDBZkTable>(base->CreateTable(u"Clients", &err));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"name", VK_STRING, 0, 0, &err)));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"city", VK_STRING, 0, 0, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("r.ZkD"), 0));
    contexts = std::make_unique<DBZkRemoteContexts>(base.Get());
    ctx = contexts->Get(NewDBZkUUID());
    Add(u"Ada", u"Paris");
    Add(u"Bob", u"Lyon");
    Add(u"Cy", u"Paris");
  }
  void TearDown() override { contexts.reset(); }
  void Add(const char16_t* name, const char16_t* city) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->NewRecord(ctx, &err));
    SetText(r->GetFieldValue(1, true), name);
    SetText(r->GetFieldValue(2, true), city);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  // Runs a request; the reply stream is left open for reading.
  VError Run(int16_t code, const std::function<void(mosa::VStream&)>& body, mosa::VPtrStream& reply,
             CDBZkBaseContext* in = nullptr) {
    mosa::VPtrStream request;
    request.OpenWriting();
    if (body) body(request);
    request.CloseWriting();
    request.SetPos(0);
    request.OpenReading();
    if (reply.IsReading()) reply.CloseReading();
    reply.OpenWriting();
    reply.SetPos(0);
    reply.SetSize(0);
    VError err = StorageEngineRequestEntry(base.Get(), code, request, reply, in ? in : ctx);
    reply.CloseWriting();
    reply.SetPos(0);
    reply.OpenReading();
    return err;
  }
  std::vector<int32_t> Selection(mosa::VStream& s) {
    int64_t n = 0;
    s.GetLong8(n);
    std::vector<int32_t> out(n > 0 && n < 100000 ? size_t(n) : 0);
    for (auto& r : out) s.GetLong(r);
    return out;
  }
};

TEST_F(RemoteRequests, CatalogueQueryCountLoadAndSave) {
  mosa::VPtrStream reply;
  ASSERT_EQ(VE_OK, Run(kRemoteCatalogue, nullptr, reply));
  int32_t tables = 0, number = 0, fields = 0;
  reply.GetLong(tables);
  EXPECT_EQ(tables, base->CountTables());
  // Catalogue calls are the only ones a client may send before it logs in.
  EXPECT_TRUE(IsRemoteCatalogueCall(kRemoteCatalogue));
  EXPECT_TRUE(IsRemoteCatalogueCall(kRemoteStructureStamp));
  EXPECT_FALSE(IsRemoteCatalogueCall(kRemoteQuery));
  EXPECT_FALSE(IsRemoteCatalogueCall(kRemoteSaveRecord));
  bool found = false;
  for (int32_t t = 0; t < tables; ++t) {
    reply.GetLong(number);
    mosa::VString name;
    name.ReadFromStream(&reply);
    reply.GetLong(fields);
    for (int32_t f = 0; f < fields; ++f) {
      int32_t fn = 0, width = 0;
      int16_t kind = 0;
      mosa::VString fname;
      reply.GetLong(fn);
      fname.ReadFromStream(&reply);
      reply.GetWord(kind);
      reply.GetLong(width);
    }
    if (name.ToUTF8() == "Clients") {
      found = true;
      EXPECT_EQ(number, table->GetTableNumber());
      EXPECT_EQ(fields, 2);
    }
  }
  EXPECT_TRUE(found);
  const int32_t t = table->GetTableNumber();

  // Query: city = "Paris".
  auto inParis = [&](mosa::VStream& o) {
    o.PutLong(t);
    o.PutWord(1);
    o.PutLong(0);
    o.PutLong(2);
    o.PutLong(kCompEqual);
    o.PutValue(mosa::VString("Paris"));
  };
  ASSERT_EQ(VE_OK, Run(kRemoteQuery, inParis, reply));
  const std::vector<int32_t> paris = Selection(reply);
  EXPECT_EQ(paris.size(), 2u);
  // The selection reads back through the engine's own reader.
  ASSERT_EQ(VE_OK, Run(kRemoteQuery, inParis, reply));
  VError err = VE_OK;
  Ref<CDBZkSelection> read(base->ReadSelectionFromStream(&reply, ctx, table.Get(), &err));
  ASSERT_TRUE(read) << err;
  EXPECT_EQ(read->Count(), 2);

  ASSERT_EQ(VE_OK, Run(kRemoteCountRecords, [&](mosa::VStream& o) { o.PutLong(t); }, reply));
  int64_t count = 0;
  reply.GetLong8(count);
  EXPECT_EQ(count, 3);

  // Load read-only, then change and save the record in the same context.
  ASSERT_EQ(VE_OK, Run(kRemoteLoadRecord, [&](mosa::VStream& o) {
    o.PutLong(t);
    o.PutLong(paris[0]);
    o.PutByte(0);
  }, reply));
  int32_t recno = -9, n = 0;
  uint8_t readOnly = 9;
  reply.GetLong(recno);
  reply.GetByte(readOnly);
  reply.GetLong(n);
  EXPECT_EQ(recno, paris[0]);
  EXPECT_EQ(n, 2);
  std::unique_ptr<mosa::VValue> name(reply.GetValue());
  ASSERT_TRUE(name);
  mosa::VString text;
  static_cast<mosa::VValueSingle*>(name.get())->GetString(text);
  EXPECT_EQ(text.ToUTF8(), "Ada");

  ASSERT_EQ(VE_OK, Run(kRemoteSaveRecord, [&](mosa::VStream& o) {
    o.PutLong(t);
    o.PutLong(-1);
    o.PutWord(1);
    o.PutLong(1);
    o.PutValue(mosa::VString("Dee"));
  }, reply));
  reply.GetLong(recno);
  EXPECT_GE(recno, 0);
  EXPECT_EQ(table->CountRecords(ctx), 4);

  // A record locked by another session loads read-only there and cannot be saved from it.
  CDBZkBaseContext* other = contexts->Get(NewDBZkUUID());
  EXPECT_EQ(contexts->Count(), 2u);
  Ref<CDBZkRecord> held(table->LoadRecord(paris[0], true, ctx, &err));
  ASSERT_TRUE(held);
  ASSERT_EQ(VE_OK, Run(kRemoteLoadRecord, [&](mosa::VStream& o) {
    o.PutLong(t);
    o.PutLong(paris[0]);
    o.PutByte(1);
  }, reply, other));
  reply.GetLong(recno);
  reply.GetByte(readOnly);
  EXPECT_EQ(readOnly, 1);
  EXPECT_NE(VE_OK, Run(kRemoteSaveRecord, [&](mosa::VStream& o) {
    o.PutLong(t);
    o.PutLong(paris[0]);
    o.PutWord(0);
  }, reply, other));
}

TEST_F(RemoteRequests, OutsideBytesAreChecked) {
  const int32_t t = table->GetTableNumber();
  mosa::VPtrStream reply;
  struct Case {
    const char* what;
    int16_t code;
    std::function<void(mosa::VStream&)> body;
  };
  const Case cases[] = {
      {"no table number", kRemoteCountRecords, nullptr},
      {"table 0", kRemoteCountRecords, [](mosa::VStream& o) { o.PutLong(0); }},
      {"table beyond the catalogue", kRemoteAllRecords, [](mosa::VStream& o) { o.PutLong(9999); }},
      {"criteria count above the bytes", kRemoteQuery, [&](mosa::VStream& o) { o.PutLong(t); o.PutWord(500); }},
      {"negative criteria count", kRemoteQuery, [&](mosa::VStream& o) { o.PutLong(t); o.PutWord(-1); }},
      {"field 0 in a criterion", kRemoteQuery, [&](mosa::VStream& o) {
         o.PutLong(t); o.PutWord(1); o.PutLong(0); o.PutLong(0); o.PutLong(kCompEqual); o.PutValue(mosa::VString("x"));
       }},
      {"unknown value kind", kRemoteQuery, [&](mosa::VStream& o) {
         o.PutLong(t); o.PutWord(1); o.PutLong(0); o.PutLong(1); o.PutLong(kCompEqual); o.PutWord(-77); o.PutLong(0);
         o.PutLong(0); o.PutLong(0);
       }},
      {"negative record", kRemoteLoadRecord, [&](mosa::VStream& o) { o.PutLong(t); o.PutLong(-5); o.PutByte(0); }},
      {"missing record", kRemoteLoadRecord, [&](mosa::VStream& o) { o.PutLong(t); o.PutLong(777); o.PutByte(0); }},
      {"save beyond the fields", kRemoteSaveRecord, [&](mosa::VStream& o) {
         o.PutLong(t); o.PutLong(-1); o.PutWord(1); o.PutLong(3); o.PutValue(mosa::VString("x"));
       }},
      {"unserved code", 10500, nullptr},
  };
  for (const Case& c : cases) EXPECT_NE(VE_OK, Run(c.code, c.body, reply)) << c.what;
  EXPECT_EQ(table->CountRecords(ctx), 3);
  EXPECT_TRUE(IsUnservedRemoteCode(10500));
  EXPECT_FALSE(IsUnservedRemoteCode(kRemoteQuery));
}

}  // namespace
}  // namespace dbmg::test
