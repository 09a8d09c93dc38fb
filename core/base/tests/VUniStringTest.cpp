// UTF-16 strings: appends within the capacity, editing, fixed buffers and handle texts.
#include "core/base/strings/VUniString.h"

#include <memory>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/tests/StringTestSupport.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
namespace {

using test::Units;
using VUniStringTest = test::StringTest;

struct FailAfterReset {
  ~FailAfterReset() { MacMemorySetFailAfter(-1); }
};

TEST_F(VUniStringTest, AppendsStopAtTheCapacity) {
  VStr<4> s;
  s.FromUniCString(u"abc");
  s.AppendUniCString(u"def");
  EXPECT_EQ(Units(s), u"abcd");
  s.AppendUniChar(u'x');
  EXPECT_EQ(Units(s), u"abcd");
  // The zero unit follows the characters in the buffer.
  EXPECT_EQ(static_cast<char16_t*>(s.LockBuffer())[4], 0);

  VStr<2> two;
  two.FromCString("abc", kCharSet_Mac);
  EXPECT_EQ(Units(two), u"ab");
  EXPECT_FALSE(two.IsNull(kCurrentElement));
  two.SetNull(true, kCurrentElement);
  EXPECT_EQ(two.GetLength(), 0);
  two.FromCString("abc", kCharSet_Mac);
  EXPECT_FALSE(two.IsNull(kCurrentElement));
  EXPECT_FALSE(two.SetLength(3));
  EXPECT_EQ(Units(two), u"ab");
}

// Each edit on a fresh string of the given capacity and text.
TEST_F(VUniStringTest, EditingOperations) {
  enum Op { kSub, kRemove, kInsertChar, kInsert, kReplace };
  struct Case {
    const char* name;
    Op op;
    const char16_t* text;
    int32_t position, count;
    const char16_t* source;
    const char16_t* expected;
  } cases[] = {
      {"substring tail", kSub, u"abcdef", 3, 10, nullptr, u"cdef"},
      {"substring beyond", kSub, u"abcdef", 7, 1, nullptr, u""},
      {"substring zero count", kSub, u"abcdef", 2, 0, nullptr, u""},
      {"remove to end", kRemove, u"abcdef", 2, 100, nullptr, u"a"},
      {"remove beyond", kRemove, u"abcdef", 7, 1, nullptr, u"abcdef"},
      {"remove middle", kRemove, u"abcdef", 3, 2, nullptr, u"abef"},
      {"insert char at end", kInsertChar, u"abc", 4, 0, u"Z", u"abcZ"},
      {"insert char beyond", kInsertChar, u"abc", 5, 0, u"Z", u"abc"},
      {"insert", kInsert, u"abc", 2, 0, u"XY", u"aXYbc"},
      {"insert clamped", kInsert, u"abc", 9, 0, u"XY", u"abcXY"},
      {"replace", kReplace, u"abcd", 2, 1, u"XYZ", u"aXYZcd"},
      {"replace to end", kReplace, u"abcd", 3, 9, u"X", u"abX"},
      {"replace beyond", kReplace, u"abcd", 5, 1, u"X", u"abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool handle : {false, true}) {
      std::unique_ptr<VString> s(handle ? static_cast<VString*>(new VText) : new VStr<255>);
      s->FromUniCString(c.text);
      VStr<255> source;
      if (c.source) source.FromUniCString(c.source);
      switch (c.op) {
        case kSub: s->SubString(c.position, c.count); break;
        case kRemove: s->Remove(c.position, c.count); break;
        case kInsertChar: s->InsertUniChar(c.source[0], c.position); break;
        case kInsert: s->Insert(source, c.position); break;
        case kReplace: s->Replace(source, c.position, c.count); break;
      }
      EXPECT_EQ(Units(*s), c.expected);
      EXPECT_FALSE(s->IsNull(kCurrentElement));
    }
  }
}

TEST_F(VUniStringTest, EditsAtTheCapacityCutTheTail) {
  VStr<4> s;
  s.FromUniCString(u"abcd");
  VStr<8> xy;
  xy.FromUniCString(u"XY");
  s.Insert(xy, 2);
  EXPECT_EQ(Units(s), u"aXYb");
  // A source longer than the room is itself cut; the result stays within the capacity.
  VStr<8> long_;
  long_.FromUniCString(u"123456");
  s.FromUniCString(u"abcd");
  s.Insert(long_, 2);
  EXPECT_EQ(Units(s), u"a123");
  s.FromUniCString(u"abcd");
  s.Replace(long_, 2, 1);
  EXPECT_EQ(Units(s), u"a123");
  s.FromUniCString(u"abcd");
  s.InsertUniChar(u'Z', 1);  // no room: nothing changes
  EXPECT_EQ(Units(s), u"abcd");
}

TEST_F(VUniStringTest, InsertingAStringIntoItself) {
  VText s;
  s.FromUniCString(u"ab");
  s.Insert(s, 2);
  EXPECT_EQ(Units(s), u"aabb");
  s.AppendString(s);
  EXPECT_EQ(Units(s), u"aabbaabb");
}

TEST_F(VUniStringTest, CharacterAccess) {
  VStr<15> s;
  s.FromUniCString(u"abca");
  EXPECT_EQ(s.FindUniChar(u'a', 4, true), 4);
  EXPECT_EQ(s.FindUniChar(u'a', 3, true), 1);
  EXPECT_EQ(s.FindUniChar(u'a', 2, false), 4);
  EXPECT_EQ(s.FindUniChar(u'z', 1, false), 0);
  EXPECT_EQ(s.GetUniChar(0), 0);
  EXPECT_EQ(s.GetUniChar(5), 0);
  s.SetUniChar(5, u'x');
  s.SetUniChar(0, u'x');
  s.SetUniChar(2, u'B');
  EXPECT_EQ(Units(s), u"aBca");
}

TEST_F(VUniStringTest, CloneOfABufferStringSharesTheBuffer) {
  VStr<15> owner;
  owner.FromUniCString(u"ab");
  VStrInMem view(static_cast<char16_t*>(owner.LockBuffer()) - 1, 15, false);
  std::unique_ptr<VValue> clone(view.Clone());
  view.AppendUniChar(u'c');
  EXPECT_EQ(Units(static_cast<VString&>(*clone)), u"abc");
  // A VStr<N> clone is independent.
  std::unique_ptr<VValue> copy(owner.Clone());
  owner.AppendUniChar(u'd');
  EXPECT_EQ(Units(static_cast<VString&>(*copy)), u"abc");
}

TEST_F(VUniStringTest, TextHandleFollowsTheLength) {
  VMemoryMgr* mm = GetMemoryMgr();
  VText t;
  EXPECT_EQ(mm->GetHandleSize(t.GetHandle()), 4);
  t.FromUniCString(u"hello");
  EXPECT_EQ(mm->GetHandleSize(t.GetHandle()), 12);
  t.EmptyBuffer(true);
  EXPECT_EQ(mm->GetHandleSize(t.GetHandle()), 4);
  EXPECT_EQ(t.GetLength(), 0);

  t.FromUniCString(u"abc");
  VText copy(t);
  t.AppendUniChar(u'd');
  EXPECT_EQ(Units(copy), u"abc");
  EXPECT_NE(copy.GetHandle(), t.GetHandle());
  VTextPath path;
  path.CopyBuffer(t);
  EXPECT_EQ(Units(path), u"abcd");
}

TEST_F(VUniStringTest, TextEditsAreWholeOrNothingWhenMemoryFails) {
  FailAfterReset reset;
  VText t;
  t.FromUniCString(u"abcd");
  VStr<15> xyz;
  xyz.FromUniCString(u"XYZ");
  MacMemorySetFailAfter(0);
  t.Replace(xyz, 2, 1);
  t.Insert(xyz, 1);
  t.AppendUniCString(u"more");
  MacMemorySetFailAfter(-1);
  EXPECT_EQ(Units(t), u"abcd");
  EXPECT_EQ(t.GetLength(), 4);
}

TEST_F(VUniStringTest, EightBitInputIsConvertedBySet) {
  VText t;
  t.FromCString("\xA5", kCharSet_Mac);
  EXPECT_EQ(Units(t), u"\u2022");
  t.FromCString("\xE9", kCharSet_Ansi);
  EXPECT_EQ(Units(t), u"\u00E9");
  t.FromCString("\x8E", kCharSet_Own);  // own set of an 8-bit argument: Mac
  EXPECT_EQ(Units(t), u"\u00E9");
  const uint8_t pstr[] = {2, 0xA5, 'x'};
  t.FromPString(pstr, kCharSet_Mac);
  EXPECT_EQ(Units(t), u"\u2022x");
  t.FromByteChar(0x80, kCharSet_Ansi);
  EXPECT_EQ(Units(t), u"\u20AC");
}

TEST_F(VUniStringTest, FromBlockTakesUtf8AndLeavesFailuresAlone) {
  VText t;
  const char utf8[] = "a\xC3\xA9\xF0\x9F\x98\x80";
  t.SetNull(true, kCurrentElement);
  t.FromBlock(utf8, 0, 7, kCharSet_Utf8, nullptr);
  EXPECT_EQ(Units(t), u"a\u00E9\U0001F600");
  EXPECT_FALSE(t.IsNull(kCurrentElement));
  const char bad[] = "x\xF4\x90\x80\x80";  // above U+10FFFF
  t.FromBlock(bad, 0, 5, kCharSet_Utf8, nullptr);
  EXPECT_EQ(Units(t), u"a\u00E9\U0001F600");
  t.FromBlock(bad, 0, 2, kCharSet_Unicode, nullptr);
  EXPECT_EQ(Units(t), u"a\u00E9\U0001F600");
}

TEST_F(VUniStringTest, SystemStringsRoundTripComposed) {
  VText t;
  mosa::VString decomposed(u"e\u0301te\u0301");
  t.FromCFString(decomposed);
  EXPECT_EQ(Units(t), u"\u00E9t\u00E9");
  std::unique_ptr<mosa::VString> back(t.CreateCFString());
  EXPECT_EQ(back->View(), u"\u00E9t\u00E9");
}

}  // namespace
}  // namespace oldmosa
