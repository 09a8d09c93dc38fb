// Value base: kind factory, the empty value, base dispatch rules.
#include "core/base/values/VValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/base/strings/VUniString.h"
#include "core/base/values/VArrayValue.h"
#include "core/base/values/VImageData.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

TEST(NewValueOfKind, EveryKindCode) {
  // made: an empty value is built; none: the kind's class is not in the library yet;
  // string: an empty, non-null VStr<255>; scalar: a non-null value of that kind;
  // array: the typed array of that kind, empty; container: an empty picture container.
  enum Expect { kEmpty, kNone, kString, kScalar, kArray, kContainer };
  struct Case {
    int32_t kind;
    Expect expect;
  };
  const Case cases[] = {
      {0, kEmpty},   {1, kScalar},  {2, kScalar},  {3, kScalar},  {4, kScalar},    {5, kScalar},
      {6, kScalar},  {7, kScalar},  {8, kString},    {9, kEmpty},   {10, kEmpty},  {11, kEmpty},
      {12, kEmpty},  {100, kArray}, {101, kArray}, {102, kArray},  {103, kEmpty}, {104, kArray},
      {105, kArray}, {106, kArray}, {107, kArray},  {108, kEmpty}, {109, kEmpty}, {110, kContainer},
      {-1, kEmpty},  {13, kEmpty},  {99, kEmpty},  {111, kEmpty}, {INT32_MIN, kEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<VValue> v(NewValueOfKind(c.kind));
    if (c.expect == kNone) {
      EXPECT_EQ(v, nullptr);
      continue;
    }
    if (c.expect == kContainer) {
      auto* box = dynamic_cast<VPictureContainer*>(v.get());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->GetTypeCode(), kValueKind_PictureContainer);
      EXPECT_EQ(box->GetDrawnWidth(), 0);
      continue;
    }
    if (c.expect == kArray) {
      auto* a = dynamic_cast<VArrayValue*>(v.get());
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->GetValueKind(), c.kind);
      EXPECT_EQ(a->GetCount(), 0);
      EXPECT_FALSE(a->IsNull(kCurrentElement));
      continue;
    }
    if (c.expect == kString) {
      auto* s = dynamic_cast<VStr<255>*>(v.get());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->GetValueKind(), kValueKind_String);
      EXPECT_EQ(s->GetLength(), 0);
      EXPECT_FALSE(s->IsNull(kCurrentElement));
      continue;
    }
    if (c.expect == kScalar) {
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->GetValueKind(), c.kind);
      EXPECT_FALSE(v->IsNull(kCurrentElement));
      VDayMonthYear date{1, 2, 3};
      v->GetDate(date, kCurrentElement);
      EXPECT_EQ(date.day | date.month | date.year, 0);
      // a time starts at -1, every other scalar at zero
      EXPECT_EQ(v->GetLong(kCurrentElement), c.kind == kValueKind_Hour ? -1 : 0);
      continue;
    }
    ASSERT_NE(v, nullptr);
    EXPECT_NE(dynamic_cast<VEmpty*>(v.get()), nullptr);
    EXPECT_EQ(v->GetValueKind(), kValueKind_Empty);
    EXPECT_TRUE(v->IsNull(kCurrentElement));
  }
}

TEST(VEmpty, StreamFormIsTheKindCodeOnlyWithTheValueTag) {
  VEmpty empty;
  Handle tagged = nullptr;
  ASSERT_EQ(empty.WriteToHandle(tagged, kValueStreamTag), 0);
  ASSERT_NE(tagged, nullptr);
  ASSERT_EQ(GetHandleSize(tagged), 4);
  const unsigned char zeros[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(*tagged, zeros, 4), 0);

  Handle untagged = nullptr;
  ASSERT_EQ(empty.WriteToHandle(untagged, MacFourCC("TEXT")), 0);
  EXPECT_EQ(GetHandleSize(untagged), 0);

  // Reading takes nothing from the stream.
  EXPECT_EQ(empty.ReadFromHandle(tagged, kValueStreamTag), 0);
  DisposeHandle(tagged);
  DisposeHandle(untagged);
}

TEST(VEmpty, StaysNullAndCannotBeCompared) {
  VEmpty a, b;
  EXPECT_TRUE(a.IsNull(kCurrentElement));
  a.SetNull(false, kCurrentElement);
  EXPECT_TRUE(a.IsNull(kCurrentElement));
  EXPECT_EQ(a.CompareTo(b), kValuesNotComparable);
  EXPECT_EQ(a.CompareTo(a), kValuesNotComparable);
  EXPECT_FALSE(a.IsConvertible());
  EXPECT_FALSE(a.IsNumeric());
  EXPECT_FALSE(a.IsArray());

  std::unique_ptr<VValue> copy(a.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetValueKind(), kValueKind_Empty);
  EXPECT_TRUE(copy->IsNull(kCurrentElement));

  // Base getters answer zero forms.
  VDayMonthYear date{1, 2, 3};
  a.GetDate(date, kCurrentElement);
  EXPECT_EQ(date.day | date.month | date.year, 0);
  EXPECT_EQ(a.GetLong8(kCurrentElement), 0);
  EXPECT_EQ(a.GetReal(kCurrentElement), 0.0);
  char buffer[4] = {};
  EXPECT_EQ(a.SaveToPtr(buffer), buffer);
  EXPECT_EQ(a.LoadFromPtr(buffer), buffer);
  EXPECT_EQ(a.GetDataSize(), 0);
}

// Records what the base rules call on it.
class Probe : public VValueSingle {
 public:
  VValue* Clone() const override { return new Probe; }
  bool IsConvertible() const override { return true; }
  int32_t GetValueKind() const override { return kValueKind_Long; }
  int32_t CompareTo(const VValue&) const override { return 0; }
  void NotifyChange(bool changed, int32_t index) override {
    notified = changed;
    notifiedIndex = index;
  }
  void AssignValue(const VValue& source, int32_t index) override {
    assignedFrom = &source;
    assignedIndex = index;
  }
  void Clear() override { ++clears; }

  bool notified = false;
  int32_t notifiedIndex = 0;
  const VValue* assignedFrom = nullptr;
  int32_t assignedIndex = 0;
  int clears = 0;
};

TEST(VValue, BaseRulesDispatchToTheOtherValue) {
  Probe source, destination;
  source.SetNull(true, 7);
  EXPECT_TRUE(source.IsNull(kCurrentElement));
  EXPECT_TRUE(source.notified);
  EXPECT_EQ(source.notifiedIndex, 7);

  // GetValue hands the value over through the destination's AssignValue (this, -1).
  source.GetValue(destination, 3);
  EXPECT_EQ(destination.assignedFrom, &source);
  EXPECT_EQ(destination.assignedIndex, kCurrentElement);

  // CopyTo of the base clears the destination.
  source.CopyTo(destination, kCurrentElement);
  EXPECT_EQ(destination.clears, 1);
}

}  // namespace
}  // namespace oldmosa
