// Array and BLOB accessors over a cell that a test source holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "language/runtime/Accessors.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

using namespace runtime_test;

namespace {

// A variable stand-in: declared (kind fixed) or not (may change kind).
class CellSource : public VDataSource_value {
 public:
  CellSource(ValueCell* cell, bool declared) : VDataSource_value(cell, kSourceConvert, !declared), fDeclared(declared) {}
  bool IsRetypable() override { return !fDeclared; }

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

}  // namespace
