// Records: every value kind round-trips through the file; record numbers; constraints; sequences.
#include <memory>

#include "platform/dbmg/tests/DBZkTestSupport.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace dbmg::test {
namespace {

struct Records : ::testing::Test {
  TempFolder dir;
  Ref<CDBZkManager> mgr{CDBZkManager::New()};
  Ref<CDBZkBase> base;
  Ref<CDBZkTable> table;
  Ref<CDBZkBaseContext> ctx;

  void Open(bool create) {
    ctx = Ref<CDBZkBaseContext>();
    table = Ref<CDBZkTable>();
    base = Ref<CDBZkBase>();
    VError err = VE_OK;
    if (create) {
      base = Ref<CDBZkBase>(mgr->CreateBase(dir.File("s.ZkB"), 0, nullptr, &err));
      ASSERT_TRUE(base) << err;
      table = Ref<CDBZkTable>(base->CreateTable(u"T", &err));
      ASSERT_TRUE(table) << err;
      ASSERT_EQ(VE_OK, base->CreateData(dir.File("s.ZkD"), 0));
    } else {
      base = Ref<CDBZkBase>(mgr->OpenBase(dir.File("s.ZkB"), 0, &err, true));
      ASSERT_TRUE(base) << err;
      ASSERT_EQ(VE_OK, base->OpenData(dir.File("s.ZkD"), true));
      table = Ref<CDBZkTable>(base->RetainNthTable(1));
    }
    ctx = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
  }
  int32_t Insert(int32_t field, int64_t v) {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
    V(r->GetFieldValue(field, true))->FromLong8(v);
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  }
};

struct KindCase {
  const char* label;
  DBZkValueKind kind;         // the field's kind
  DBZkValueKind valueKind;    // the framework value's kind
  void (*set)(mosa::VValue*);
};

const mosa::VUUID::Bytes kSomeUUID = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
void SetBlob(mosa::VValue* v, const std::vector<uint8_t>& b) {
  auto* blob = static_cast<mosa::VBlob*>(v);
  blob->SetSize(0);
  if (!b.empty()) blob->PutData(b.data(), int64_t(b.size()), 0);
  blob->SetNull(false);
}

const KindCase kKinds[] = {
    {"boolean", VK_BOOLEAN, VK_BOOLEAN, [](mosa::VValue* v) { V(v)->FromBoolean(true); }},
    {"byte", VK_BYTE, VK_BYTE, [](mosa::VValue* v) { V(v)->FromLong8(255); }},
    {"word", VK_WORD, VK_WORD, [](mosa::VValue* v) { V(v)->FromLong8(-32768); }},
    {"long", VK_LONG, VK_LONG, [](mosa::VValue* v) { V(v)->FromLong8(INT32_MIN); }},
    {"long8", VK_LONG8, VK_LONG8, [](mosa::VValue* v) { V(v)->FromLong8(INT64_MAX); }},
    {"real", VK_REAL, VK_REAL, [](mosa::VValue* v) { V(v)->FromReal(-1.25e-300); }},
    {"time", VK_TIME, VK_TIME, [](mosa::VValue* v) { static_cast<mosa::VTime*>(v)->FromStamp(63'900'000'000'123); }},
    {"empty date", VK_TIME, VK_TIME, [](mosa::VValue* v) { static_cast<mosa::VTime*>(v)->FromStamp(0); }},
    {"duration", VK_DURATION, VK_DURATION, [](mosa::VValue* v) { V(v)->FromLong8(-86'400'000); }},
    {"string", VK_STRING, VK_STRING, [](mosa::VValue* v) { SetText(v, u"Zo\u00EB \U0001F600 x"); }},
    {"empty string", VK_STRING, VK_STRING, [](mosa::VValue* v) { SetText(v, u""); }},
    {"text", VK_TEXT, VK_STRING,
     [](mosa::VValue* v) { V(v)->FromString(mosa::VString(std::u16string(100000, u'\u00E9'))); }},
    {"blob", VK_BLOB, VK_BLOB, [](mosa::VValue* v) { SetBlob(v, {0, 255, 0, 7}); }},
    {"empty blob", VK_BLOB, VK_BLOB, [](mosa::VValue* v) { SetBlob(v, {}); }},
    {"picture", VK_IMAGE, VK_BLOB, [](mosa::VValue* v) { SetBlob(v, {0x89, 'P', 'N', 'G'}); }},
    {"uuid", VK_UUID, VK_UUID, [](mosa::VValue* v) { static_cast<mosa::VUUID*>(v)->FromBytes(kSomeUUID); }},
};

TEST_F(Records, EveryValueKindAndNullRoundTripsThroughTheFile) {
  Open(true);
  VError err = VE_OK;
  // Field 2k+1 holds the value, field 2k+2 of the same kind stays null.
  int32_t n = 0;
  for (const KindCase& k : kKinds) {
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"v" + std::u16string(1, char16_t(u'A' + n)), k.kind, 0, 0, &err)));
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"n" + std::u16string(1, char16_t(u'A' + n)), k.kind, 0, 0, &err)));
    ++n;
  }
  std::vector<std::unique_ptr<mosa::VValue>> expected;
  int32_t recno;
  {
    Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsNew());
    EXPECT_EQ(-3, r->GetRecordNumber());
    for (size_t i = 0; i < std::size(kKinds); ++i) {
      mosa::VValue* v = r->GetFieldValue(int32_t(2 * i + 1), true);
      ASSERT_TRUE(v) << kKinds[i].label;
      EXPECT_TRUE(v->IsNull()) << "a new record's fields start null";
      kKinds[i].set(v);
      expected.emplace_back(v->Clone());
    }
    ASSERT_TRUE(r->Save(&err)) << err;
    recno = r->GetRecordNumber();
    EXPECT_FALSE(r->IsNew());
  }
  Open(false);
  Ref<CDBZkRecord> r(table->LoadRecord(recno, false, ctx.Get(), &err));
  ASSERT_TRUE(r) << err;
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    SCOPED_TRACE(kKinds[i].label);
    mosa::VValue* v = r->GetFieldValue(int32_t(2 * i + 1), false);
    mosa::VValue* nul = r->GetFieldValue(int32_t(2 * i + 2), false);
    ASSERT_TRUE(v && nul);
    EXPECT_EQ(kKinds[i].valueKind, v->GetValueKind());
    EXPECT_FALSE(v->IsNull());
    EXPECT_EQ(mosa::CR_EQUAL, V(v)->CompareTo(*V(expected[i].get()), true));
    EXPECT_TRUE(nul->IsNull());
    EXPECT_EQ(kKinds[i].valueKind, nul->GetValueKind());
  }
  EXPECT_EQ(0, V(r->GetFieldValue(int32_t(2 * 7 + 1), false))->GetLong8()) << "the empty date is 0, not null";
}

TEST_F(Records, ArbitraryPrecisionFieldsHaveNoFrameworkValueYet) {
  Open(true);
  VError err = VE_OK;
  ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"f", VK_FLOAT, 0, 0, &err)));
  Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
  EXPECT_FALSE(r->GetFieldValue(1, true, &err));
  EXPECT_EQ(DBZkError(kErrNotSupported), err);
}

TEST_F(Records, ChangedFieldsOnlyAreWrittenAndStampsCount) {
  Open(true);
  VError err = VE_OK;
  Ref<CDBZkField>(table->AddField(u"a", VK_LONG, 0, 0, &err));
  Ref<CDBZkField>(table->AddField(u"b", VK_STRING, 0, 0, &err));
  int32_t recno = Insert(1, 5);
  Ref<CDBZkBaseContext> other(base->NewContext(nullptr));
  {
    Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx.Get(), &err));
    EXPECT_FALSE(r->IsModified());
    SetText(r->GetFieldValue(2, true), u"x");
    r->TouchField(2);
    EXPECT_EQ(2, r->GetFieldStamp(2));
    EXPECT_FALSE(r->IsFieldModified(1));
    // Field 1 changed in place without being marked: not written.
    V(r->GetFieldValue(1, false))->FromLong8(99);
    ASSERT_TRUE(r->Save(&err));
    EXPECT_FALSE(r->IsModified());
  }
  Ref<CDBZkRecord> r(table->LoadRecord(recno, false, other.Get(), &err));
  EXPECT_EQ(5, V(r->GetFieldValue(1, false))->GetLong8());
  EXPECT_EQ(u"x", Text(r->GetFieldValue(2, false)));
  EXPECT_FALSE(r->GetFieldValue(0, false, &err));
  EXPECT_EQ(DBZkError(kErrBadArgument), err);
}

TEST_F(Records, RecordNumbersAreNeverReused) {
  Open(true);
  VError err = VE_OK;
  Ref<CDBZkField>(table->AddField(u"a", VK_LONG, 0, 0, &err));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i, Insert(1, i));
  ASSERT_EQ(VE_OK, table->DeleteRecord(2, ctx.Get()));
  EXPECT_EQ(DBZkError(kErrRecordNotFound), table->DeleteRecord(2, ctx.Get()));
  EXPECT_FALSE(Ref<CDBZkRecord>(table->LoadRecord(2, false, ctx.Get(), &err)));
  EXPECT_EQ(DBZkError(kErrRecordNotFound), err);
  EXPECT_EQ(3, Insert(1, 3));
  ASSERT_EQ(VE_OK, table->DeleteRecord(3, ctx.Get()));
  // After reopening, the deleted last number stays used; so after a truncation.
  Open(false);
  EXPECT_EQ(4, Insert(1, 4));
  ASSERT_EQ(VE_OK, table->Truncate(ctx.Get(), nullptr));
  EXPECT_EQ(0, table->CountRecords(ctx.Get()));
  Open(false);
  EXPECT_EQ(5, Insert(1, 5));
}

TEST_F(Records, UniqueAndMandatoryFieldsRefuseTheSave) {
  Open(true);
  VError err = VE_OK;
  Ref<CDBZkField>(table->AddField(u"code", VK_STRING, 0, kFieldUnique, &err));
  Ref<CDBZkField>(table->AddField(u"must", VK_LONG, 0, kFieldMandatory, &err));
  auto save = [&](const char16_t* code, bool withMust) {
    Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
    SetText(r->GetFieldValue(1, true), code);
    if (withMust) V(r->GetFieldValue(2, true))->FromLong8(1);
    bool ok = r->Save(&err);
    return ok ? VE_OK : err;
  };
  EXPECT_EQ(VE_OK, save(u"abc", true));
  // The collation ignores case and accents: "ABC" and "\u00E0bc" equal "abc".
  EXPECT_EQ(DBZkError(kErrDuplicateKey), save(u"ABC", true));
  EXPECT_EQ(DBZkError(kErrDuplicateKey), save(u"\u00E0bc", true));
  EXPECT_EQ(DBZkError(kErrSaveFailed), save(u"def", false));
  EXPECT_EQ(1, table->CountRecords(ctx.Get()));
  // A refused save consumes no visible record.
  EXPECT_EQ(VE_OK, save(u"ghi", true));
  EXPECT_EQ(2, table->CountRecords(ctx.Get()));
}

TEST_F(Records, ACloneCarriesTheValuesButNotTheLock) {
  Open(true);
  VError err = VE_OK;
  Ref<CDBZkField>(table->AddField(u"a", VK_LONG, 0, 0, &err));
  int32_t recno = Insert(1, 5);
  Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx.Get(), &err));
  V(r->GetFieldValue(1, true))->FromLong8(6);
  Ref<CDBZkRecord> copy(r->Clone());
  EXPECT_TRUE(copy->IsReadOnly());
  EXPECT_EQ(recno, copy->GetRecordNumber());
  EXPECT_EQ(6, V(copy->GetFieldValue(1, false))->GetLong8());
  r = Ref<CDBZkRecord>();
  int32_t state = -1;
  ASSERT_EQ(VE_OK, table->GetLockInfo(recno, ctx.Get(), &state, nullptr));
  EXPECT_EQ(kLockNone, state);
}

TEST_F(Records, SequencePersists) {
  Open(true);
  VError err = VE_OK;
  {
    Ref<CDBZkSequence> seq(table->RetainSequence(&err));
    EXPECT_EQ(1, seq->GetNextValue(ctx.Get(), &err));
    EXPECT_EQ(2, seq->GetNextValue(ctx.Get(), &err));
    ASSERT_EQ(VE_OK, seq->SetNextValue(ctx.Get(), int64_t(1) << 40));
  }
  Open(false);
  Ref<CDBZkSequence> seq(table->RetainSequence(&err));
  EXPECT_EQ(int64_t(1) << 40, seq->GetNextValue(ctx.Get(), &err));
}

TEST_F(Records, FieldAddedAfterDataExistsStartsNull) {
  Open(true);
  VError err = VE_OK;
  Ref<CDBZkField>(table->AddField(u"a", VK_LONG, 0, 0, &err));
  int32_t recno = Insert(1, 7);
  ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"b", VK_TEXT, 0, 0, &err)));
  Open(false);
  Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx.Get(), &err));
  ASSERT_TRUE(r);
  EXPECT_EQ(7, V(r->GetFieldValue(1, false))->GetLong8());
  EXPECT_TRUE(r->GetFieldValue(2, false)->IsNull());
}

// Records walked one after another reuse the values of released ones: nothing of a released
// record (its values, a change it did not save, its null states) shows in the next one.
TEST_F(Records, ValuesOfReleasedRecordsLeaveNothingBehind) {
  Open(true);
  VError err = VE_OK;
  const DBZkValueKind kinds[] = {VK_LONG8, VK_STRING, VK_REAL, VK_TIME, VK_BOOLEAN, VK_TEXT};
  for (DBZkValueKind k : kinds) {
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"f" + std::u16string(1, char16_t(u'a' + k)), k, 0, 0, &err)));
  }
  auto write = [&](bool null, int64_t n, std::u16string_view text) {
    Ref<CDBZkRecord> r(table->NewRecord(ctx.Get(), &err));
    for (int32_t f = 1; f <= int32_t(std::size(kinds)); ++f) {
      mosa::VValue* v = r->GetFieldValue(f, true);
      if (null) continue;
      if (kinds[f - 1] == VK_STRING || kinds[f - 1] == VK_TEXT) SetText(v, text);
      else if (kinds[f - 1] == VK_REAL) V(v)->FromReal(double(n) + 0.5);
      else V(v)->FromLong8(n);
    }
    EXPECT_TRUE(r->Save(&err)) << err;
    return r->GetRecordNumber();
  };
  const int32_t full = write(false, 7, u"seven");
  const int32_t nulls = write(true, 0, u"");
  const int32_t empties = write(false, 0, u"");
  auto check = [&](CDBZkRecord* r, bool null, int64_t n, std::u16string_view text) {
    ASSERT_TRUE(r);
    for (int32_t f = 1; f <= int32_t(std::size(kinds)); ++f) {
      SCOPED_TRACE(testing::Message() << "record " << r->GetRecordNumber() << " field " << f);
      mosa::VValue* v = r->GetFieldValue(f, false);
      ASSERT_TRUE(v);
      EXPECT_EQ(null, v->IsNull());
      if (kinds[f - 1] == VK_STRING || kinds[f - 1] == VK_TEXT) EXPECT_EQ(text, Text(v));
      else if (kinds[f - 1] == VK_REAL) EXPECT_EQ(null ? 0.0 : double(n) + 0.5, V(v)->GetReal());
      else if (kinds[f - 1] == VK_BOOLEAN) EXPECT_EQ(n != 0, V(v)->GetBoolean());
      else EXPECT_EQ(n, V(v)->GetLong8());
    }
  };
  for (int round = 0; round < 2; ++round) {
    {
      // Changed in place and dropped without saving.
      Ref<CDBZkRecord> r(table->LoadRecord(full, true, ctx.Get(), &err));
      check(r.Get(), false, 7, u"seven");
      for (int32_t f = 1; f <= int32_t(std::size(kinds)); ++f) {
        if (kinds[f - 1] == VK_STRING || kinds[f - 1] == VK_TEXT) SetText(r->GetFieldValue(f, true), u"scribble");
        else V(r->GetFieldValue(f, true))->FromLong8(99);
      }
    }
    Ref<CDBZkRecord> n(table->LoadRecord(nulls, false, ctx.Get(), &err));
    check(n.Get(), true, 0, u"");
    Ref<CDBZkRecord> e(table->LoadRecord(empties, false, ctx.Get(), &err));
    check(e.Get(), false, 0, u"");
    n = Ref<CDBZkRecord>();
    e = Ref<CDBZkRecord>();
    // The same through a selection walk, which reads rows ahead.
    Ref<CDBZkSelection> sel(table->SelectAllRecords(ctx.Get(), &err));
    ASSERT_TRUE(sel);
    ASSERT_EQ(3, sel->Count());
    check(Ref<CDBZkRecord>(sel->LoadRecordAt(1, false, ctx.Get(), &err)).Get(), false, 7, u"seven");
    check(Ref<CDBZkRecord>(sel->LoadRecordAt(2, false, ctx.Get(), &err)).Get(), true, 0, u"");
    check(Ref<CDBZkRecord>(sel->LoadRecordAt(3, false, ctx.Get(), &err)).Get(), false, 0, u"");
  }
  // Rows of another table, with other kinds in the same places, read after those.
  Ref<CDBZkTable> other(base->CreateTable(u"U", &err));
  ASSERT_TRUE(other);
  ASSERT_TRUE(Ref<CDBZkField>(other->AddField(u"s", VK_STRING, 0, 0, &err)));
  ASSERT_TRUE(Ref<CDBZkField>(other->AddField(u"n", VK_LONG8, 0, 0, &err)));
  {
    Ref<CDBZkRecord> r(other->NewRecord(ctx.Get(), &err));
    SetText(r->GetFieldValue(1, true), u"other");
    V(r->GetFieldValue(2, true))->FromLong8(-5);
    ASSERT_TRUE(r->Save(&err)) << err;
  }
  Ref<CDBZkSelection> sel(other->SelectAllRecords(ctx.Get(), &err));
  Ref<CDBZkRecord> r(sel->LoadRecordAt(1, false, ctx.Get(), &err));
  ASSERT_TRUE(r);
  EXPECT_EQ(VK_STRING, r->GetFieldValue(1, false)->GetValueKind());
  EXPECT_EQ(u"other", Text(r->GetFieldValue(1, false)));
  EXPECT_EQ(-5, V(r->GetFieldValue(2, false))->GetLong8());
}

TEST(RowImage, DamagedImagesAreRefused) {
  DBZkTableDef t;
  t.number = 1;
  for (int16_t k : {VK_LONG, VK_TEXT, VK_BLOB}) {
    DBZkFieldDef f;
    f.number = int32_t(t.fields.size()) + 1;
    f.kind = k;
    t.fields.push_back(f);
  }
  std::vector<DBZkCell> cells{DBZkCell(VK_LONG), DBZkCell(VK_TEXT), DBZkCell(VK_BLOB)};
  cells[0].SetLong8(-4);
  cells[1].SetString(u"h\u00E9");
  const uint8_t b[] = {9, 8};
  cells[2].FromData(b, 2);
  std::vector<uint8_t> image = EncodeRowImage(t, cells);
  std::vector<DBZkCell> back;
  ASSERT_EQ(VE_OK, DecodeRowImage(t, image, &back));
  for (size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(back[i].Equals(cells[i])) << i;
  for (size_t cut = 0; cut < image.size(); ++cut) {
    std::vector<uint8_t> part(image.begin(), image.begin() + cut);
    EXPECT_NE(VE_OK, DecodeRowImage(t, part, &back)) << cut;
  }
  std::vector<uint8_t> huge = image;
  huge[4 + 4 + 1 + 8 + 4 + 1] = 0xFF;  // text length far beyond the image
  EXPECT_NE(VE_OK, DecodeRowImage(t, huge, &back));
  std::vector<uint8_t> extra = image;
  extra.push_back(0);
  EXPECT_NE(VE_OK, DecodeRowImage(t, extra, &back));
}

struct RecordStack : Records {
  int32_t recno = 0;
  Ref<CDBZkBaseContext> other;
  void SetUp() override {
    Open(true);
    VError err = VE_OK;
    ASSERT_TRUE(Ref<CDBZkField>(table->AddField(u"n", VK_LONG8, 0, 0, &err))) << err;
    recno = Insert(1, 7);
    other = Ref<CDBZkBaseContext>(base->NewContext(nullptr));
  }
  int32_t LockSeenByOther() {
    int32_t state = -1;
    EXPECT_EQ(VE_OK, table->GetLockInfo(recno, other.Get(), &state, nullptr));
    return state;
  }
  int64_t Stored() {
    VError err = VE_OK;
    Ref<CDBZkRecord> r(table->LoadRecord(recno, false, other.Get(), &err));
    return r ? V(r->GetFieldValue(1, false))->GetLong8() : -1;
  }
};

TEST_F(RecordStack, CopyKeepsValuesFlagsAndLockUntilBothAreGone) {
  VError err = VE_OK;
  Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx.Get(), &err));
  ASSERT_TRUE(r && !r->IsReadOnly()) << err;
  V(r->GetFieldValue(1, true))->FromLong8(42);  // changed, not saved
  Ref<CDBZkRecord> copy(r->CopyForStack());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsOnStack());
  EXPECT_FALSE(r->IsOnStack());
  EXPECT_EQ(recno, copy->GetRecordNumber());
  EXPECT_FALSE(copy->IsReadOnly());
  EXPECT_TRUE(copy->IsFieldModified(1));
  EXPECT_EQ(r->GetFieldStamp(1), copy->GetFieldStamp(1));
  EXPECT_EQ(42, V(copy->GetFieldValue(1, false))->GetLong8());

  r = Ref<CDBZkRecord>();
  EXPECT_EQ(kLockByOther, LockSeenByOther());  // the stacked copy still holds it
  copy->LeaveStack();
  EXPECT_FALSE(copy->IsOnStack());
  EXPECT_EQ(kLockByOther, LockSeenByOther());
  ASSERT_TRUE(copy->Save(&err)) << err;
  EXPECT_EQ(42, Stored());
  copy = Ref<CDBZkRecord>();
  EXPECT_EQ(kLockNone, LockSeenByOther());
}

TEST_F(RecordStack, CopyOfReadOnlyRecordStaysReadOnlyAndTakesNoLock) {
  VError err = VE_OK;
  Ref<CDBZkRecord> theirs(table->LoadRecord(recno, true, other.Get(), &err));
  Ref<CDBZkRecord> mine(table->LoadRecord(recno, true, ctx.Get(), &err));
  ASSERT_TRUE(mine && mine->IsReadOnly());
  Ref<CDBZkRecord> copy(mine->CopyForStack());
  EXPECT_TRUE(copy->IsReadOnly());
  EXPECT_FALSE(copy->Save(&err));
  theirs = Ref<CDBZkRecord>();
  mine = Ref<CDBZkRecord>();
  EXPECT_EQ(kLockNone, LockSeenByOther());
}

TEST_F(RecordStack, HandOverMovesValuesAndLockToTheDestination) {
  VError err = VE_OK;
  Ref<CDBZkRecord> stacked;
  {
    Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx.Get(), &err));
    V(r->GetFieldValue(1, true))->FromLong8(99);
    stacked = Ref<CDBZkRecord>(r->CopyForStack());
  }
  Ref<CDBZkRecord> current(table->NewRecord(ctx.Get(), &err));
  ASSERT_TRUE(current) << err;
  ASSERT_EQ(VE_OK, stacked->HandOverTo(current.Get()));
  EXPECT_TRUE(stacked->IsReadOnly());
  EXPECT_FALSE(stacked->Save(&err));
  EXPECT_EQ(recno, current->GetRecordNumber());
  EXPECT_FALSE(current->IsNew());
  EXPECT_FALSE(current->IsReadOnly());
  EXPECT_TRUE(current->IsFieldModified(1));
  EXPECT_EQ(99, V(current->GetFieldValue(1, false))->GetLong8());

  stacked = Ref<CDBZkRecord>();
  EXPECT_EQ(kLockByOther, LockSeenByOther());
  ASSERT_TRUE(current->Save(&err)) << err;
  EXPECT_EQ(99, Stored());
  EXPECT_EQ(1, table->CountRecords(ctx.Get()));  // the new record was replaced, never saved
  current = Ref<CDBZkRecord>();
  EXPECT_EQ(kLockNone, LockSeenByOther());
}

TEST_F(RecordStack, HandOverRefusesSelfOtherTableAndNull) {
  VError err = VE_OK;
  Ref<CDBZkTable> t2(base->CreateTable(u"U", &err));
  ASSERT_TRUE(t2) << err;
  Ref<CDBZkRecord> r(table->LoadRecord(recno, true, ctx.Get(), &err));
  Ref<CDBZkRecord> elsewhere(t2->NewRecord(ctx.Get(), &err));
  ASSERT_TRUE(r && elsewhere);
  EXPECT_EQ(DBZkError(kErrBadArgument), r->HandOverTo(r.Get()));
  EXPECT_EQ(DBZkError(kErrBadArgument), r->HandOverTo(elsewhere.Get()));
  EXPECT_EQ(DBZkError(kErrBadArgument), r->HandOverTo(nullptr));
  EXPECT_FALSE(r->IsReadOnly());  // a refused hand-over changes nothing
  EXPECT_EQ(kLockByOther, LockSeenByOther());
}

}  // namespace
}  // namespace dbmg::test
