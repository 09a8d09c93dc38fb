#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VEmpty.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VReal.h"

namespace {

using namespace mosa;

struct KindCase {
  const char* name;
  ValueKind kind;
  std::function<VValueSingle*()> small, large;  // two values, small < large
  const char* largeText;
  size_t streamBytes;  // bytes of the large value's stream form
};

std::vector<KindCase> Kinds() {
  static const uint8_t a[] = {1, 2}, b[] = {1, 2, 0};
  return {
      {"byte", VK_BYTE, [] { return new VByte(3); }, [] { return new VByte(250); }, "250", 1},
      {"word", VK_WORD, [] { return new VWord(-32768); }, [] { return new VWord(32767); }, "32767", 2},
      {"long", VK_LONG, [] { return new VLong(-5); }, [] { return new VLong(2147483647); }, "2147483647", 4},
      {"long8", VK_LONG8, [] { return new VLong8(-(int64_t(1) << 62)); },
       [] { return new VLong8(int64_t(1) << 40); }, "1099511627776", 8},
      {"real", VK_REAL, [] { return new VReal(-0.25); }, [] { return new VReal(1e300); }, "1e+300", 8},
      {"boolean", VK_BOOLEAN, [] { return new VBoolean(false); }, [] { return new VBoolean(true); }, "true", 1},
      {"blob", VK_BLOB, [] { return new VBlobWithPtr(a, 2, true); }, [] { return new VBlobWithPtr(b, 3, true); }, "",
       4 + 3},
  };
}

TEST(ScalarValues, KindCloneCompareTextAndStream) {
  for (const KindCase& c : Kinds()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<VValueSingle> small(c.small()), large(c.large());
    EXPECT_EQ(large->GetValueKind(), c.kind);
    EXPECT_FALSE(large->IsNull());
    std::unique_ptr<VValueSingle> copy(static_cast<VValueSingle*>(large->Clone()));
    EXPECT_EQ(copy->GetValueKind(), c.kind);
    EXPECT_EQ(copy->CompareTo(*large, true), CR_EQUAL);
    EXPECT_EQ(small->CompareTo(*large, true), CR_SMALLER);
    EXPECT_EQ(large->CompareTo(*small, true), CR_BIGGER);
    VString text;
    large->GetString(text);
    EXPECT_EQ(text.ToUTF8(), c.largeText);

    // A null value sorts first and empties the value.
    copy->SetNull(true);
    EXPECT_TRUE(copy->IsNull());
    EXPECT_EQ(copy->CompareTo(*small, true), CR_SMALLER);

    // Raw form: what is written loads back; shorter data loads nothing.
    std::vector<uint8_t> raw(size_t(large->GetSpace()));
    EXPECT_EQ(large->WriteToPtr(raw.data()), raw.data() + raw.size());
    std::unique_ptr<VValue> loaded(VValueInfo::NewValue(c.kind));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->LoadFromPtr(raw.data(), raw.data() + raw.size()), raw.data() + raw.size());
    EXPECT_EQ(static_cast<VValueSingle*>(loaded.get())->CompareTo(*large, true), CR_EQUAL);
    for (size_t n = 0; n < raw.size(); ++n)
      EXPECT_EQ(loaded->LoadFromPtr(raw.data(), raw.data() + n), nullptr) << "raw cut at " << n;

    // Stream form through the kind registry, little- and big-endian.
    for (bool big : {false, true}) {
      VPtrStream out;
      ASSERT_EQ(out.OpenWriting(), VE_OK);
      if (big) out.SetBigEndian();
      ASSERT_EQ(out.PutValue(*large), VE_OK);
      ASSERT_EQ(out.CloseWriting(), VE_OK);
      EXPECT_EQ(size_t(out.GetDataSize()), 2 + c.streamBytes);
      VPtrStream in(const_cast<void*>(out.GetDataPtr()), out.GetDataSize());
      ASSERT_EQ(in.OpenReading(), VE_OK);
      if (big) in.SetBigEndian();
      std::unique_ptr<VValue> back(in.GetValue());
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(in.CloseReading(), VE_OK);
      auto* single = dynamic_cast<VValueSingle*>(back.get());
      ASSERT_NE(single, nullptr);
      EXPECT_EQ(single->CompareTo(*large, true), CR_EQUAL);

      // Every shorter form fails.
      for (int64_t n = 2; n < out.GetDataSize(); ++n) {
        StErrorContextInstaller quiet(false);
        VPtrStream cut(const_cast<void*>(out.GetDataPtr()), n);
        ASSERT_EQ(cut.OpenReading(), VE_OK);
        if (big) cut.SetBigEndian();
        std::unique_ptr<VValue> none(cut.GetValue());
        EXPECT_EQ(none, nullptr) << "cut at " << n;
        EXPECT_NE(cut.CloseReading(), VE_OK);
      }
    }
  }
}

TEST(ScalarValues, NarrowingConversionsSaturate) {
  struct Row {
    const char* what;
    std::function<int64_t()> got;
    int64_t want;
  };
  const Row rows[] = {
      {"long8 to long", [] { return VLong8(int64_t(1) << 40).GetLong(); }, 2147483647},
      {"negative long8 to word", [] { return VLong8(-100000).GetWord(); }, -32768},
      {"negative long to byte", [] { return VLong(-1).GetByte(); }, 0},
      {"real to long", [] { return VReal(1e20).GetLong(); }, 2147483647},
      {"real cut towards zero", [] { return VReal(-2.9).GetLong(); }, -2},
      {"NaN to long8", [] { return VReal(std::nan("")).GetLong8(); }, 0},
      {"huge real to long8", [] { return VReal(-1e300).GetLong8(); }, std::numeric_limits<int64_t>::min()},
      {"word from long", [] { VWord w; w.FromLong(70000); return w.Get(); }, 32767},
      {"byte from real", [] { VByte b; b.FromReal(-3.5); return b.Get(); }, 0},
      {"long from text", [] { VLong l; l.FromString(VString("  -586xyz")); return l.Get(); }, -586},
      {"long from real value", [] { VLong l; l.FromValue(VReal(41.9)); return l.Get(); }, 41},
      {"boolean from text", [] { VBoolean b; b.FromString(VString("TRUE")); return b.Get(); }, 1},
      {"boolean from zero text", [] { VBoolean b(true); b.FromString(VString("0")); return b.Get(); }, 0},
      {"real from boolean", [] { VReal r; r.FromValue(VBoolean(true)); return int64_t(r.Get()); }, 1},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got(), r.want) << r.what;
}

TEST(ScalarValues, NullSourcesMakeNullTargets) {
  VLong nullLong;
  nullLong.SetNull(true);
  VReal r(3);
  r.FromValue(nullLong);
  EXPECT_TRUE(r.IsNull());
  VLong8 l(5);
  l.FromValue(nullLong);
  EXPECT_TRUE(l.IsNull());
  EXPECT_EQ(l.Get(), 0);
  l.FromLong(4);
  EXPECT_FALSE(l.IsNull());
}

TEST(ScalarValues, RealXMLTexts) {
  VString s;
  EXPECT_EQ(VReal::RealToXMLString(std::numeric_limits<double>::infinity(), s).ToUTF8(), "INF");
  EXPECT_EQ(VReal::RealToXMLString(-std::numeric_limits<double>::infinity(), s).ToUTF8(), "-INF");
  EXPECT_EQ(VReal::RealToXMLString(std::nan(""), s).ToUTF8(), "NaN");
  EXPECT_EQ(VReal::RealToXMLString(0.1, s).ToUTF8(), "0.1");
  struct Row {
    const char* text;
    bool ok;
    double value;
  };
  const Row rows[] = {{" 1.5e2 ", true, 150}, {"-INF", true, -INFINITY}, {"+3", true, 3},
                      {"1,5", false, 0},     {"abc", false, 0},         {"", false, 0}};
  for (const Row& r : rows) {
    VReal v(7);
    EXPECT_EQ(v.FromXMLString(VString(r.text)), r.ok) << r.text;
    EXPECT_EQ(v.Get(), r.ok ? r.value : 7.0) << r.text;
  }
  VReal nan;
  EXPECT_TRUE(nan.FromXMLString(VString("NaN")));
  EXPECT_TRUE(std::isnan(nan.Get()));
  EXPECT_EQ(nan.CompareTo(VReal(-1e308), true), CR_SMALLER) << "NaN orders first";
  EXPECT_EQ(nan.CompareTo(nan, true), CR_EQUAL);
}

TEST(ScalarValues, EmptyIsAlwaysNullAndUnordered) {
  VEmpty e;
  EXPECT_TRUE(e.IsNull());
  e.SetNull(false);
  EXPECT_TRUE(e.IsNull());
  std::unique_ptr<VValue> c(e.Clone());
  EXPECT_EQ(c->GetValueKind(), VK_EMPTY);
  EXPECT_EQ(e.CompareToSameKind(&e), CR_UNRELEVANT);
  VPtrStream s;
  ASSERT_EQ(s.OpenWriting(), VE_OK);
  EXPECT_EQ(s.PutValue(e), VE_OK);
  s.CloseWriting();
  EXPECT_EQ(s.GetDataSize(), 2) << "the kind alone";
}

TEST(ScalarValues, BlobOverCallerBytesCopiesOnFirstChange) {
  uint8_t bytes[] = {10, 20, 30};
  VBlobWithPtr view(bytes, 3);
  EXPECT_EQ(view.GetDataPtr(), bytes);
  uint8_t x = 99;
  ASSERT_EQ(view.PutData(&x, 1, 5), VE_OK);
  EXPECT_NE(view.GetDataPtr(), bytes);
  EXPECT_EQ(bytes[0], 10) << "the caller's bytes stay";
  EXPECT_EQ(view.GetSize(), 6);
  uint8_t out[8] = {};
  int64_t read = 0;
  EXPECT_EQ(view.GetData(out, 8, 0, &read), VE_MOSA_STREAM_EOF);
  EXPECT_EQ(read, 6);
  const uint8_t want[] = {10, 20, 30, 0, 0, 99};
  EXPECT_EQ(std::memcmp(out, want, 6), 0);
  EXPECT_EQ(view.GetData(out, 1, 7, &read), VE_MOSA_STREAM_EOF);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(view.PutData(&x, 1, -1), VE_MOSA_INVALID_PARAMETER);
  EXPECT_EQ(view.PutData(&x, 1, std::numeric_limits<int64_t>::max()), VE_MOSA_INVALID_PARAMETER);
  ASSERT_EQ(view.SetSize(2), VE_OK);
  EXPECT_EQ(view.GetSize(), 2);
}

}  // namespace
