// Query lines, their stored form, typed query values and query settings.
#include <gtest/gtest.h>

#include "database/queries/VQueryLines.h"
#include "database/tests/EngineTestSupport.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"

namespace dbtest {
namespace {

ValueCell LongCell(int32_t v) {
  ValueCell c;
  c.SetKind(kValueLong);
  c.longint.value = v;
  return c;
}

class QueryLinesTest : public EngineTest {
 protected:
  void TearDown() override {
    MacMemorySetFailAfter(-1);
    EngineTest::TearDown();
  }
};

TEST_F(QueryLinesTest, TheFirstLineAllocatesAndClearEmpties) {
  VQueryLines lines;
  EXPECT_EQ(lines.GetLinesHandle(), nullptr);
  ASSERT_EQ(lines.AddLine(kTableA, kL, kQueryOpEqual, kQueryConjNone, LongCell(5)), noErr);
  EXPECT_NE(lines.GetLinesHandle(), nullptr);
  EXPECT_NE(lines.GetPathsHandle(), nullptr);
  ValueCell text;
  ASSERT_EQ(SetUnicodeTextValue(mosa::VString("abc"), text), 0);
  ASSERT_EQ(lines.AddLine(kTableA, kT, kQueryOpContains, kQueryConjOr, text), noErr);
  ClearValueCell(text);  // the line keeps its own copy
  EXPECT_EQ(lines.GetCount(), 2);
  mosa::VString copy;
  ASSERT_TRUE(GetValueCellText(lines.Line(2)->value, copy));
  EXPECT_EQ(copy.ToUTF8(), "abc");
  lines.Clear();
  EXPECT_EQ(lines.GetCount(), 0);
  EXPECT_EQ(lines.GetLinesHandle(), nullptr);
  EXPECT_EQ(lines.GetPathsHandle(), nullptr);
}

TEST_F(QueryLinesTest, GetLineOutsideTheLinesLeavesItsOutputs) {
  VQueryLines lines;
  lines.AddLine(0, kL, kQueryOpGreater, kQueryConjAnd, LongCell(7));
  for (int32_t n : {0, 2, -1}) {
    oldmosa::VDBZkTableProxy* proxy = reinterpret_cast<oldmosa::VDBZkTableProxy*>(0x10);
    int16_t field = 77;
    uint8_t op = 99, conjunction = 98;
    mosa::VValueSingle* value = reinterpret_cast<mosa::VValueSingle*>(0x20);
    EXPECT_FALSE(lines.GetLine(n, Table(), &proxy, &field, &op, &conjunction, &value)) << n;
    EXPECT_EQ(proxy, reinterpret_cast<oldmosa::VDBZkTableProxy*>(0x10));
    EXPECT_EQ(field, 77);
    EXPECT_EQ(op, 99);
    EXPECT_EQ(conjunction, 98);
    EXPECT_EQ(value, reinterpret_cast<mosa::VValueSingle*>(0x20));
  }
  // Table 0 is the query's table when one is given, else no table.
  oldmosa::VDBZkTableProxy* proxy = nullptr;
  int16_t field = 0;
  uint8_t op = 0, conjunction = 0;
  mosa::VValueSingle* value = nullptr;
  ASSERT_TRUE(lines.GetLine(1, Table(), &proxy, &field, &op, &conjunction, &value));
  std::unique_ptr<mosa::VValueSingle> owned(value);
  EXPECT_EQ(proxy, Proxy());
  EXPECT_EQ(field, kL);
  EXPECT_EQ(op, kQueryOpGreater);
  EXPECT_EQ(conjunction, kQueryConjAnd);
  EXPECT_EQ(value->GetLong(), 7);
  ASSERT_TRUE(lines.GetLine(1, nullptr, &proxy, &field, &op, &conjunction, &value));
  owned.reset(value);
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(field, 0);
}

TEST_F(QueryLinesTest, HopsStoreANegativeFieldAndResolveInsideTheSubtable) {
  VQueryLines lines;
  int16_t hops[5] = {2, 0, 0, 0, 0};
  lines.AddLineWithPath(kTableA, 3, kQueryOpEqual, 0, LongCell(1), 1, hops);
  EXPECT_EQ(lines.Line(1)->field, -3);
  EXPECT_EQ(lines.Path(1)->hops, 1);
  EXPECT_EQ(lines.Path(1)->words[0], 2);
  // Field 3 of A holds no subtable: the path leads nowhere.
  oldmosa::VDBZkTableProxy* proxy = Proxy();
  int16_t field = -1;
  mosa::VValueSingle* value = nullptr;
  lines.GetLine(1, nullptr, &proxy, &field, nullptr, nullptr, &value);
  delete value;
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(field, 0);
}

TEST_F(QueryLinesTest, AdoptingItsOwnHandlesOnlyChangesTheCount) {
  VQueryLines lines;
  lines.AddLine(kTableA, kL, kQueryOpEqual, 0, LongCell(1));
  lines.AddLine(kTableA, kL, kQueryOpEqual, kQueryConjOr, LongCell(2));
  Handle own = lines.GetLinesHandle();
  Handle paths = lines.GetPathsHandle();
  // The editor cut the last line (a long value owns nothing).
  lines.AdoptLines(1, own, paths);
  EXPECT_EQ(lines.GetLinesHandle(), own);
  EXPECT_EQ(lines.GetPathsHandle(), paths);
  EXPECT_EQ(lines.GetCount(), 1);
  // Other handles replace the own ones.
  // Handles the editor made replace the own ones.
  Handle l2 = NewHandleClear(Size(sizeof(QueryLineRecord)));
  Handle p2 = NewHandleClear(Size(sizeof(QueryLinePath)));
  auto* record = reinterpret_cast<QueryLineRecord*>(*l2);
  record->field = kT;
  record->table = kTableA;
  record->value = LongCell(3);
  lines.AdoptLines(1, l2, p2);
  EXPECT_EQ(lines.Line(1)->field, kT);
}

TEST_F(QueryLinesTest, ALineThatCannotGrowIsNotCounted) {
  VQueryLines lines;
  lines.AddLine(kTableA, kL, kQueryOpEqual, 0, LongCell(1));
  MacMemorySetFailAfter(0);
  EXPECT_EQ(lines.AddLine(kTableA, kL, kQueryOpEqual, kQueryConjAnd, LongCell(2)), memFullErr);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(lines.Line(1)->value.longint.value, 1);
  EXPECT_EQ(lines.AddLine(kTableA, kL, kQueryOpEqual, kQueryConjAnd, LongCell(2)), noErr);
  EXPECT_EQ(lines.GetCount(), 2);
}

TEST_F(QueryLinesTest, TheStoredLineIs270BytesFieldByField) {
  VQueryLines lines;
  ValueCell s;
  s.SetKind(kValueString);
  s.str.chars[0] = 3;
  std::memcpy(s.str.chars + 1, "xyz", 3);
  lines.AddLine(kTableB, kName, kQueryOpNotEqual, kQueryConjExcept, s);
  uint8_t stored[kStoredQueryLineSize];
  StoreQueryLine(*lines.Line(1), stored);
  int16_t field, table;
  std::memcpy(&field, stored, 2);
  std::memcpy(&table, stored + 2, 2);
  EXPECT_EQ(field, kName);
  EXPECT_EQ(table, kTableB);
  EXPECT_EQ(stored[4], kQueryOpNotEqual);
  EXPECT_EQ(stored[6], kValueString);
  EXPECT_EQ(stored[8], 3);
  EXPECT_EQ(stored[266], kQueryConjExcept);
  EXPECT_EQ(stored[267] | stored[268], 0);
  QueryLineRecord back;
  LoadQueryLine(stored, back);
  EXPECT_EQ(back.field, kName);
  EXPECT_EQ(back.op, kQueryOpNotEqual);
  EXPECT_EQ(back.conjunction, kQueryConjExcept);
  EXPECT_EQ(back.value.Kind(), kValueString);
  EXPECT_EQ(std::memcmp(back.value.str.chars, s.str.chars, 4), 0);
}

TEST(QueryValueText, KindsParseAsTheEditorAsks) {
  ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
  ValueCell out;
  ParseQueryValueText(mosa::VString("70000"), kValueInteger, out);
  EXPECT_EQ(out.Kind(), kValueInteger);
  EXPECT_EQ(out.integer.value, int16_t(70000 & 0xFFFF));
  ParseQueryValueText(mosa::VString("70000"), kValueLong, out);
  EXPECT_EQ(out.longint.value, 70000);
  for (uint8_t kind : {kValueString, kValueText, kValueFixedString, kValueUnicode}) {
    ParseQueryValueText(mosa::VString("word"), kind, out);
    EXPECT_EQ(out.Kind(), kValueUnicode) << int(kind);
  }
  ClearValueCell(out);
  ParseQueryValueText(mosa::VString("2.5"), kValueReal, out);
  EXPECT_EQ(out.Kind(), kValueReal);
  ParseQueryValueText(mosa::VString("x"), kValuePicture, out);
  EXPECT_EQ(out.Kind(), kValueUndefined);
}

TEST(QuerySettings, DestinationsAndCopies) {
  VQuerySettings s;
  EXPECT_EQ(s.GetDestination(nullptr, nullptr), kQueryToSelection);
  PointerRecord variable;
  ClearPointerRecord(variable);
  variable.SetPointerKind(1);
  variable.SetName(reinterpret_cast<const uint8_t*>("\x03vvv"));
  s.SetDestinationSet(mosa::VString("set"));
  s.SetDestinationVariable(variable);
  s.fRecordLimit = 5;
  s.fLock = 1;
  s.fInSelection = 1;
  EXPECT_EQ(s.GetChangeCount(), 2);
  PointerRecord out;
  mosa::VString name("stale");
  EXPECT_EQ(s.GetDestination(&out, &name), kQueryToVariable);
  EXPECT_EQ(std::memcmp(out.bytes, variable.bytes, kPointerRecordSize), 0);
  EXPECT_TRUE(name.IsEmpty());
  VQuerySettings copy(s);
  EXPECT_EQ(copy.GetChangeCount(), 0);
  EXPECT_EQ(copy.GetDestination(&out, nullptr), kQueryToVariable);
  EXPECT_EQ(std::memcmp(out.bytes, variable.bytes, kPointerRecordSize), 0);
  EXPECT_EQ(copy.fRecordLimit, 5);
  EXPECT_EQ(copy.fLock, 1);
  EXPECT_EQ(copy.fInSelection, 1);
  copy.SetDestinationNamedSelection(mosa::VString("sel"));
  EXPECT_EQ(copy.GetDestination(&out, &name), kQueryToNamedSelection);
  EXPECT_EQ(name.ToUTF8(), "sel");
  EXPECT_EQ(out.PointerKind(), 0);
}

}  // namespace
}  // namespace dbtest
