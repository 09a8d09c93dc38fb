// Walking selections: rows read ahead match single loads, writes of any context drop them, a walk
// that writes reads few rows again, and records of a walk stay what they were while held.
#include <cstring>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace dbmg::test {
namespace {

struct Walks : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> table;  // num (long8), name (string)
  Ref<CDBZkBaseContext> ctx;
  Ref<CDBZkBaseContext> other;

  void SetUp() override {
    VError err = VE_OK;
    base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("w.ZkB"), 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    table = Ref<CDBZkTable>(base->CreateTable(u"T", &err));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"num", VK_LONG8, 0, 0, &err)));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"name", VK_STRING, 0, 0, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("w.ZkD"), 0));
    ctx = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
    other = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
  }
  static std::u16string Name(int64_t n) { return u"name " + std::u16string(size_t(n % 7), u'x'); }
  void Fill(int n) {
    VError err = VE_OK;
    for (int i = 0; i < n; ++i) {
      Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
      V(r->GetFieldValue(1, true))->FromLong8(i);
      SetText(r->GetFieldValue(2, true), Name(i));
      ASSERT_TRUE(r->Save(&err)) << err;
    }
  }
  Ref<CDBZkSelection> All() {
    VError err = VE_OK;
    return Ref<CDBZkSelection>(table->SelectAllRecords(ctx.Get(), &err));
  }
  int64_t Num(CDBZkRecord* r) { return V(r->GetFieldValue(1, false))->GetLong8(); }
  int64_t NumAt(CDBZkSelection* s, int64_t pos) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(s->LoadRecordAt(pos, false, ctx.Get(), &err));
    EXPECT_TRUE(r) << "position " << pos << " error " << err;
    return r ? Num(r.Get()) : -1;
  }
  void SetNum(CDBZkBaseContext* c, int32_t recno, int64_t v) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->LoadRecord(recno, true, c, &err));
    ASSERT_TRUE(r && !r->IsReadOnly()) << err;
    V(r->GetFieldValue(1, true))->FromLong8(v);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
};

TEST_F(Walks, LongWalksSeeEveryRecordAndHeldRecordsKeepTheirValues) {
  Fill(3000);
  Ref<CDBZkSelection> s = All();
  ASSERT_EQ(3000, s->Count());
  EXPECT_EQ(0, s->GetRecordNumberAt(1));
  EXPECT_EQ(2999, s->GetRecordNumberAt(3000));
  VError err = VE_OK;
  Ref<CDBZkRecord> first(s->LoadRecordAt(1, false, ctx.Get(), &err));
  mosa::VValue* firstName = first->GetFieldValue(2, false);
  for (int64_t p = 2; p <= 3000; ++p) {
    Ref<CDBZkRecord> r(s->LoadRecordAt(p, false, ctx.Get(), &err));
    ASSERT_TRUE(r) << p;
    ASSERT_EQ(p - 1, r->GetRecordNumber());
    ASSERT_EQ(p - 1, Num(r.Get()));
    ASSERT_EQ(Name(p - 1), Text(r->GetFieldValue(2, false)));
  }
  // The record held through the walk, and the value it handed out, are untouched by later rows.
  EXPECT_EQ(0, Num(first.Get()));
  EXPECT_EQ(first->GetFieldValue(2, false), firstName);
  EXPECT_EQ(Name(0), Text(firstName));
  // Texts shared with a copy stay the copy's when the record's rows are reused.
  mosa::VString copy;
  {
    Ref<CDBZkRecord> r(s->LoadRecordAt(3000, false, ctx.Get(), &err));
    V(r->GetFieldValue(2, false))->GetString(copy);
  }
  for (int64_t p = 1; p <= 50; ++p) NumAt(s.Get(), p);
  EXPECT_EQ(Name(2999), std::u16string(copy.View()));
}

// A sorted selection is walked in chunks read in number order, skipping the rows between.
TEST_F(Walks, ASortedSelectionWithGapsWalksInItsOrder) {
  const int n = 5000;
  Fill(n);
  for (int32_t recno = 0; recno < n; recno += 13) ASSERT_EQ(VE_OK, table->DeleteRecord(recno, ctx.Get()));
  std::vector<int64_t> expected;  // by name (the number of x), then by number downwards
  for (int64_t k = 0; k < 7; ++k) {
    for (int64_t i = n - 1; i >= 0; --i) {
      if (i % 7 == k && i % 13 != 0) expected.push_back(i);
    }
  }
  Ref<CDBZkSelection> s = All();
  ASSERT_EQ(VE_OK, s->Sort({{2, true}, {1, false}}, ctx.Get(), nullptr));
  ASSERT_EQ(int64_t(expected.size()), s->Count());
  for (int64_t pos = 1; pos <= s->Count(); ++pos) ASSERT_EQ(expected[size_t(pos - 1)], NumAt(s.Get(), pos)) << pos;
  ASSERT_EQ(VE_OK, s->Sort({{1, false}}, ctx.Get(), nullptr));
  for (int64_t pos = 1; pos <= s->Count(); pos += 97) {
    EXPECT_EQ(s->GetRecordNumberAt(pos), NumAt(s.Get(), pos)) << "the number field holds the record number";
  }
  EXPECT_EQ(n - 1, NumAt(s.Get(), 1));
}

TEST_F(Walks, RecordNumbersWithAndWithoutGaps) {
  Fill(10);
  auto numbers = [&] { return All()->RecordNumbers(); };
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), numbers());
  ASSERT_EQ(VE_OK, table->DeleteRecord(0, ctx.Get()));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}), numbers());
  ASSERT_EQ(VE_OK, table->DeleteRecord(9, ctx.Get()));
  ASSERT_EQ(VE_OK, table->DeleteRecord(5, ctx.Get()));
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 6, 7, 8}), numbers());
  Fill(1);  // number 10: a gap before it
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 6, 7, 8, 10}), numbers());
  Ref<CDBZkSelection> s = All();
  EXPECT_EQ(7, NumAt(s.Get(), 6));
  EXPECT_EQ(0, NumAt(s.Get(), 8));
  ASSERT_EQ(VE_OK, table->Truncate(ctx.Get(), nullptr));
  EXPECT_TRUE(numbers().empty());
}

// Every kind of write, by this context or another, between two loads of a walk. The writes load
// nothing through the table meanwhile (that would take the row read ahead instead).
TEST_F(Walks, WritesOfAnyContextDropTheRowsReadAhead) {
  Fill(20);
  struct Case {
    const char* label;
    CDBZkBaseContext* writer;
    int32_t recno;     // written
    int op;            // 0 save, 1 delete, 2 insert
    int64_t expected;  // num of the record loaded after the write, -1: gone
  };
  const Case cases[] = {
      {"save by the walking context", ctx.Get(), 3, 0, 103},
      {"save by another context", other.Get(), 4, 0, 104},
      {"delete by another context", other.Get(), 5, 1, -1},
      {"delete by the walking context", ctx.Get(), 6, 1, -1},
      {"insert by another context", other.Get(), 20, 2, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    VError err = VE_OK;
    Ref<CDBZkRecord> w(c.op == 0   ? table->LoadRecord(c.recno, true, c.writer, &err)
                       : c.op == 2 ? table->NewRecord(c.writer, &err)
                                   : nullptr);
    Ref<CDBZkSelection> s(table->NewSelection(3));
    ASSERT_EQ(VE_OK, s->FromRecordNumbers({0, 1, 2, 3, 4, 5, 6, 20}));  // 20 not there yet
    EXPECT_EQ(0, NumAt(s.Get(), 1));  // reads the rows ahead
    if (c.op == 1) {
      ASSERT_EQ(VE_OK, table->DeleteRecord(c.recno, c.writer));
    } else {
      V(w->GetFieldValue(1, true))->FromLong8(c.expected);
      ASSERT_TRUE(w->Save(&err)) << err;
      ASSERT_EQ(c.recno, w->GetRecordNumber());
    }
    Ref<CDBZkRecord> r(s->LoadRecordAt(s->FindRecord(c.recno), false, ctx.Get(), &err));
    if (c.expected < 0) {
      EXPECT_FALSE(r);
      EXPECT_EQ(DBZkError(kErrRecordNotFound), err);
    } else {
      ASSERT_TRUE(r) << err;
      EXPECT_EQ(c.expected, Num(r.Get()));
    }
  }
}

TEST_F(Walks, ACancelledTransactionOfAnotherContextDropsTheRowsReadAhead) {
  Fill(10);
  ASSERT_EQ(VE_OK, other->StartTransaction());
  SetNum(other.Get(), 6, 600);
  ASSERT_EQ(VE_OK, table->DeleteRecord(7, other.Get()));
  Ref<CDBZkSelection> s(table->NewSelection(3));
  ASSERT_EQ(VE_OK, s->FromRecordNumbers({0, 6, 7, 8}));
  EXPECT_EQ(0, NumAt(s.Get(), 1));  // reads ahead the rows of the open transaction
  ASSERT_EQ(VE_OK, other->CancelTransaction());
  EXPECT_EQ(6, NumAt(s.Get(), 2));
  EXPECT_EQ(7, NumAt(s.Get(), 3));
  EXPECT_EQ(8, NumAt(s.Get(), 4));
}

TEST_F(Walks, AWalkThatSavesEachRecordReadsFewRowsAgain) {
  const int n = 3000;
  Fill(n);
  Ref<CDBZkSelection> s = All();
  DBZkBaseCore* core = base->Core();
  uint64_t before = core->rowsReadAhead;
  VError err = VE_OK;
  for (int64_t p = 1; p <= n; ++p) {
    Ref<CDBZkRecord> r(s->LoadRecordAt(p, true, ctx.Get(), &err));
    ASSERT_TRUE(r && !r->IsReadOnly()) << p;
    ASSERT_EQ(p - 1, Num(r.Get()));
    V(r->GetFieldValue(1, true))->FromLong8(Num(r.Get()) + 1000000);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  EXPECT_LT(core->rowsReadAhead - before, uint64_t(3 * n)) << "rows read again after each save";
  // Every save landed, and a walk without writes reads in large chunks again.
  before = core->rowsReadAhead;
  for (int64_t p = 1; p <= n; ++p) ASSERT_EQ(p - 1 + 1000000, NumAt(s.Get(), p));
  EXPECT_LE(core->rowsReadAhead - before, uint64_t(n));
}

TEST_F(Walks, RecordsLockedElsewhereLoadReadOnlyDuringAWalk) {
  Fill(10);
  VError err = VE_OK;
  Ref<CDBZkRecord> held(table->LoadRecord(4, true, other.Get(), &err));
  ASSERT_TRUE(held && !held->IsReadOnly());
  Ref<CDBZkSelection> s = All();
  for (int64_t p = 1; p <= 10; ++p) {
    Ref<CDBZkRecord> r(s->LoadRecordAt(p, true, ctx.Get(), &err));
    ASSERT_TRUE(r) << err;
    EXPECT_EQ(p - 1, Num(r.Get()));
    EXPECT_EQ(p == 5, r->IsReadOnly()) << p;
    if (p == 5) {
      EXPECT_FALSE(r->GetFieldValue(1, true, &err));
      EXPECT_EQ(DBZkError(kErrRecordReadOnly), err);
    }
  }
  int32_t state = kLockNone;
  mosa::VValueBag* bag = nullptr;
  ASSERT_EQ(VE_OK, table->GetLockInfo(4, ctx.Get(), &state, &bag));
  EXPECT_EQ(kLockByOther, state);
  if (bag) bag->Release();
  ASSERT_EQ(VE_OK, table->GetLockInfo(3, ctx.Get(), &state, &bag));
  EXPECT_EQ(kLockNone, state) << "walked records free their locks when released";
}

TEST_F(Walks, AFieldAddedWhileAWalkedRecordIsHeld) {
  Fill(5);
  Ref<CDBZkSelection> s = All();
  VError err = VE_OK;
  Ref<CDBZkRecord> held(s->LoadRecordAt(2, true, ctx.Get(), &err));
  ASSERT_TRUE(held);
  Ref<CDBZkField> added(table->AddField(u"added", VK_TEXT, 0, 0, &err));
  ASSERT_TRUE(added) << err;
  mosa::VValue* v = held->GetFieldValue(3, false, &err);
  ASSERT_TRUE(v) << err;
  EXPECT_TRUE(v->IsNull());
  EXPECT_EQ(1, Num(held.Get()));
  EXPECT_EQ(Name(1), Text(held->GetFieldValue(2, false)));
  EXPECT_FALSE(held->GetFieldValue(4, false, &err));
  EXPECT_EQ(DBZkError(kErrBadArgument), err);
  SetText(held->GetFieldValue(3, true), u"new field");
  V(held->GetFieldValue(1, true))->FromLong8(11);
  ASSERT_TRUE(held->Save(&err)) << err;
  held = Ref<CDBZkRecord>();
  // The walk goes on with the new field.
  for (int64_t p = 1; p <= 5; ++p) {
    Ref<CDBZkRecord> r(s->LoadRecordAt(p, false, ctx.Get(), &err));
    ASSERT_TRUE(r) << err;
    EXPECT_EQ(p == 2 ? 11 : p - 1, Num(r.Get()));
    mosa::VValue* f3 = r->GetFieldValue(3, false, &err);
    ASSERT_TRUE(f3) << err;
    if (p == 2) EXPECT_EQ(u"new field", Text(f3));
    else EXPECT_TRUE(f3->IsNull()) << p;
  }
}

// Rows read ahead against single loads, for every value kind with values, nulls and empty values, in
// a table read as values and in one with a field that has no value class (read as cells).
TEST(WalkKinds, RowsReadAheadEqualSingleLoads) {
  TempFolder dir;
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  VError err = VE_OK;
  Ref<CDBZkBase> base(mgr->CreateBase(dir.File("k.ZkB"), 0, nullptr, &err));
  ASSERT_TRUE(base) << err;
  const DBZkValueKind kinds[] = {VK_BOOLEAN, VK_BYTE, VK_WORD, VK_LONG, VK_LONG8, VK_REAL, VK_TIME,
                                 VK_DURATION, VK_STRING, VK_TEXT, VK_BLOB, VK_IMAGE, VK_UUID};
  const size_t nk = std::size(kinds);
  Ref<CDBZkTable> tables[2] = {Ref<CDBZkTable>(base->CreateTable(u"Values", &err)),
                               Ref<CDBZkTable>(base->CreateTable(u"Cells", &err))};
  for (auto& t : tables) {
    ASSERT_TRUE(t);
    for (size_t k = 0; k < nk; ++k) {
      ASSERT_TRUE(Ref<CDBZkField>(t->AddField(u"f" + std::u16string(1, char16_t(u'a' + k)), kinds[k], 0, 0, &err)));
    }
  }
  ASSERT_TRUE(Ref<CDBZkField>(tables[1]->AddField(u"precise", VK_FLOAT, 0, 0, &err)));
  ASSERT_EQ(VE_OK, base->CreateData(dir.File("k.ZkD"), 0));
  Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
  const mosa::VUUID::Bytes uuid = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  enum Row { kFull, kNull, kEmpty, kLong };
  auto set = [&](mosa::VValue* v, DBZkValueKind kind, Row row) {
    switch (kind) {
      case VK_REAL: V(v)->FromReal(row == kEmpty ? 0.0 : -2.5e10); break;
      case VK_STRING: case VK_TEXT:
        SetText(v, row == kEmpty ? u"" : row == kLong ? std::u16string(5000, u'\u00E9') : u"t\u00EAxt \U0001F600");
        break;
      case VK_BLOB: case VK_IMAGE: {
        auto* b = static_cast<mosa::VBlob*>(v);
        b->SetSize(0);
        const uint8_t bytes[] = {0, 255, 0, 42};
        if (row != kEmpty) b->PutData(bytes, row == kLong ? 4 : 3, 0);
        b->SetNull(false);
        break;
      }
      case VK_UUID: static_cast<mosa::VUUID*>(v)->FromBytes(row == kEmpty ? mosa::VUUID::Bytes{} : uuid); break;
      case VK_TIME: static_cast<mosa::VTime*>(v)->FromStamp(row == kEmpty ? 0 : 63'900'000'000'123); break;
      case VK_BOOLEAN: V(v)->FromBoolean(row != kEmpty); break;
      default: V(v)->FromLong8(row == kEmpty ? 0 : row == kLong ? -100 : 100); break;
    }
  };
  const Row rows[] = {kFull, kNull, kEmpty, kLong, kFull, kNull};
  for (auto& t : tables) {
    for (Row row : rows) {
      Ref<CDBZkRecord> r(t->NewRecord(ctx.Get(), &err));
      for (size_t k = 0; k < nk; ++k) {
        mosa::VValue* v = r->GetFieldValue(int32_t(k + 1), true);
        ASSERT_TRUE(v);
        if (row != kNull) set(v, kinds[k], row);
      }
      ASSERT_TRUE(r->Save(&err)) << err;
    }
  }
  auto same = [&](mosa::VValue* a, mosa::VValue* b, DBZkValueKind kind) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetValueKind(), b->GetValueKind());
    EXPECT_EQ(a->IsNull(), b->IsNull());
    switch (kind) {
      case VK_REAL: EXPECT_EQ(V(a)->GetReal(), V(b)->GetReal()); break;
      case VK_STRING: case VK_TEXT: EXPECT_EQ(Text(a), Text(b)); break;
      case VK_BLOB: case VK_IMAGE: {
        auto* x = static_cast<mosa::VBlob*>(a);
        auto* y = static_cast<mosa::VBlob*>(b);
        ASSERT_EQ(x->GetSize(), y->GetSize());
        std::vector<uint8_t> bx(size_t(x->GetSize())), by(size_t(y->GetSize()));
        int64_t got = 0;
        if (!bx.empty()) {
          x->GetData(bx.data(), int64_t(bx.size()), 0, &got);
          y->GetData(by.data(), int64_t(by.size()), 0, &got);
        }
        EXPECT_EQ(bx, by);
        break;
      }
      case VK_UUID:
        EXPECT_EQ(static_cast<mosa::VUUID*>(a)->GetBytes(), static_cast<mosa::VUUID*>(b)->GetBytes());
        break;
      default: EXPECT_EQ(V(a)->GetLong8(), V(b)->GetLong8()); break;
    }
  };
  for (int round = 0; round < 2; ++round) {  // the second walk reuses the first one's rows
    for (auto& t : tables) {
      Ref<CDBZkSelection> s(t->SelectAllRecords(ctx.Get(), &err));
      ASSERT_EQ(int64_t(std::size(rows)), s->Count());
      for (int64_t p = 1; p <= s->Count(); ++p) {
        Ref<CDBZkRecord> walked(s->LoadRecordAt(p, false, ctx.Get(), &err));
        Ref<CDBZkRecord> single(t->LoadRecord(s->GetRecordNumberAt(p), false, ctx.Get(), &err));
        ASSERT_TRUE(walked && single);
        for (size_t k = 0; k < nk; ++k) {
          SCOPED_TRACE(testing::Message() << "round " << round << " position " << p << " kind " << kinds[k]);
          same(walked->GetFieldValue(int32_t(k + 1), false), single->GetFieldValue(int32_t(k + 1), false), kinds[k]);
          // The null UUID is the empty one.
          bool null = rows[p - 1] == kNull || (kinds[k] == VK_UUID && rows[p - 1] == kEmpty);
          EXPECT_EQ(null, walked->GetFieldValue(int32_t(k + 1), false)->IsNull());
        }
      }
    }
  }
}

}  // namespace
}  // namespace dbmg::test

namespace dbmg::test {
namespace {

// The objects a walk leaves to its base must not outlive it: a walked record released last.
TEST(WalkLifetime, AWalkedRecordReleasedAfterItsBaseTableAndContext) {
  TempFolder dir;
  VError err = VE_OK;
  Ref<CDBZkRecord> last;
  {
    Ref<CDBZkManager> mgr(CDBZkManager::New());
    Ref<CDBZkBase> base(mgr->CreateBase(dir.File("l.ZkB"), 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    Ref<CDBZkTable> table(base->CreateTable(u"T", &err));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"s", VK_STRING, 0, 0, &err)));
    ASSERT_EQ(VE_OK, base->CreateData(dir.File("l.ZkD"), 0));
    Ref<CDBZkBaseContext> ctx(base->NewContext(nullptr));
    for (int i = 0; i < 3; ++i) {
      Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
      SetText(r->GetFieldValue(1, true), u"row");
      ASSERT_TRUE(r->Save(&err)) << err;
    }
    Ref<CDBZkSelection> s(table->SelectAllRecords(ctx.Get(), &err));
    Ref<CDBZkRecord>(s->LoadRecordAt(1, true, ctx.Get(), &err));  // kept by the base for the next one
    last = Ref<CDBZkRecord>(s->LoadRecordAt(2, true, ctx.Get(), &err));
    ASSERT_TRUE(last);
    ASSERT_EQ(VE_OK, base->CloseBase(true));
  }
  EXPECT_EQ(u"row", Text(last->GetFieldValue(1, false)));
  last = Ref<CDBZkRecord>();
}

}  // namespace
}  // namespace dbmg::test
