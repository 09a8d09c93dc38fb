// Array and BLOB accessors over a cell that a test source holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "language/runtime/Accessors.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VValue.h"
#include "platform/mosa/graphics/VPicture.h"

using namespace runtime_test;

namespace {

// A variable stand-in: declared (kind fixed) or not (may change kind).
class CellSource : public VDataSource_value {
 public:
  CellSource(ValueCell* cell, bool declared) : VDataSource_value(cell, kSourceConvert, !declared), fDeclared(declared) {}
  bool IsRetypable() override { return !fDeclared; }
  int32_t SetValue(ValueCell& cell, int32_t mode) override {
    ++writes;
    return VDataSource_value::SetValue(cell, mode);
  }
  void Touch() override { ++touches; }
  int32_t writes = 0;
  int32_t touches = 0;

 private:
  bool fDeclared;
};

struct Owned {
  ValueCell cell;
  ~Owned() { ClearValueCell(cell); }
};

ValueCell Blob(int32_t size) {
  ValueCell c;
  c.SetKind(kValueBlob);
  c.blob.size = size;
  c.blob.handle = NewHandle(size);
  for (int32_t i = 0; i < size; ++i) (*c.blob.handle)[i] = char(i + 1);
  return c;
}

class AccessorsTest : public RuntimeTest {};

TEST_F(AccessorsTest, LongElementsCheckTheirRange) {
  Owned v;
  ASSERT_EQ(NewLongArrayValue(v.cell, 3), 0);
  auto* source = new CellSource(&v.cell, true);
  {
    VDataSource_array array(source);
    EXPECT_EQ(CountLoadedAccessors(), 0);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(CountLoadedAccessors(), 1);
    struct Case {
      int32_t k;
      int32_t status;
    } cases[] = {{0, 0}, {3, 0}, {4, kSourceOutOfRange}, {-1, kSourceOutOfRange}};
    for (const Case& c : cases) EXPECT_EQ(array.SetLongElement(c.k, 7), c.status) << c.k;
  }
  source->Release();
  EXPECT_EQ(CountLoadedAccessors(), 0);
  int32_t* elements = reinterpret_cast<int32_t*>(ArrayElementAddress(v.cell, 0));
  EXPECT_EQ(GetArrayValueCount(v.cell), 3);
  EXPECT_EQ(elements[0], 7);
  EXPECT_EQ(elements[1], 0);
  EXPECT_EQ(elements[3], 7);
  // Nothing to load: count 0, no array.
  VDataSource_array none(nullptr);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_FALSE(none.HoldsArray());
}

TEST_F(AccessorsTest, ResizeAppendsKeepsRebuildsOrRefuses) {
  struct Case {
    const char* what;
    uint8_t arrayKind;
    bool declared;
    int32_t count;
    uint8_t elementKind;
    bool clear;
    int32_t status;
    uint8_t kindAfter;
    int32_t countAfter;
  } cases[] = {
      {"grow text", kValueTextArray, true, 10, kValueUndefined, false, 0, kValueTextArray, 10},
      {"shrink text", kValueTextArray, true, 2, kValueUndefined, false, 0, kValueTextArray, 2},
      {"clear text", kValueTextArray, true, 10, kValueUndefined, true, 0, kValueTextArray, 10},
      {"text on declared longs", kValueLongArray, true, 3, kValueText, false, kSourceWrongKind, kValueLongArray, 4},
      {"text on undeclared longs", kValueLongArray, false, 3, kValueText, false, 0, kValueTextArray, 3},
  };
  for (const Case& c : cases) {
    Owned v;
    ASSERT_EQ(NewArrayValue(v.cell, c.arrayKind, 0, 4), 0);
    auto* source = new CellSource(&v.cell, c.declared);
    {
      VDataSource_array array(source);
      EXPECT_EQ(array.Resize(c.count, c.elementKind, 0, c.clear), c.status) << c.what;
    }
    EXPECT_EQ(CountLoadedAccessors(), 0) << c.what;
    source->Release();
    EXPECT_EQ(v.cell.Kind(), c.kindAfter) << c.what;
    EXPECT_EQ(GetArrayValueCount(v.cell), c.countAfter) << c.what;
  }
}

TEST_F(AccessorsTest, BooleanElementNineIsBitOneOfByteOne) {
  Owned v;
  ASSERT_EQ(NewBooleanArrayValue(v.cell, 12), 0);
  auto* source = new CellSource(&v.cell, true);
  {
    VDataSource_array array(source);
    EXPECT_EQ(array.SetBooleanElement(9, true), 0);
  }
  source->Release();
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(*v.cell.array.block);
  EXPECT_EQ(bits[1], 0x02);
  EXPECT_EQ(bits[0], 0);
}

TEST_F(AccessorsTest, BlobBytesAndTheirBounds) {
  struct Case {
    const char* what;
    int32_t op;  // 0 read, 1 write, 2 delete
    int32_t offset;
    int32_t length;
    int32_t status;
    int32_t sizeAfter;
  } cases[] = {
      {"read past the end", 0, 10, 5, kSourceNotApplicable, 12},
      {"read inside", 0, 2, 10, 0, 12},
      {"write past the end", 1, 20, 4, 0, 24},
      {"delete past the end", 2, 4, 100, 0, 4},
      {"delete inside", 2, 4, 2, 0, 10},
      {"negative offset", 0, -1, 2, kSourceNotApplicable, 12},
      {"negative length", 1, 2, -2, kSourceNotApplicable, 12},
      {"overflowing sum", 1, INT32_MAX - 1, 4, kSourceNotApplicable, 12},
      {"overflowing read", 0, INT32_MAX, 2, kSourceNotApplicable, 12},
  };
  for (const Case& c : cases) {
    Owned v;
    v.cell = Blob(12);
    auto* source = new CellSource(&v.cell, true);
    {
      VDataSource_blob blob(source);
      uint8_t buffer[16] = {};
      uint8_t bytes[4] = {0xA, 0xB, 0xC, 0xD};
      int32_t status = c.op == 0 ? blob.ReadBytes(c.offset, buffer, c.length)
                       : c.op == 1 ? blob.WriteBytes(c.offset, bytes, c.length)
                                   : blob.DeleteBytes(c.offset, c.length);
      EXPECT_EQ(status, c.status) << c.what;
    }
    source->Release();
    EXPECT_EQ(v.cell.blob.size, c.sizeAfter) << c.what;
    if (std::strcmp(c.what, "write past the end") == 0) {
      for (int32_t i = 12; i < 20; ++i) EXPECT_EQ((*v.cell.blob.handle)[i], 0) << i;
      EXPECT_EQ(uint8_t((*v.cell.blob.handle)[20]), 0xA);
    }
    if (std::strcmp(c.what, "delete inside") == 0) EXPECT_EQ((*v.cell.blob.handle)[4], 7);
  }
}

TEST_F(AccessorsTest, StandaloneAccessorGivesItsValueAway) {
  VDataSource_array array(kValueLongArray, 0);
  EXPECT_TRUE(array.HoldsArray());
  EXPECT_EQ(array.GetCount(), 0);
  ValueCell out;
  EXPECT_EQ(array.TakeValue(out), 0);
  EXPECT_EQ(out.Kind(), kValueLongArray);
  EXPECT_FALSE(array.HoldsArray());
  ClearValueCell(out);
  VDataSource_array over(nullptr);
  EXPECT_EQ(over.TakeValue(out), kSourceNotApplicable);
}

TEST_F(AccessorsTest, RetypeKeepsOrRebuildsTheArray) {
  struct Case {
    const char* what;
    bool declared;
    uint8_t kind;
    int32_t status;
    uint8_t kindAfter;
    int32_t countAfter;
    int32_t writes;
  } cases[] = {
      {"same kind: rewritten as it is", true, kValueLongArray, 0, kValueLongArray, 4, 1},
      {"text on a declared long array", true, kValueTextArray, kSourceWrongKind, kValueLongArray, 4, 0},
      {"text on an undeclared long array", false, kValueTextArray, 0, kValueTextArray, 0, 1},
  };
  for (const Case& c : cases) {
    Owned v;
    ASSERT_EQ(NewLongArrayValue(v.cell, 4), 0);
    auto* source = new CellSource(&v.cell, c.declared);
    {
      VDataSource_array array(source);
      EXPECT_EQ(array.Retype(c.kind, 0), c.status) << c.what;
    }
    EXPECT_EQ(source->writes, c.writes) << c.what;
    source->Release();
    EXPECT_EQ(v.cell.Kind(), c.kindAfter) << c.what;
    EXPECT_EQ(GetArrayValueCount(v.cell), c.countAfter) << c.what;
  }
}

TEST_F(AccessorsTest, ElementsOfEachKindReadBackWhatWasWritten) {
  Owned dates, texts, strings, unicode, pointers, longs, reals, integers, long8s;
  ASSERT_EQ(NewDateArrayValue(dates.cell, 2), 0);
  ASSERT_EQ(NewTextArrayValue(texts.cell, 2), 0);
  ASSERT_EQ(NewStringArrayValue(strings.cell, 5, 2), 0);
  ASSERT_EQ(NewUnicodeTextArrayValue(unicode.cell, 2), 0);
  ASSERT_EQ(NewPointerArrayValue(pointers.cell, 2), 0);
  ASSERT_EQ(NewLongArrayValue(longs.cell, 2), 0);
  ASSERT_EQ(NewRealArrayValue(reals.cell, 2), 0);
  ASSERT_EQ(NewIntegerArrayValue(integers.cell, 2), 0);
  ASSERT_EQ(NewArrayValue(long8s.cell, kValueLong8Array, 0, 2), 0);
  auto open = [](Owned& o) { return new CellSource(&o.cell, true); };
  // Texts: every text array kind; the fixed-width one cuts to its width.
  struct TextCase {
    Owned* array;
    const char* expected;
  } textCases[] = {{&texts, "hello world"}, {&strings, "hello"}, {&unicode, "hello world"}};
  for (const TextCase& c : textCases) {
    auto* source = open(*c.array);
    {
      VDataSource_array array(source);
      EXPECT_EQ(array.SetTextElement(2, mosa::VString("hello world")), 0);
      mosa::VString back;
      EXPECT_EQ(array.GetTextElement(2, back), 0);
      EXPECT_EQ(back.ToUTF8(), c.expected);
      uint8_t p[4];
      EXPECT_EQ(array.GetStringElement(2, p, 4), 0);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "hel");
      EXPECT_EQ(array.GetTextElement(3, back), kSourceOutOfRange);
      EXPECT_TRUE(array.AcceptsElementKind(kValueUnicode));
      EXPECT_FALSE(array.AcceptsElementKind(kValueLong));
    }
    EXPECT_EQ(source->touches, 1);
    source->Release();
  }
  {
    auto* source = open(dates);
    VDataSource_array array(source);
    EXPECT_EQ(array.SetDateElement(1, DateValue{3, 4, 2020}), 0);
    DateValue d{};
    EXPECT_EQ(array.GetDateElement(1, d), 0);
    EXPECT_EQ(d.year, 2020);
    EXPECT_EQ(array.SetTextElement(1, mosa::VString("x")), kSourceWrongKind);
    source->Release();
  }
  {
    auto* source = open(pointers);
    VDataSource_array array(source);
    PointerRecord r{};
    r.bytes[0] = 1;
    r.bytes[41] = 9;
    EXPECT_EQ(array.SetPointerElement(2, r), 0);
    PointerRecord back{};
    EXPECT_EQ(array.GetPointerElement(2, back), 0);
    EXPECT_EQ(std::memcmp(back.bytes, r.bytes, kPointerRecordSize), 0);
    source->Release();
  }
  // Numbers: words keep the low 16 bits of a long; reals are truncated.
  {
    auto* source = open(longs);
    VDataSource_array array(source);
    EXPECT_EQ(array.SetLongElement(1, 70000), 0);
    int16_t w = 0;
    EXPECT_EQ(array.GetWordElement(1, w), 0);
    EXPECT_EQ(w, int16_t(70000 & 0xFFFF));
    EXPECT_EQ(array.SetWordElement(2, -3), 0);
    int64_t l8 = 0;
    EXPECT_EQ(array.GetLong8Element(2, l8), 0);
    EXPECT_EQ(l8, -3);
    source->Release();
  }
  {
    auto* source = open(integers);
    VDataSource_array array(source);
    EXPECT_EQ(array.SetRealElement(1, 2.9), 0);
    int32_t v = 0;
    EXPECT_EQ(array.GetLongElement(1, v), 0);
    EXPECT_EQ(v, 2);
    source->Release();
  }
  {
    auto* source = open(long8s);
    VDataSource_array array(source);
    EXPECT_EQ(array.SetLong8Element(2, int64_t(1) << 40), 0);
    int64_t back = 0;
    EXPECT_EQ(array.GetLong8Element(2, back), 0);
    EXPECT_EQ(back, int64_t(1) << 40);
    EXPECT_EQ(array.SetPictureElement(1, mosa::VPicture()), kSourceMemory);
    source->Release();
  }
  {
    auto* source = open(reals);
    VDataSource_array array(source);
    int32_t position = 0;
    EXPECT_EQ(array.FindTextElement(mosa::VString("a"), 0, position), kSourceWrongKind);
    EXPECT_EQ(position, -1);
    source->Release();
  }
}

TEST_F(AccessorsTest, SearchAndStatisticsRunOverTheLoadedArray) {
  Owned v;
  ASSERT_EQ(NewLongArrayValue(v.cell, 3), 0);
  for (int32_t i = 1; i <= 3; ++i) {
    int32_t e = i == 2 ? 7 : 5;
    std::memcpy(ArrayElementAddress(v.cell, i), &e, 4);
  }
  auto* source = new CellSource(&v.cell, true);
  {
    VDataSource_array array(source);
    ValueCell five;
    five.SetKind(kValueLong);
    five.longint.value = 5;
    int32_t position = 0;
    EXPECT_EQ(array.FindElement(five, 2, position, 0), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(array.FindElement(five, 1, position, 1), 0);
    EXPECT_EQ(position, 2);  // the number of matches
    mosa::VValueSingle* out = nullptr;
    EXPECT_EQ(array.ComputeAggregate(1, 0, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetReal(), 17.0);
    delete out;
    EXPECT_EQ(array.FindTextElement(mosa::VString("a"), 0, position), kSourceWrongKind);
  }
  source->Release();
}

TEST_F(AccessorsTest, BlobHandlesAreTakenOverOrCopied) {
  // The BLOB's own handle, resized by the caller: the size follows it.
  {
    Owned v;
    v.cell = Blob(12);
    auto* source = new CellSource(&v.cell, true);
    {
      VDataSource_blob blob(source);
      Handle own = nullptr;
      ASSERT_EQ(blob.GetBlobHandle(own), 0);
      ASSERT_EQ(own, v.cell.blob.handle);
      SetHandleSize(own, 20);
      EXPECT_EQ(blob.SetBlobHandle(own, true), 0);
    }
    source->Release();
    EXPECT_EQ(v.cell.blob.size, 20);
  }
  // Another handle: handed over, or copied so that the caller keeps its own.
  for (bool handOver : {true, false}) {
    Owned v;
    v.cell = Blob(12);
    auto* source = new CellSource(&v.cell, true);
    Handle h = NewHandle(3);
    {
      VDataSource_blob blob(source);
      EXPECT_EQ(blob.SetBlobHandle(h, handOver), 0);
    }
    source->Release();
    EXPECT_EQ(v.cell.blob.size, 3) << handOver;
    EXPECT_EQ(v.cell.blob.handle == h, handOver);
    if (!handOver) DisposeHandle(h);
  }
  // Clearing and sizing.
  Owned v;
  v.cell = Blob(12);
  auto* source = new CellSource(&v.cell, true);
  {
    VDataSource_blob blob(source);
    EXPECT_EQ(blob.ClearBlob(), 0);
    EXPECT_EQ(blob.GetSize(), 0);
    EXPECT_EQ(blob.SetSize(5, true, 0xEE), 0);
    uint8_t byte = 0;
    EXPECT_EQ(blob.ReadBytes(4, &byte, 1), 0);
    EXPECT_EQ(byte, 0xEE);
  }
  source->Release();
  EXPECT_EQ(v.cell.blob.size, 5);
}

TEST_F(AccessorsTest, AppendsGrowTheArrayByOneElementOfItsKind) {
  struct Case {
    const char* what;
    uint8_t kind;
    int32_t (*append)(VDataSource_array&);
    int32_t status;
    double expected;  // element 1 read as a real, or -1 when not read
  } cases[] = {
      {"number to longs", kValueLongArray, [](VDataSource_array& a) { return a.AppendNumber(7); }, 0, 7},
      {"real rounded to integers", kValueIntegerArray, [](VDataSource_array& a) { return a.AppendReal(2.5); }, 0, 3},
      {"real to reals", kValueRealArray, [](VDataSource_array& a) { return a.AppendReal(2.5); }, 0, 2.5},
      {"number to booleans", kValueBooleanArray, [](VDataSource_array& a) { return a.AppendNumber(5); }, 0, -1},
      {"date to longs", kValueLongArray,
       [](VDataSource_array& a) { return a.AppendDate(DateValue{1, 1, 2000}); }, kSourceWrongKind, -1},
      {"text to texts", kValueTextArray, [](VDataSource_array& a) { return a.AppendText(mosa::VString("t")); }, 0, -1},
      {"pointer to pointers", kValuePointerArray,
       [](VDataSource_array& a) { return a.AppendPointer(PointerRecord{}); }, 0, -1},
      {"pointer to reals", kValueRealArray,
       [](VDataSource_array& a) { return a.AppendPointer(PointerRecord{}); }, kSourceWrongKind, -1},
  };
  for (const Case& c : cases) {
    Owned v;
    ASSERT_EQ(NewArrayValue(v.cell, c.kind, 0, 0), 0) << c.what;
    auto* source = new CellSource(&v.cell, true);
    {
      VDataSource_array array(source);
      EXPECT_EQ(c.append(array), c.status) << c.what;
      if (c.expected >= 0) {
        double d = 0;
        EXPECT_EQ(array.GetRealElement(1, d), 0) << c.what;
        EXPECT_EQ(d, c.expected) << c.what;
      }
    }
    EXPECT_EQ(source->writes, c.status == 0 ? 1 : 0) << c.what;
    source->Release();
    EXPECT_EQ(GetArrayValueCount(v.cell), c.status == 0 ? 1 : 0) << c.what;
  }
}

TEST_F(AccessorsTest, BooleansFilledAndWalkedInPlace) {
  Owned v;
  ASSERT_EQ(NewBooleanArrayValue(v.cell, 10), 0);
  auto* source = new CellSource(&v.cell, true);
  {
    VDataSource_array array(source);
    EXPECT_EQ(array.FillBooleans(0xFF), 0);
    int16_t result = 0;
    EXPECT_EQ(array.ApplyToBooleans([](void*, int32_t count, void*) { return int16_t(count); }, nullptr, result), 0);
    EXPECT_EQ(result, 11);  // elements 0 to 10
    EXPECT_EQ(array.ApplyToReals([](void*, int32_t, void*) { return int16_t(1); }, nullptr, result), kSourceWrongKind);
    bool bit = false;
    EXPECT_EQ(array.GetBooleanElement(10, bit), 0);
    EXPECT_TRUE(bit);
  }
  EXPECT_EQ(source->touches, 1);  // elements changed in place: touched, not rewritten
  EXPECT_EQ(source->writes, 0);
  source->Release();
}

}  // namespace
