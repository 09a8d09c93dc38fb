// Value records: byte layouts, round trips, damaged data and pointer parameters.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "language/values/ArrayValues.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueRecords.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/graphics/VPicture.h"

using oldmosa::CHandleBuffer;
using values_test::BytesOf;
using values_test::HandleOf;
using values_test::ValuesTest;

namespace {

std::string Written(const ValueCell& cell, bool swap = false, int16_t* status = nullptr) {
  CHandleBuffer b;
  b.InitWrite(swap, false);
  int16_t s = WriteValueCell(b, cell);
  if (status) *status = s;
  std::string out(*b.handle, size_t(b.length));
  b.Dispose();
  return out;
}

struct Reader {
  explicit Reader(const std::string& bytes, bool swap = false) : data(HandleOf(bytes)) { b.InitRead(swap, data); }
  ~Reader() { DisposeHandle(data); }
  Handle data;
  CHandleBuffer b;
};

ValueCell PointerTo(const char* name, uint8_t scope = 1) {
  PointerRecord r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  uint8_t p[32];
  p[0] = uint8_t(std::strlen(name));
  std::memcpy(p + 1, name, p[0]);
  r.SetPointerKind(1);
  r.SetScope(scope);
  r.SetName(p);
  r.SetElementIndex(-1);
  ValueCell c;
  c.SetKind(kValuePointer);
  c.pointer.handle = NewPointerRecordHandle(r);
  return c;
}

}  // namespace

TEST_F(ValuesTest, LongTextsGoOutWholeAndComeBackCut) {
  ValueCell text;
  text.SetKind(kValueText);
  text.text.length = -1;
  text.text.handle = HandleOf(std::string(40000, 'L'));
  std::string bytes = Written(text);
  ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 40000);
  int16_t l16;
  int32_t l32;
  std::memcpy(&l16, bytes.data() + 1, 2);
  std::memcpy(&l32, bytes.data() + 3, 4);
  EXPECT_EQ(l16, -1);
  EXPECT_EQ(l32, 40000);
  Reader r(bytes);
  ValueCell back;
  ASSERT_EQ(ReadValueCell(r.b, back), 0);
  EXPECT_EQ(back.Kind(), kValueText);
  EXPECT_EQ(back.text.length, 32000);
  ClearValueCell(back);
  // 30000 bytes behind a negative length go out with a 16-bit length.
  SetHandleSize(text.text.handle, 30000);
  bytes = Written(text);
  std::memcpy(&l16, bytes.data() + 1, 2);
  EXPECT_EQ(l16, 30000);
  EXPECT_EQ(bytes.size(), 1u + 2 + 30000);
  ClearValueCell(text);
}

TEST_F(ValuesTest, ByteOrderOfRecords) {
  ValueCell l;
  InitValueCell(kValueLong, 0, l);
  l.longint.value = 1;
  EXPECT_EQ(Written(l, true), std::string("\x09\x00\x00\x00\x01", 5));
  EXPECT_EQ(Written(l, false), std::string("\x09\x01\x00\x00\x00", 5));
  // Extended reals are never reversed.
  ValueCell real;
  InitValueCell(kValueReal, 0, real);
  real.real.value = 1.0;
  EXPECT_EQ(Written(real, true), Written(real, false));
}

TEST_F(ValuesTest, KindsWithoutRecordsAndUnknownKindBytes) {
  ValueCell s;
  InitValueCell(kValueString, 0, s);
  int16_t status = 0;
  EXPECT_EQ(Written(s, false, &status), std::string(1, '\0'));
  EXPECT_EQ(status, kValueNoRecordForm);

  Reader r(std::string("\x14\x09\x07\x00\x00\x00", 6));  // kind 20, then a long 7
  ValueCell c;
  EXPECT_EQ(ReadValueCell(r.b, c), 0);
  EXPECT_EQ(c.Kind(), kValueUndefined);
  EXPECT_EQ(r.b.position, 1);
  EXPECT_EQ(ReadValueCell(r.b, c), 0);
  EXPECT_EQ(c.longint.value, 7);
}

TEST_F(ValuesTest, RecordsRoundTrip) {
  std::vector<ValueCell> cells(8);
  InitValueCell(kValueDate, 0, cells[0]);
  cells[0].date.value = DateValue{2, 3, 2009};
  InitValueCell(kValueFixedString, 12, cells[1]);
  cells[1].fixed.chars[0] = 3;
  std::memcpy(cells[1].fixed.chars + 1, "abc", 3);
  SetUnicodeTextValue(mosa::VString("unicode"), cells[2]);
  InitValueCell(kValueBlob, 0, cells[3]);
  SetBlobSize(cells[3], 4, true, 0x5A);
  ASSERT_EQ(NewStringArrayValue(cells[4], 5, 2), 0);
  std::memcpy(*cells[4].array.block + 2 + 6, "\x02hi", 3);
  ASSERT_EQ(NewBooleanArrayValue(cells[5], 9), 0);
  SetBooleanBit(cells[5].array.block, 9, true);
  ASSERT_EQ(NewTwoDimensionalArrayValue(cells[6], kValueTextArray, 0), 0);
  InitValueCell(kValueOldPicture, 0, cells[7]);
  cells[7].picture.picture->FromBytes("PICT", 4);
  for (bool swap : {false, true}) {
    CHandleBuffer w;
    w.InitWrite(swap, false);
    for (const ValueCell& c : cells) ASSERT_EQ(WriteValueCell(w, c), 0);
    w.InitRead(swap, w.handle);
    for (const ValueCell& c : cells) {
      ValueCell back;
      ASSERT_EQ(ReadValueCell(w, back), 0);
      EXPECT_EQ(back.Kind(), c.Kind());
      std::string again = Written(back, swap), original = Written(c, swap);
      EXPECT_EQ(again, original) << int(c.Kind());
      ClearValueCell(back);
    }
    w.Dispose();
  }
  // Boolean arrays write (n + 8) div 8 bytes of bits.
  EXPECT_EQ(Written(cells[5]).size(), 1u + 8 + 2);
  for (ValueCell& c : cells) ClearValueCell(c);
  ValueCell seven;
  ASSERT_EQ(NewBooleanArrayValue(seven, 7), 0);
  EXPECT_EQ(Written(seven).size(), 1u + 8 + 1);
  ClearValueCell(seven);
  // A picture without an object goes out as size 0 and comes back without one.
  ValueCell none;
  none.SetKind(kValuePicture);
  none.picture.picture = nullptr;
  EXPECT_EQ(Written(none), std::string("\x0A\x00\x00\x00\x00", 5));
  Reader r(std::string("\x03\x00\x00\x00\x00", 5));
  ValueCell back;
  ASSERT_EQ(ReadValueCell(r.b, back), 0);
  EXPECT_EQ(back.Kind(), kValuePicture);
  EXPECT_EQ(back.picture.picture, nullptr);
}

TEST_F(ValuesTest, DamagedRecordsAreRefusedWithoutSizing) {
  const std::vector<std::string> damaged = {
      std::string("\x02\x05\x00" "ab", 5),                         // text shorter than its length
      std::string("\x02\xFF\xFF\xFF\xFF\xFF\x7F", 7),             // text of 2 GB
      std::string("\x10\xFF\xFF\xFF\x7F\x00\x00\x00\x00", 9),     // long array count 2^31-1
      std::string("\x10\xFE\xFF\xFF\xFF\x00\x00\x00\x00", 9),     // negative count
      std::string("\x15\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00", 12),  // string array width 1
      std::string("\x12\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00" "a", 12),  // text array cut short
      std::string("\x0D\x00\x00\x00\x00\x00\x00\x00\x00\x09\x01\x00\x00\x00\x00\x00\x00\x00", 18),  // row of kind 9
      std::string("\x21\x00\x00\x00\x40", 5),                     // Unicode length 2^30
      std::string("\x1E\x10\x00\x00\x00" "abc", 8),               // BLOB cut short
  };
  for (const std::string& bytes : damaged) {
    Reader r(bytes);
    ValueCell c;
    EXPECT_EQ(ReadValueCell(r.b, c), kValueDataEnded) << bytes.size();
    EXPECT_EQ(c.Kind(), kValueUndefined);
  }
  // The buffer keeps its first error.
  Reader r(std::string("\x02\x05\x00", 3));
  ValueCell c;
  ReadValueCell(r.b, c);
  EXPECT_EQ(ReadValueCell(r.b, c), kValueDataEnded);
  // Memory short while reading: -108, nothing kept.
  Reader m(std::string("\x1E\x04\x00\x00\x00" "abcd", 9));
  MacMemorySetFailAfter(0);
  EXPECT_EQ(ReadValueCell(m.b, c), kValueReadMemoryShort);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(c.Kind(), kValueUndefined);
}

TEST_F(ValuesTest, PointerRecords) {
  // An empty-named variable goes out as form 0, table 0, field 0; names above 31 read as nil.
  ValueCell empty = PointerTo("");
  EXPECT_EQ(Written(empty), std::string("\x17\x00\x00\x00\x00\x00", 6));
  ClearValueCell(empty);
  ValueCell p = PointerTo("var");
  std::string bytes = Written(p);
  EXPECT_EQ(bytes, std::string("\x17\x01\x01\xFF\xFF\xFF\xFF\x03var", 11));
  Reader r(bytes);
  ValueCell back;
  ASSERT_EQ(ReadValueCell(r.b, back), 0);
  const PointerRecord* rec = PointerRecordOfHandle(back.pointer.handle);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Owner(), 0);
  EXPECT_EQ(rec->Name()[0], 3);
  ClearValueCell(back);
  ClearValueCell(p);
  std::string longName = std::string("\x17\x05\x01\x00\x00\x00\x00\x28", 8) + std::string(40, 'n');
  Reader r2(longName);
  ASSERT_EQ(ReadValueCell(r2.b, back), 0);
  EXPECT_EQ(back.Kind(), kValuePointer);
  EXPECT_EQ(back.pointer.handle, nullptr);
  EXPECT_EQ(r2.b.position, r2.b.length);

  PointerRecord cleared;
  std::memset(cleared.bytes, 7, sizeof cleared.bytes);
  ClearPointerRecord(cleared);
  EXPECT_TRUE(cleared.IsNil());
  cleared.SetTable(3);
  EXPECT_FALSE(cleared.IsNil());

  VariableItem item;
  item.name[0] = 40;
  item.elementIndex = 4;
  item.scope = 2;
  VariableDescriptor d, e;
  std::memset(d.bytes, 0, sizeof d.bytes);
  MakeVariablePointer(item, d);
  EXPECT_EQ(d.Name()[0], 31);
  EXPECT_EQ(d.SecondElementIndex(), -1);
  EXPECT_EQ(d.Scope(), 2);
  CopyVariableDescriptor(d, e);
  EXPECT_EQ(0, std::memcmp(d.bytes, e.bytes, 32 + 8 + 2));
}

namespace {
// A context whose variables are a name-to-long map.
class MapContext : public ILanguageValueContext {
 public:
  bool GetVariableValue(const PointerRecord& record, ValueCell& out) override {
    std::string name(reinterpret_cast<const char*>(record.Name() + 1), record.Name()[0]);
    auto it = values.find(name);
    if (it == values.end()) return false;
    InitValueCell(kValueLong, 0, out);
    out.longint.value = it->second;
    return true;
  }
  std::map<std::string, int32_t> values;
};
}  // namespace

TEST_F(ValuesTest, PointerParametersCarryTheirTargetOnce) {
  MapContext context;
  context.values["count"] = 42;
  ValueCell first = PointerTo("count"), second = PointerTo("count"), number;
  InitValueCell(kValueInteger, 0, number);
  number.integer.value = 3;
  CHandleBuffer b;
  b.InitWrite(false, false);
  std::vector<Handle> targets;
  ASSERT_EQ(WriteValueCellWithPointerTargets(b, first, context, targets), 0);
  ASSERT_EQ(WriteValueCellWithPointerTargets(b, number, context, targets), 0);
  ASSERT_EQ(WriteValueCellWithPointerTargets(b, second, context, targets), 0);
  std::string bytes(*b.handle, size_t(b.length));
  const std::string p1 = std::string("\x17\x01\x00\xFF\xFF\xFF\xFF\x02p1", 10);
  EXPECT_EQ(bytes, p1 + std::string("\x09\x2A\x00\x00\x00", 5) + std::string("\x08\x03\x00", 3) + p1 + "\x05");
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0], first.pointer.handle);
  EXPECT_EQ(targets[1], nullptr);
  EXPECT_EQ(targets[2], nullptr);

  b.InitRead(false, b.handle);
  ValueCell cell, target;
  ASSERT_EQ(ReadValueCellWithPointerTarget(b, cell, target), 0);
  EXPECT_EQ(target.Kind(), kValueLong);
  EXPECT_EQ(target.longint.value, 42);
  ClearValueCell(cell);
  ASSERT_EQ(ReadValueCellWithPointerTarget(b, cell, target), 0);
  EXPECT_EQ(target.Kind(), kValueUndefined);
  EXPECT_EQ(cell.integer.value, 3);
  b.Dispose();
  ClearValueCell(first);
  ClearValueCell(second);
}

TEST_F(ValuesTest, VariableRecords) {
  ILanguageValueContext context;
  VariableDescriptor d;
  std::memset(d.bytes, 0, sizeof d.bytes);
  const uint8_t name[] = {3, 'v', 'a', 'r'};
  d.SetName(name);
  d.SetScope(2);
  d.SetExtra(9);
  d.SetElementIndex(4);
  d.SetSecondElementIndex(-1);
  ValueCell value;
  InitValueCell(kValueInteger, 0, value);
  value.integer.value = 12;
  CHandleBuffer b;
  b.InitWrite(true, false);
  ASSERT_EQ(WriteVariableValueRecord(b, d, &value, context), 0);
  b.InitRead(true, b.handle);
  VariableDescriptor e;
  std::memset(e.bytes, 0, sizeof e.bytes);
  ValueCell back;
  ASSERT_EQ(ReadVariableValueRecord(b, e, &back, context), 0);
  EXPECT_EQ(0, std::memcmp(d.bytes, e.bytes, sizeof d.bytes));
  EXPECT_EQ(back.integer.value, 12);
  b.Dispose();
  // A scope code above 3 is refused and the buffer is marked ended.
  Reader r(std::string("\x07\x01" "a" "\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
  EXPECT_EQ(ReadVariableValueRecord(r.b, e, &back, context), kValueDataEnded);
  EXPECT_EQ(back.Kind(), kValueUndefined);
  EXPECT_EQ(r.b.position, r.b.length);
}
