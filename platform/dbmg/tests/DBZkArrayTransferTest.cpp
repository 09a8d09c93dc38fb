// Selections copied into the program's arrays and back.
#include "platform/dbmg/tests/DBZkQueryFixture.h"

namespace dbmg::test {
namespace {

// Columns of values; a null field is a column of record numbers.
class FakeCollection : public DBZkCollectionManager {
public:
  explicit FakeCollection(std::vector<CDBZkField*> fields) : fFields(std::move(fields)), fCols(fFields.size()) {}
  VError SetRowCount(int64_t n, bool) override {
    for (auto& c : fCols) c.resize(size_t(n));
    return VE_OK;
  }
  int64_t GetRowCount() override { return fCols.empty() ? 0 : int64_t(fCols[0].size()); }
  int32_t GetColumnCount() override { return int32_t(fCols.size()); }
  bool AcceptsRawData() override { return true; }
  CDBZkField* GetColumnField(int32_t c) override { return fFields[size_t(c - 1)]; }
  VError SetValue(int64_t row, int32_t c, const mosa::VValue& v) override {
    if (row < 1 || row > GetRowCount()) return DBZkError(kErrBadArgument);
    mosa::VString s;
    static_cast<const mosa::VValueSingle&>(v).GetString(s);
    fCols[size_t(c - 1)][size_t(row - 1)] = v.IsNull() ? "null" : s.ToUTF8();
    return VE_OK;
  }
  int64_t GetRawValueSize(int64_t, int32_t, DBZkValueKind, bool*, VError* e) override {
    *e = DBZkError(kErrNotSupported);
    return 0;
  }
  void* GetRawValue(int64_t, int32_t, void* d, DBZkValueKind, bool*, VError* e) override {
    *e = DBZkError(kErrNotSupported);
    return d;
  }
  VError SetRawValue(int64_t, int32_t, const void*, DBZkValueKind, bool*) override {
    return DBZkError(kErrNotSupported);
  }
  VError GetValue(int64_t row, int32_t c, mosa::VValue** out, bool* made) override {
    auto* s = new mosa::VString(fCols[size_t(c - 1)][size_t(row - 1)].c_str());
    *out = s;
    *made = true;
    return VE_OK;
  }
  VError AppendValue(int32_t c, const mosa::VValue& v) override {
    fCols[size_t(c - 1)].emplace_back();
    return SetValue(int64_t(fCols[size_t(c - 1)].size()), c, v);
  }
  mosa::OsType GetSignature() override { return mosa::FourCC("caso"); }
  VError WriteToStream(mosa::VStream*) override { return DBZkError(kErrNotSupported); }

  std::vector<CDBZkField*> fFields;
  std::vector<std::vector<std::string>> fCols;
};

TEST_F(ThreeTables, RecordNumberColumnGivesNumbersAndIsNotWrittenBack) {
  CDBZkField* recnoColumn = invoices->GetRecordNumberColumn();
  ASSERT_NE(nullptr, recnoColumn);
  EXPECT_EQ(recnoColumn, invoices->GetRecordNumberColumn());
  EXPECT_EQ(0, recnoColumn->GetFieldNumber());
  EXPECT_EQ(invoices.Get(), recnoColumn->GetOwner());

  Ref<CDBZkSelection> s(invoices->NewSelection(3));
  s->FromRecordNumbers({inv[2], inv[0]});
  Ref<FakeCollection> coll(new FakeCollection({recnoColumn, F(invoices.Get(), kInvNote)}));
  ASSERT_EQ(VE_OK, s->ToArrays(coll.Get(), ctx.Get(), 1, -1, nullptr));
  EXPECT_EQ((std::vector<std::string>{std::to_string(inv[2]), std::to_string(inv[0])}), coll->fCols[0]);

  coll->fCols = {{"12345", "0"}, {"x", "y"}};
  ASSERT_EQ(VE_OK, s->FromArrays(coll.Get(), ctx.Get(), 0, 0, nullptr, nullptr));
  VError err = VE_OK;
  Ref<CDBZkRecord> r(invoices->LoadRecord(inv[2], false, ctx.Get(), &err));
  ASSERT_TRUE(r) << err;
  EXPECT_EQ(u"x", Text(r->GetFieldValue(kInvNote, false)));
  EXPECT_EQ(2, s->Count());
  EXPECT_EQ(inv[2], s->GetRecordNumberAt(1));
}

TEST_F(ThreeTables, SelectionToArraysAndBack) {
  VError err = VE_OK;
  Ref<CDBZkSelection> s(invoices->NewSelection(3));
  s->FromRecordNumbers({inv[4], inv[1], inv[0]});
  Ref<FakeCollection> coll(new FakeCollection({F(invoices.Get(), kInvNum), nullptr, F(invoices.Get(), kInvNote)}));
  ASSERT_EQ(VE_OK, s->ToArrays(coll.Get(), ctx.Get(), 2, -1, nullptr));
  EXPECT_EQ((std::vector<std::string>{"101", "100"}), coll->fCols[0]);
  EXPECT_EQ((std::vector<std::string>{std::to_string(inv[1]), std::to_string(inv[0])}), coll->fCols[1]);
  EXPECT_EQ((std::vector<std::string>{"gift wrap", "urgent delivery"}), coll->fCols[2]);

  // Back: row 1 changes the first record, row 3 is held by another context, row 4 makes a record.
  Ref<CDBZkBaseContext> other(base->NewContext(nullptr));
  Ref<CDBZkRecord> held(invoices->LoadRecord(inv[0], true, other.Get(), &err));
  ASSERT_FALSE(held->IsReadOnly());
  coll->fCols = {{"500", "501", "502", "503"}, {"0", "0", "0", "0"}, {"a", "b", "c", "d"}};
  Ref<CDBZkSet> locked(invoices->NewSet());
  ASSERT_EQ(VE_OK, s->FromArrays(coll.Get(), ctx.Get(), 0, 0, locked.Get(), nullptr));
  EXPECT_EQ(std::vector<int32_t>{inv[0]}, locked->RecordNumbers());
  ASSERT_EQ(4, s->Count());
  std::vector<std::string> notes;
  for (int64_t pos = 1; pos <= 4; ++pos) {
    Ref<CDBZkRecord> r(s->LoadRecordAt(pos, false, ctx.Get(), &err));
    notes.push_back(r ? mosa::VString(std::u16string_view(Text(r->GetFieldValue(kInvNote, false)))).ToUTF8() : "?");
  }
  EXPECT_EQ((std::vector<std::string>{"a", "b", "urgent delivery", "d"}), notes);
  EXPECT_EQ(7, invoices->CountRecords(ctx.Get()));
}

}  // namespace
}  // namespace dbmg::test
