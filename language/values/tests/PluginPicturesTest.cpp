// Pictures of values in the older plug-in form and back.
#include <gtest/gtest.h>

#include <string>

#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/PluginPictures.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/graphics/VPicture.h"

using values_test::BytesOf;
using values_test::ValuesTest;

namespace {

mosa::VPicture* MakePicture(const std::string& bytes) {
  auto* p = new mosa::VPicture();
  if (!bytes.empty()) p->FromBytes(bytes.data(), int64_t(bytes.size()));
  return p;
}

Handle Slot(const ValueCell& array, int32_t i) { return reinterpret_cast<Handle*>(*array.array.block)[i]; }
mosa::VPicture* PictureAt(const ValueCell& array, int32_t i) {
  return reinterpret_cast<mosa::VPicture**>(*array.array.block)[i];
}

std::string DataOf(const mosa::VPicture* p) {
  if (p == nullptr) return "none";
  const std::vector<uint8_t> data = p->GetData();
  return std::string(data.begin(), data.end());
}

// A picture array of elements 1..3 holding "one", nothing, "three".
ValueCell ThreePictures() {
  ValueCell a;
  EXPECT_EQ(NewPictureArrayValue(a, 0), 0);
  mosa::VPicture* one = MakePicture("one");
  mosa::VPicture* three = MakePicture("three");
  EXPECT_EQ(AppendPictureToArrayValue(a, one), 0);
  EXPECT_EQ(AppendPictureToArrayValue(a, nullptr), 0);
  EXPECT_EQ(AppendPictureToArrayValue(a, three), 0);
  delete one;
  delete three;
  delete PictureAt(a, 2);  // element 2 holds no picture at all
  reinterpret_cast<mosa::VPicture**>(*a.array.block)[2] = nullptr;
  a.array.current = 3;
  return a;
}

void DisposeSlots(ValueCell& a) {
  for (int32_t i = 0; i <= a.array.count; ++i)
    if (Slot(a, i) != nullptr) DisposeHandle(Slot(a, i));
  DisposeHandle(a.array.block);
  a.MarkUndefined();
}

}  // namespace

TEST_F(ValuesTest, PictureValuesGoOutAsHandles) {
  // An empty picture goes out as size 0 and no handle; a picture as its bytes.
  for (bool withPicture : {false, true}) {
    ValueCell c;
    c.SetKind(kValuePicture);
    c.picture.picture = withPicture ? MakePicture("PICT") : nullptr;
    bool converted = false;
    ASSERT_EQ(PictureValuesToMacHandles(c, true, &converted), 0);
    EXPECT_TRUE(converted);
    EXPECT_EQ(c.Kind(), kValuePicture);
    EXPECT_EQ(c.macPicture.size, withPicture ? 4 : 0);
    EXPECT_EQ(c.macPicture.handle != nullptr, withPicture);
    EXPECT_EQ(BytesOf(c.macPicture.handle), withPicture ? "PICT" : "");
    ASSERT_EQ(PictureValuesFromMacHandles(c, false, true, true, &converted), 0);
    ASSERT_NE(c.picture.picture, nullptr);
    EXPECT_EQ(DataOf(c.picture.picture), withPicture ? "PICT" : "");
    ClearValueCell(c);
  }
}

TEST_F(ValuesTest, PictureArraysGoOutAsHandleSlots) {
  ValueCell a = ThreePictures();
  bool converted = false;
  ASSERT_EQ(PictureValuesToMacHandles(a, true, &converted), 0);
  EXPECT_TRUE(converted);
  EXPECT_EQ(a.Kind(), kValuePictureArray);
  EXPECT_EQ(a.array.count, 3);
  EXPECT_EQ(a.array.current, 3);
  EXPECT_EQ(GetHandleSize(a.array.block), Size(4 * sizeof(Handle)));
  EXPECT_EQ(Slot(a, 0), nullptr);
  EXPECT_EQ(BytesOf(Slot(a, 1)), "one");
  EXPECT_EQ(Slot(a, 2), nullptr);
  EXPECT_EQ(BytesOf(Slot(a, 3)), "three");

  ASSERT_EQ(PictureValuesFromMacHandles(a, false, true, true, &converted), 0);
  EXPECT_EQ(a.array.count, 3);
  EXPECT_EQ(a.array.current, 3);
  EXPECT_EQ(DataOf(PictureAt(a, 1)), "one");
  EXPECT_EQ(DataOf(PictureAt(a, 2)), "");
  EXPECT_EQ(DataOf(PictureAt(a, 3)), "three");
  ClearValueCell(a);

  // Without release the source keeps its pictures; a failed block leaves the cell undefined.
  ValueCell b = ThreePictures();
  ValueCell out = b;
  ASSERT_EQ(PictureValuesToMacHandles(out, false, &converted), 0);
  EXPECT_EQ(DataOf(PictureAt(b, 1)), "one");
  DisposeSlots(out);
  out = b;
  MacMemorySetFailAfter(0);
  EXPECT_EQ(PictureValuesToMacHandles(out, false, &converted), kValueMemoryShort);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(out.Kind(), kValueUndefined);
  ClearValueCell(b);

  // Coming back, dispose frees every handle and the old block even when the new block fails.
  ValueCell c = ThreePictures();
  ASSERT_EQ(PictureValuesToMacHandles(c, true, &converted), 0);
  MacMemorySetFailAfter(0);
  EXPECT_EQ(PictureValuesFromMacHandles(c, false, true, true, &converted), kValueMemoryShort);
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(c.Kind(), kValueUndefined);
}

TEST_F(ValuesTest, PictureRowsGoOutRowByRow) {
  ValueCell grid;
  ASSERT_EQ(NewTwoDimensionalArrayValue(grid, kValuePictureArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(grid, 1, 2), 0);
  ValueCell row = GetArrayRowCell(grid, 2);
  mosa::VPicture* p = MakePicture("row2");
  ASSERT_EQ(AppendPictureToArrayValue(row, p), 0);
  delete p;
  SetArrayRowCell(grid, 2, row);
  Handle before = grid.array.block;
  bool converted = false;
  ASSERT_EQ(PictureValuesToMacHandles(grid, true, &converted), 0);
  EXPECT_TRUE(converted);
  EXPECT_NE(grid.array.block, before);
  ValueCell out = GetArrayRowCell(grid, 2);
  EXPECT_EQ(BytesOf(Slot(out, 1)), "row2");
  ASSERT_EQ(PictureValuesFromMacHandles(grid, false, true, true, &converted), 0);
  EXPECT_EQ(DataOf(PictureAt(GetArrayRowCell(grid, 2), 1)), "row2");
  ClearValueCell(grid);
}

TEST_F(ValuesTest, OtherValuesAreNotPictures) {
  ValueCell text;
  InitValueCell(kValueText, 0, text);
  SetTextFromBlocks("abc", nullptr, 3, 0, TextOf(text));
  ValueCell reals;
  ASSERT_EQ(NewTwoDimensionalArrayValue(reals, kValueRealArray, 0), 0);
  ASSERT_EQ(InsertArrayElements(reals, 1, 1), 0);
  for (ValueCell* c : {&text, &reals}) {
    ValueCell before = *c;
    bool converted = true;
    EXPECT_EQ(PictureValuesToMacHandles(*c, true, &converted), 0);
    EXPECT_FALSE(converted);
    EXPECT_EQ(std::memcmp(c->raw, before.raw, sizeof before.raw), 0);
    converted = true;
    EXPECT_EQ(PictureValuesFromMacHandles(*c, false, true, true, &converted), 0);
    EXPECT_FALSE(converted);
    EXPECT_EQ(std::memcmp(c->raw, before.raw, sizeof before.raw), 0);
    ClearValueCell(*c);
  }
}
