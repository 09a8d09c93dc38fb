// 8-bit strings: appends and conversions between the Mac and ANSI sets, editing, handles.
#include "core/base/strings/VByteString.h"

#include <memory>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tests/StringTestSupport.h"

namespace oldmosa {
namespace {

using test::Bytes;
using VByteStringTest = test::StringTest;

TEST_F(VByteStringTest, AppendsConvertBetweenTheSets) {
  // Which bytes an append of the given set leaves in a Mac and an ANSI string (LCID 1033).
  struct Case {
    const char* name;
    int32_t set;
    uint8_t input;
    uint8_t onMac, onAnsi;
  } cases[] = {
      {"ANSI e acute", kCharSet_Ansi, 0xE9, 0x8E, 0xE9},
      {"Mac e acute", kCharSet_Mac, 0x8E, 0x8E, 0xE9},
      {"own set", kCharSet_Own, 0xE9, 0xE9, 0xE9},
      {"any other set is ANSI", 7, 0xE9, 0x8E, 0xE9},
      {"ASCII", kCharSet_Mac, 'a', 'a', 'a'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VMacStr<15> mac;
    VAnsiText ansi;
    mac.AppendByteChar(c.input, c.set);
    ansi.AppendByteChar(c.input, c.set);
    const char cstr[] = {char(c.input), 0};
    const uint8_t pstr[] = {1, c.input};
    mac.AppendCString(cstr, c.set);
    ansi.AppendCString(cstr, c.set);
    mac.AppendPString(pstr, c.set);
    ansi.AppendPString(pstr, c.set);
    EXPECT_EQ(Bytes(mac), std::string(3, char(c.onMac)));
    EXPECT_EQ(Bytes(ansi), std::string(3, char(c.onAnsi)));
  }
}

TEST_F(VByteStringTest, UnicodeInputAndCharacterAccess) {
  VMacStr<31> mac;
  mac.FromUniCString(u"\u00E9\u2022");
  EXPECT_EQ(Bytes(mac), "\x8E\xA5");
  EXPECT_EQ(mac.GetUniChar(2), u'\u2022');
  EXPECT_EQ(mac.GetUniChar(3), 0);
  mac.SetUniChar(1, u'\u00FC');
  EXPECT_EQ(Bytes(mac), "\x9F\xA5");
  VAnsiStr<31> ansi;
  ansi.FromUniCString(u"\u20AC");
  EXPECT_EQ(Bytes(ansi), "\x80");
  ansi.InsertUniChar(u'\u00E9', 1);
  EXPECT_EQ(Bytes(ansi), "\xE9\x80");
}

TEST_F(VByteStringTest, CapacityAndEditing) {
  VMacStr<4> s;
  s.FromCString("abc", kCharSet_Mac);
  s.AppendCString("def", kCharSet_Mac);
  EXPECT_EQ(Bytes(s), "abcd");
  VText xy;
  xy.FromUniCString(u"XY");
  s.Insert(xy, 2);
  EXPECT_EQ(Bytes(s), "aXYb");

  VMacText t;
  t.FromCString("abcb", kCharSet_Mac);
  EXPECT_EQ(t.FindUniChar(u'b', 3, true), 4);  // always forwards
  VStr<8> z;
  z.FromUniCString(u"\u00E9Z");
  t.Replace(z, 2, 2);
  EXPECT_EQ(Bytes(t), "a\x8EZb");
  t.Remove(2, 2);
  EXPECT_EQ(Bytes(t), "ab");
  t.SubString(2, 0);
  EXPECT_EQ(t.GetLength(), 0);
  EXPECT_FALSE(t.IsNull(kCurrentElement));
}

TEST_F(VByteStringTest, HandleSizesOfTheTexts) {
  VMemoryMgr* mm = GetMemoryMgr();
  VAnsiText ansi;
  EXPECT_EQ(ansi.GetLength(), 0);
  EXPECT_EQ(mm->GetHandleSize(ansi.GetHandle()), 0);
  ansi.EmptyBuffer(false);
  EXPECT_EQ(mm->GetHandleSize(ansi.GetHandle()), 1);
  VMacText mac;
  EXPECT_EQ(mm->GetHandleSize(mac.GetHandle()), 2);
  mac.FromCString("hello", kCharSet_Mac);
  EXPECT_EQ(mm->GetHandleSize(mac.GetHandle()), 6);
  VMacText copy(mac);
  mac.AppendByteChar('!', kCharSet_Mac);
  EXPECT_EQ(Bytes(copy), "hello");
  EXPECT_EQ(Bytes(mac), "hello!");
}

TEST_F(VByteStringTest, FromBlockBySet) {
  VAnsiStr<31> s;
  s.SetNull(true, kCurrentElement);
  s.FromBlock("xx\x8E", 2, 1, kCharSet_Mac, nullptr);
  EXPECT_EQ(Bytes(s), "\xE9");
  EXPECT_FALSE(s.IsNull(kCurrentElement));
  s.FromBlock("\xC3\xA9t\xC3\xA9", 0, 5, kCharSet_Utf8, nullptr);
  EXPECT_EQ(Bytes(s), "\xE9t\xE9");
  s.FromBlock("abc", 0, 3, kCharSet_Own, nullptr);
  EXPECT_EQ(Bytes(s), "abc");
}

}  // namespace
}  // namespace oldmosa
