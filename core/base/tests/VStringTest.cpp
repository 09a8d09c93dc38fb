// String base: stream and block forms, writers, kinds, comparison, search and utilities.
#include "core/base/strings/VString.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/strings/VByteString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

using test::Bytes;
using test::Units;
using VStringTest = test::StringTest;

std::vector<uint8_t> HandleBytes(Handle h) {
  int32_t n = GetMemoryMgr()->GetHandleSize(h);
  return std::vector<uint8_t>(*h, *h + n);
}

// Native-order bytes of 32-bit and 16-bit fields, as a handle stream writes them by default.
struct ByteWriter {
  std::vector<uint8_t> bytes;
  ByteWriter& Long(int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  ByteWriter& Word(char16_t v) {
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    bytes.insert(bytes.end(), b, b + 2);
    return *this;
  }
  ByteWriter& Byte(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
};

TEST_F(VStringTest, StreamFormWithAndWithoutTheValueTag) {
  VStr<255> ab;
  ab.FromUniCString(u"ab");
  Handle tagged = nullptr;
  ASSERT_EQ(ab.WriteToHandle(tagged, kValueStreamTag), 0);
  EXPECT_EQ(HandleBytes(tagged), ByteWriter().Long(8).Long(1).Long(2).Long(2).Word('a').Word('b').Word(0).bytes);
  Handle plain = nullptr;
  ASSERT_EQ(ab.WriteToHandle(plain, 0), 0);
  EXPECT_EQ(HandleBytes(plain), ByteWriter().Long(2).Long(2).Word('a').Word('b').Word(0).bytes);
  VMacText mac;
  mac.FromCString("hi", kCharSet_Mac);
  Handle bytes = nullptr;
  ASSERT_EQ(mac.WriteToHandle(bytes, kValueStreamTag), 0);
  EXPECT_EQ(HandleBytes(bytes), ByteWriter().Long(8).Long(4).Long(2).Long(0).Byte('h').Byte('i').Byte(0).bytes);
  for (Handle h : {tagged, plain, bytes}) GetMemoryMgr()->DisposeHandle(h);
}

TEST_F(VStringTest, ReadingBackAcrossClassesAndSets) {
  // Writes the source, reads it into the target, checks the result and that the stream
  // stays in step for the value behind it.
  struct Case {
    const char* name;
    std::function<VString*()> source, target;
    VError result;
    std::u16string expected;
  };
  auto mac10 = [] {
    auto* s = new VMacText;
    s->FromCString("caf\x8E au la", kCharSet_Mac);
    return s;
  };
  auto uni300 = [] {
    auto* s = new VText;
    for (int i = 0; i < 300; ++i) s->AppendUniChar(char16_t('a' + i % 26));
    return s;
  };
  auto uni = [] {
    auto* s = new VStr<255>;
    s->FromUniCString(u"\u00E9t\u00E9");
    return s;
  };
  auto empty = [] { return new VText; };
  Case cases[] = {
      {"Mac into UTF-16", mac10, [] { return new VStr<255>; }, 0, u"caf\u00E9 au la"},
      {"300 units into 255", uni300, [] { return new VStr<255>; }, kErrMemory, u"old"},
      {"UTF-16 into ANSI", uni, [] { return new VAnsiText; }, 0, u"\u00E9t\u00E9"},
      {"own set", uni, [] { return new VText; }, 0, u"\u00E9t\u00E9"},
      {"empty", empty, [] { return new VStr<255>; }, kErrEmptyString, u""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<VString> source(c.source()), target(c.target());
    target->FromUniCString(u"old");
    Handle h = nullptr;
    {
      VHandleStream out(&h);
      ASSERT_EQ(out.OpenWriting(), 0);
      source->WriteToStream(&out, 0);
      out.PutLong(0x12345678);
      ASSERT_EQ(out.CloseWriting(true), 0);
    }
    {
      VHandleStream in(&h);
      ASSERT_EQ(in.OpenReading(), 0);
      EXPECT_EQ(target->ReadFromStream(&in, 0), c.result);
      EXPECT_EQ(in.ReadLong(), 0x12345678);
      EXPECT_EQ(in.GetError(), 0);
    }
    VText asUnicode(*target);
    EXPECT_EQ(Units(asUnicode), c.expected);
    GetMemoryMgr()->DisposeHandle(h);
  }
}

TEST_F(VStringTest, DamagedStreamsAllocateNothing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    VError result;
  } cases[] = {
      {"length beyond the data", ByteWriter().Long(0x7FFFFFF0).Long(2).Word('a').bytes, kErrEndOfData},
      {"unknown set", ByteWriter().Long(1).Long(9).Word('a').bytes, kErrBadData},
      {"cut after the length", ByteWriter().Long(3).bytes, kErrEndOfData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle h = GetMemoryMgr()->NewHandleFromData(c.bytes.data(), int32_t(c.bytes.size()));
    VText t;
    t.FromUniCString(u"keep");
    {
      VHandleStream in(&h);
      ASSERT_EQ(in.OpenReading(), 0);
      EXPECT_EQ(t.ReadFromStream(&in, 0), c.result);
    }
    EXPECT_EQ(Units(t), u"keep");
    GetMemoryMgr()->DisposeHandle(h);
  }
}

TEST_F(VStringTest, WritersIntoCallerStorage) {
  VMacStr<15> mac;
  mac.FromCString("abcdef", kCharSet_Mac);
  VStr<15> uni;
  uni.FromUniCString(u"abcdef");
  uint8_t p[8] = {};
  mac.ToPString(p, 4, kCharSet_Mac);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 5), "\x04" "abcd");
  uni.ToPString(p, 4, kCharSet_Mac);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 4), "\x03" "abc");

  VStr<15> accent;
  accent.FromUniCString(u"\u00E9\u2022");
  char c[8];
  accent.ToCString(c, 8, kCharSet_Mac, nullptr);
  EXPECT_STREQ(c, "\x8E\xA5");
  accent.ToCString(c, 2, kCharSet_Ansi, nullptr);
  EXPECT_STREQ(c, "\xE9");
  char16_t u[4];
  mac.ToUniCString(u, 4);
  EXPECT_EQ(std::u16string(u), u"abc");
  char16_t up[8];
  uni.ToUniPString(up, 3);
  EXPECT_EQ(std::u16string(up, 4), std::u16string(u"\x03" u"abc"));
  uint8_t block[16];
  EXPECT_EQ(accent.ToBlock(block, 0, 16, kCharSet_Utf8), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "\xC3\xA9\xE2\x80\xA2");
  EXPECT_EQ(mac.ToBlock(block, 0, 16, kCharSet_Unicode), 0);
  EXPECT_EQ(uni.ToBlock(block, 0, 5, kCharSet_Own), 4);  // whole units only
}

TEST_F(VStringTest, ToHandleSizes) {
  VStr<15> abc;
  abc.FromUniCString(u"abc");
  struct Case {
    int32_t set;
    bool zero;
    int32_t size;
  } cases[] = {{kCharSet_Unicode, true, 8}, {kCharSet_Unicode, false, 6}, {kCharSet_Mac, true, 4},
               {kCharSet_Utf8, false, 3}, {kCharSet_Own, false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set * 10 + c.zero);
    Handle h = abc.NewHandle(c.set, c.zero);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetMemoryMgr()->GetHandleSize(h), c.size);
    GetMemoryMgr()->DisposeHandle(h);
  }
}

TEST_F(VStringTest, OSTypesAndKinds) {
  VStr<15> s;
  s.FromUniCString(u"ab");
  EXPECT_EQ(s.GetOSType(), 0x61622020u);
  s.FromUniCString(u"TEXTmore");
  EXPECT_EQ(s.GetOSType(), 0x54455854u);
  s.FromOSType(0x54455854u);
  EXPECT_EQ(Units(s), u"TEXT");

  EXPECT_EQ(VString::NewStringOfKind(7), nullptr);
  EXPECT_EQ(VString::NewStringOfKind(0), nullptr);
  for (int32_t kind = 1; kind <= 6; ++kind) {
    std::unique_ptr<VString> made(VString::NewStringOfKind(kind));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetStringKind(), kind);
    EXPECT_EQ(made->GetLength(), 0);
    EXPECT_FALSE(made->IsNull(kCurrentElement));
  }
  std::unique_ptr<VString> text(VString::NewStringOfKind(2));
  EXPECT_NE(dynamic_cast<VText*>(text.get()), nullptr);
}

TEST_F(VStringTest, BlockFormAdvancesPastWhatWasWritten) {
  uint8_t block[600] = {};
  VMacStr<15> hi;
  hi.FromCString("hi", kCharSet_Mac);
  EXPECT_EQ(hi.GetDataSize(), 4);
  EXPECT_EQ(hi.SaveToPtr(block), block + 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "\x02hi");

  // 300 units: 255 are written, and both sides agree on where the next value starts.
  VText longText;
  for (int i = 0; i < 300; ++i) longText.AppendUniChar(u'x');
  alignas(2) uint8_t wide[1200] = {};
  void* end = longText.SaveToPtr(wide);
  EXPECT_EQ(end, wide + 2 * (255 + 2));
  VText back;
  EXPECT_EQ(back.LoadFromPtr(wide), end);
  EXPECT_EQ(back.GetLength(), 255);
  // A string too small for the stored value still steps over all of it.
  VStr<4> small;
  EXPECT_EQ(small.LoadFromPtr(wide), end);
  EXPECT_EQ(small.GetLength(), 4);
  // Packed blocks may place a UTF-16 value at an odd address.
  VStr<8> ab;
  ab.FromUniCString(u"ab");
  EXPECT_EQ(ab.SaveToPtr(wide + 1), wide + 1 + 8);
  VStr<8> read;
  EXPECT_EQ(read.LoadFromPtr(wide + 1), wide + 1 + 8);
  EXPECT_EQ(Units(read), u"ab");
}

TEST_F(VStringTest, OwnConverterServesUnicodeAppends) {
  VText own, current;
  own.SetConverter(1049);  // Cyrillic Windows set
  ASSERT_NE(own.GetConverter(), nullptr);
  own.AppendCString("\xE9", kCharSet_Ansi);
  current.AppendCString("\xE9", kCharSet_Ansi);
  EXPECT_EQ(Units(own), u"\u0439");
  EXPECT_EQ(Units(current), u"\u00E9");
  // Mac single characters always take the current manager.
  own.FromByteChar(0x8E, kCharSet_Mac);
  EXPECT_EQ(Units(own), u"\u00E9");
}

TEST_F(VStringTest, ReadingIntoATextWithoutMemorySkipsTheValue) {
  VText source;
  source.FromUniCString(u"abcdef");
  Handle h = nullptr;
  {
    VHandleStream out(&h);
    ASSERT_EQ(out.OpenWriting(), 0);
    source.WriteToStream(&out, 0);
    out.PutLong(77);
    ASSERT_EQ(out.CloseWriting(true), 0);
  }
  VText target;
  target.FromUniCString(u"x");
  {
    VHandleStream in(&h);
    ASSERT_EQ(in.OpenReading(), 0);
    MacMemorySetFailAfter(0);
    VError result = target.ReadFromStream(&in, 0);
    MacMemorySetFailAfter(-1);
    EXPECT_EQ(result, kErrMemory);
    EXPECT_EQ(in.ReadLong(), 77);
  }
  EXPECT_EQ(Units(target), u"x");
  GetMemoryMgr()->DisposeHandle(h);
}

TEST_F(VStringTest, NullAndValueSlots) {
  VStr<15> s;
  s.FromUniCString(u"abc");
  s.SetNull(true, kCurrentElement);
  EXPECT_EQ(s.GetLength(), 0);
  VText copy;
  copy.FromUniCString(u"x");
  copy.FromString(s, kCurrentElement);
  EXPECT_TRUE(copy.IsNull(kCurrentElement));
  s.Clear();
  EXPECT_FALSE(s.IsNull(kCurrentElement));
  s.FromUniCString(u"v");
  copy.AssignValue(s, kCurrentElement);
  EXPECT_EQ(Units(copy), u"v");
  EXPECT_FALSE(copy.IsNull(kCurrentElement));
  std::unique_ptr<VValue> clone(copy.Clone());
  EXPECT_EQ(clone->CompareTo(copy), 0);
}

// ---- comparison and search

TEST_F(VStringTest, CompareRules) {
  auto make = [](const char16_t* text) {
    auto s = std::make_unique<VText>();
    if (text)
      s->FromUniCString(text);
    else
      s->SetNull(true, kCurrentElement);
    return s;
  };
  struct Case {
    const char16_t *first, *second;
    bool exact;
    int32_t expected;
  } cases[] = {
      {u"abc", u"ABC", false, 0},      {u"abc", u"ABC", true, 1},   {nullptr, u"", false, -1},
      {nullptr, nullptr, false, 0},    {u"", nullptr, false, 1},    {u"ab", u"abc", false, -1},
      {u"abcdef", u"abc@", false, 0},  {u"\u00E9", u"E", false, 0}, {u"\u00E9", u"E", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.first ? "s" : "null") << c.exact);
    EXPECT_EQ(VString::Compare(*make(c.first), *make(c.second), c.exact), c.expected);
  }
  EXPECT_NE(VString::CompareWithoutWildcard(*make(u"abcdef"), *make(u"abc@"), false), 0);
  EXPECT_TRUE(GetCurrentIntlMgr()->fWildcardEnabled);  // restored
  // Across sets: an 8-bit operand is compared as UTF-16.
  VMacStr<15> mac;
  mac.FromCString("\x8E", kCharSet_Mac);
  EXPECT_EQ(VString::Compare(mac, *make(u"\u00E9"), true), 0);
  EXPECT_EQ(mac.CompareToCString("\xE9", kCharSet_Ansi, true), 0);
  EXPECT_EQ(mac.CompareToUniCString(u"\u00C9", false), 0);
}

TEST_F(VStringTest, FindAndAffixes) {
  VStr<31> s;
  s.FromUniCString(u"abcbc");
  VStr<31> bc, BC, empty, none;
  bc.FromUniCString(u"bc");
  BC.FromUniCString(u"BC");
  none.FromUniCString(u"abcd");
  struct Case {
    const VString* pattern;
    int32_t start;
    bool exact;
    int32_t expected;
  } cases[] = {{&bc, 1, true, 2}, {&bc, 3, true, 4}, {&bc, 5, true, 0}, {&BC, 1, false, 2},
               {&BC, 1, true, 0}, {&empty, 3, true, 3}, {&empty, 6, true, 0}, {&none, 1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(s.Find(*c.pattern, c.start, c.exact), c.expected);
  }
  EXPECT_FALSE(s.BeginsWith(bc, false));
  VStr<31> ab;
  ab.FromUniCString(u"ab");
  EXPECT_TRUE(s.BeginsWith(ab, true));
  EXPECT_TRUE(s.EndsWith(bc, true));
  EXPECT_TRUE(s.EndsWith(empty, true));
  VStr<31> longer;
  longer.FromUniCString(u"xabcbc");
  EXPECT_FALSE(s.EndsWith(longer, true));
  // 8-bit strings search in their UTF-16 form.
  VMacText mac;
  mac.FromCString("caf\x8E", kCharSet_Mac);
  VStr<8> e;
  e.FromUniCString(u"\u00C9");
  EXPECT_EQ(mac.Find(e, 1, false), 4);
}

TEST_F(VStringTest, FindLongPatterns) {
  VText text, pattern;
  for (int i = 0; i < 400; ++i) text.AppendUniChar(char16_t('a' + i % 7));
  for (int i = 0; i < 300; ++i) pattern.AppendUniChar(char16_t('a' + (i + 3) % 7));
  EXPECT_EQ(text.Find(pattern, 1, true), 4);
}

TEST_F(VStringTest, ReplaceAllAndArguments) {
  VText s;
  VStr<8> a, xy;
  a.FromUniCString(u"a");
  xy.FromUniCString(u"xy");
  s.FromUniCString(u"banana");
  EXPECT_TRUE(s.ReplaceAll(a, xy, 1, 10));
  EXPECT_EQ(Units(s), u"bxynxynxy");
  s.FromUniCString(u"banana");
  s.ReplaceAll(a, xy, 1, 1);
  EXPECT_EQ(Units(s), u"bxynana");
  VStr<8> empty;
  EXPECT_FALSE(s.ReplaceAll(empty, xy, 1, INT32_MAX));

  VText text;
  text.FromUniCString(u"Copy %S to %S (%d%%)");
  VStr<8> argA, argB;
  argA.FromUniCString(u"a");
  argB.FromUniCString(u"b");
  text.ReplaceArguments(0, {argA, argB, 5});
  EXPECT_EQ(Units(text), u"Copy a to b (5%%)");

  // A placeholder whose argument has another type, or that has none, stays (the argument
  // is still used up, so the others keep their places); nothing is read beyond the list.
  text.FromUniCString(u"%s and %S %d %d");
  text.ReplaceArguments(0, {"caf\x8E", 7, -12});
  EXPECT_EQ(Units(text), u"caf\u00E9 and %S -12 %d");
  text.FromUniCString(u"%S%S");
  text.ReplaceArguments(0, {text});
  EXPECT_EQ(Units(text), u"%S%S%S");
}

TEST_F(VStringTest, CaseAndSmallUtilities) {
  VText s;
  s.FromUniCString(u"stra\u00DFe \u00E9");
  s.ToUpperCase(false);
  EXPECT_EQ(Units(s), u"STRA\u00DFE \u00C9");
  VMacStr<31> mac;
  mac.FromCString("caf\x8E", kCharSet_Mac);
  mac.ToUpperCase(false);
  EXPECT_EQ(Bytes(mac), "CAF\x83");
  mac.ToLowerCase(false);
  EXPECT_EQ(Bytes(mac), "caf\x8E");

  VStr<31> path;
  path.FromUniCString(u":disk:file");
  EXPECT_TRUE(path.StripLeadingChar(':'));
  EXPECT_EQ(Units(path), u"disk:file");
  EXPECT_FALSE(path.StripLeadingChar(':'));
  VMacStr<8> bullet;
  bullet.FromCString("\xA5x", kCharSet_Mac);
  EXPECT_TRUE(bullet.StripLeadingChar(0xA5));  // the byte itself, not its UTF-16 form
  EXPECT_EQ(Bytes(bullet), "x");
  path.FromUniCString(u"disk");
  EXPECT_FALSE(path.CheckTrailingColon(true));
  EXPECT_EQ(Units(path), u"disk:");
  EXPECT_TRUE(path.CheckTrailingColon(true));

  const uint8_t ten[] = {10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  uint8_t out[8] = {};
  VString::CopyPStringMax(ten, out, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "\x04" "0123");
  char cstr[8];
  VString::PStringToCStringMax(ten, cstr, 5);
  EXPECT_STREQ(cstr, "0123");
  out[0] = 99;
  VString::CopyPStringMax(ten, out, 0);
  EXPECT_EQ(out[0], 99);
}

}  // namespace
}  // namespace oldmosa
