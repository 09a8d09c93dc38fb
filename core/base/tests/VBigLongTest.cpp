// Big integers: decimal text, arithmetic at the width, comparisons; blobs over handles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/strings/VUniString.h"
#include "core/base/values/VBigLong.h"
#include "core/base/values/VScalarValues.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

std::string TextOf(const VValue& v) {
  VStr<255> s;
  v.GetString(s, nullptr, kCurrentElement);
  char out[256];
  s.ToCString(out, sizeof out, kCharSet_Mac, nullptr);
  return out;
}

TEST(BigLong, InitialValueAndGetters) {
  VBigLong v(16, -5);
  EXPECT_EQ(v.GetLong(kCurrentElement), -5);
  EXPECT_EQ(v.GetLong8(kCurrentElement), -5);
  EXPECT_TRUE(v.GetBoolean(kCurrentElement));
  EXPECT_EQ(TextOf(v), "-5");
  EXPECT_DOUBLE_EQ(v.GetReal(kCurrentElement), -5.0);
  EXPECT_EQ(TextOf(VBigLong(16, 0)), "0");
  EXPECT_EQ(v.ReadFromStream(nullptr, 0), kErrNotImplemented);
}

TEST(BigLong, TextRoundTripsAndWraps) {
  struct Case {
    int32_t width;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {16, "100000000000000000000", "100000000000000000000"},  // 10^20
      {16, "12-3", "-123"},
      {16, "abc", "0"},
      {16, "170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
      {16, "170141183460469231731687303715884105728", "-170141183460469231731687303715884105728"},
      {12, "-39614081257132168796771975168", "-39614081257132168796771975168"},  // -2^95
      {12, "39614081257132168796771975168", "-39614081257132168796771975168"},   // wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    VBigLong v(c.width, 7);
    VStr<255> text(c.in);
    v.FromString(text, kCurrentElement);
    EXPECT_FALSE(v.IsNull(kCurrentElement));
    EXPECT_EQ(TextOf(v), c.out);
    // the memory form round-trips the value
    uint8_t bytes[16];
    EXPECT_EQ(v.SaveToPtr(bytes), bytes + c.width);
    VBigLong back(c.width, 0);
    EXPECT_EQ(back.LoadFromPtr(bytes), bytes + c.width);
    EXPECT_EQ(TextOf(back), c.out);
    EXPECT_EQ(back.CompareTo(v), 0);
  }
}

TEST(BigLong, ArithmeticAtTheWidth) {
  VBigLong a(16, 0), b(16, 0);
  VStr<255> t("-100000000000000000000");
  a.FromString(t, kCurrentElement);
  b.FromLong(7, kCurrentElement);
  std::unique_ptr<VBigLong> q(VBigLongInMem::DivideBytes(a, b));
  EXPECT_EQ(TextOf(*q), "-14285714285714285714");
  std::unique_ptr<VBigLong> p(VBigLongInMem::MultiplyBytes(*q, b));
  std::unique_ptr<VBigLong> r(VBigLongInMem::SubtractBytes(a, *p));
  EXPECT_EQ(TextOf(*r), "-2");
  std::unique_ptr<VBigLong> n(VBigLongInMem::NegateBytes(*r));
  EXPECT_EQ(TextOf(*n), "2");
  std::unique_ptr<VBigLong> s(VBigLongInMem::AddBytes(*n, VLong12(-3)));
  EXPECT_EQ(TextOf(*s), "-1");
  std::unique_ptr<VBigLong> z(VBigLongInMem::DivideBytes(b, VBigLong(16, 0)));
  EXPECT_EQ(TextOf(*z), "-1");  // every bit set
  EXPECT_TRUE(VBigLongInMem::IsLess(a, b));
  EXPECT_TRUE(VBigLongInMem::IsGreater(b, VLong12(-1)));
}

TEST(BigLong, ComparisonsAndTransfers) {
  EXPECT_EQ(VBigLong(16, 7).CompareTo(VBigLong(16, 9)), -1);
  EXPECT_EQ(VBigLong(16, 9).CompareTo(VLong(9)), 0);
  EXPECT_EQ(VBigLong(16, -9).CompareTo(VLong12(-9)), 0);  // narrower negatives keep their value
  VBigLong v(16, 1);
  v.FromValue(VLong(5), kCurrentElement);  // not a big integer: the bytes stay
  EXPECT_EQ(v.GetLong(kCurrentElement), 1);
  v.FromValue(VLong12(-4), kCurrentElement);
  EXPECT_EQ(v.GetLong8(kCurrentElement), -4);
  std::unique_ptr<VValue> clone(v.Clone());
  EXPECT_EQ(TextOf(*clone), "-4");
  v.FromReal(-2.75e3, kCurrentElement);
  EXPECT_EQ(TextOf(v), "-2750");
  v.FromReal(1e20, kCurrentElement);
  EXPECT_EQ(TextOf(v), "100000000000000000000");
}

TEST(Blob, HoldsItsOwnCopy) {
  const char bytes[5] = {'a', 'b', 0, 'd', 'e'};
  Handle source = NewHandle(5);
  ASSERT_NE(source, nullptr);
  std::memcpy(*source, bytes, 5);
  VBlob blob(*source, GetHandleSize(source));
  DisposeHandle(source);
  EXPECT_EQ(blob.GetLength(), 5);
  EXPECT_EQ(blob.GetValueKind(), kValueKind_Blob);
  EXPECT_FALSE(blob.IsConvertible());
  EXPECT_EQ(blob.CompareTo(blob), kValuesNotComparable);
  std::unique_ptr<VValue> clone(blob.Clone());
  auto* copy = dynamic_cast<VBlob*>(clone.get());
  ASSERT_NE(copy, nullptr);
  void* a = blob.LockData();
  void* b = copy->LockData();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(std::memcmp(a, bytes, 5), 0);
  EXPECT_EQ(std::memcmp(b, bytes, 5), 0);
  blob.UnlockData();
  copy->UnlockData();

  VBlob empty(nullptr, 0);
  EXPECT_EQ(empty.GetLength(), 0);
  VBlob refused(bytes, -1);
  EXPECT_EQ(refused.GetLength(), 0);
  EXPECT_EQ(refused.LockData(), nullptr);
  std::unique_ptr<VValue> refusedClone(refused.Clone());
  EXPECT_EQ(static_cast<VBlob*>(refusedClone.get())->LockData(), nullptr);
}

}  // namespace
}  // namespace oldmosa
