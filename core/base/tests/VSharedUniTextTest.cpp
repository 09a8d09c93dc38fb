// Shared UTF-16 text builder: capacities, sharing, editing, search, tags and formatting.
#include "core/base/strings/VSharedUniText.h"

#include <string>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/tests/StringTestSupport.h"

namespace oldmosa {
namespace {

using VSharedUniTextTest = test::StringTest;

std::u16string Text(const VSharedUniText& t) { return std::u16string(t.GetUnits(), size_t(t.GetLength())); }

TEST_F(VSharedUniTextTest, CapacityClasses) {
  struct Case {
    int32_t n, capacity;
  } cases[] = {{1, 64}, {63, 64}, {64, 128}, {127, 128}, {128, 256}, {511, 512}, {512, 613}, {1000, 1199}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    VSharedUniText t(u'x', c.n);
    EXPECT_EQ(t.GetHeader().fLength, c.n);
    EXPECT_EQ(t.GetHeader().fCapacity, c.capacity);
    EXPECT_EQ(t.GetHeader().fRefCount, 1);
  }
  VSharedUniText empty(u'x', 0);
  EXPECT_EQ(empty.GetHeader().fRefCount, -1);
  EXPECT_EQ(empty.GetHeader().fCapacity, 0);

  VSharedUniText t(u'a', 63);
  const char16_t* before = t.GetUnits();
  t.AppendUniChar(u'b');
  EXPECT_EQ(t.GetUnits(), before);
  t.AppendUniChar(u'c');
  EXPECT_EQ(t.GetHeader().fCapacity, 128);
  EXPECT_EQ(t.GetLength(), 65);
}

TEST_F(VSharedUniTextTest, CopyOnWrite) {
  VSharedUniText a(u"abc");
  VSharedUniText b(a);
  EXPECT_EQ(a.GetUnits(), b.GetUnits());
  EXPECT_EQ(a.GetHeader().fRefCount, 2);
  VSharedUniText c;
  c = a;
  EXPECT_EQ(a.GetHeader().fRefCount, 3);
  b.AppendUniChar(u'd');
  c.InsertChar(0, u'>');
  a.Delete(0, 1);
  EXPECT_EQ(Text(a), u"bc");
  EXPECT_EQ(Text(b), u"abcd");
  EXPECT_EQ(Text(c), u">abc");
  for (const VSharedUniText* t : {&a, &b, &c}) EXPECT_EQ(t->GetHeader().fRefCount, 1);
  // Editing a text through a copy of itself.
  a.Append(a);
  EXPECT_EQ(Text(a), u"bcbc");
  a = a;
  EXPECT_EQ(Text(a), u"bcbc");
  EXPECT_EQ(Text(VSharedUniText(u"ab") + VSharedUniText(u"cd")), u"abcd");
}

TEST_F(VSharedUniTextTest, ReadingPieces) {
  VSharedUniText t(u"abcd");
  EXPECT_EQ(Text(t.Mid(1, 2)), u"bc");
  EXPECT_EQ(Text(t.Mid(5, 1)), u"");
  EXPECT_EQ(Text(t.Mid(-3, 2)), u"ab");
  EXPECT_EQ(Text(t.SubstringFrom(1)), u"bcd");
  EXPECT_EQ(Text(t.Right(2)), u"cd");
  EXPECT_EQ(Text(t.Left(10)), u"abcd");
  EXPECT_EQ(t.Left(10).GetUnits(), t.GetUnits());  // a whole copy shares
  EXPECT_EQ(t.Delete(1, 2), 4);
  EXPECT_EQ(Text(t), u"ad");
  VSharedUniText u(u"abcd");
  u.Delete(2, 10);
  EXPECT_EQ(Text(u), u"ab");
  EXPECT_EQ(u.Delete(2, 1), 2);
  EXPECT_EQ(VSharedUniText(u"-42x").ToInteger(), 42);
  EXPECT_EQ(VSharedUniText(u"99999999999").ToInteger(), INT32_MAX);
}

TEST_F(VSharedUniTextTest, FindAndFindChar) {
  VSharedUniText t(u"abcbc");
  VSharedUniText bc(u"BC"), empty;
  struct Case {
    const VSharedUniText* pattern;
    int32_t start, expected;
  } cases[] = {{&bc, 0, 1}, {&bc, 2, 3}, {&empty, 3, 0}, {&bc, 6, -1}, {&bc, 4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(t.Find(*c.pattern, c.start), c.expected);
  }
  VSharedUniText abc(u"abc\u00E9");
  EXPECT_EQ(abc.FindChar('b', 3), -1);
  EXPECT_EQ(abc.FindChar('b', 0), 1);
  EXPECT_EQ(abc.FindChar(0, 0), 4);
  EXPECT_EQ(abc.FindChar(char(0xE9), 0), -1);  // characters above 127 are never found
  EXPECT_EQ(abc.FindFirstChar('c'), 2);
}

TEST_F(VSharedUniTextTest, TrimsAndControlRuns) {
  VSharedUniText left(u"\t  ab"), right(u"ab\n"), both(u" \r\n");
  left.TrimLeft();
  right.TrimRight();
  both.TrimRight();
  EXPECT_EQ(Text(left), u"ab");
  EXPECT_EQ(Text(right), u"ab");
  EXPECT_EQ(Text(both), u"");
  const char16_t runs[] = {u'a', 1, u'x', u'y', u'b', 0};
  VSharedUniText withRuns(runs);
  EXPECT_EQ(Text(withRuns.StripControlRuns()), u"ab");
  EXPECT_EQ(withRuns.SkipControlRuns(1), 4);
  // A run whose length reaches past the end stops at the end.
  const char16_t cut[] = {u'a', 4, u'x', 0};
  EXPECT_EQ(Text(VSharedUniText(cut).StripControlRuns()), u"a");
}

TEST_F(VSharedUniTextTest, ReplaceAllLooseAndExact) {
  VSharedUniText t(u"ABcab");
  VSharedUniText copy(t);
  EXPECT_EQ(t.ReplaceAll(VSharedUniText(u"ab"), VSharedUniText(u"x")), 2);
  EXPECT_EQ(Text(t), u"xcx");
  EXPECT_EQ(Text(copy), u"ABcab");
  EXPECT_EQ(copy.ReplaceAllExact(VSharedUniText(u"ab"), VSharedUniText(u"x")), 1);
  EXPECT_EQ(Text(copy), u"ABcx");
  VSharedUniText grow(u"aaa");
  EXPECT_EQ(grow.ReplaceAllCString("a", "\xA5\xA5"), 3);
  EXPECT_EQ(Text(grow), u"\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(grow.ReplaceAll(VSharedUniText(), VSharedUniText(u"z")), 0);
  // No occurrence spans a zero unit.
  const char16_t parts[] = {u'a', 0, u'b', u'a', u'b'};
  VSharedUniText segmented;
  segmented.SetUniChars(5, parts);
  EXPECT_EQ(segmented.ReplaceAllExact(VSharedUniText(u"ab"), VSharedUniText(u"Z")), 1);
  EXPECT_EQ(Text(segmented), std::u16string(u"a\0bZ", 4));
}

TEST_F(VSharedUniTextTest, Tags) {
  int32_t length = -1, number = -1;
  VSharedUniText name(u"NAME");
  EXPECT_EQ(VSharedUniText(u"x<!--NAME;12-->").FindTag(0, name, &length, false, &number, true), 1);
  EXPECT_EQ(length, 14);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(VSharedUniText(u"x<!--NAME12-->").FindTag(0, name, &length, false, &number, true), -1);
  // A rejected candidate does not hide a later tag.
  EXPECT_EQ(VSharedUniText(u"<NAME <NAME>").FindTag(0, name, &length, false, &number, false), 6);
  EXPECT_EQ(VSharedUniText(u"a<NAME").FindTag(0, name, &length, false, &number, false), -1);

  VSharedUniText content(u"old");
  VSharedUniText b(u"B");
  EXPECT_EQ(VSharedUniText(u"<B>bold</B>").ExtractTagged(0, b, &number, content, false), 11);
  EXPECT_EQ(Text(content), u"bold");
  EXPECT_EQ(VSharedUniText(u"<B>bold").ExtractTagged(0, b, &number, content, false), -2);
  EXPECT_EQ(Text(content), u"");
  EXPECT_EQ(VSharedUniText(u"bold</B>").ExtractTagged(0, b, &number, content, false), -1);
}

TEST_F(VSharedUniTextTest, FormatWithTypedArguments) {
  VSharedUniText t;
  EXPECT_EQ(t.Format("%d-%s", 7, u"ok"), 4);
  EXPECT_EQ(Text(t), u"7-ok");
  VSharedUniText accent(u"\u00E9t\u00E9");
  t.Format("%5.2f|%-4d|%x|%%|%.2s|%c", 3.14159, 42, 255, accent, 'A');
  EXPECT_EQ(Text(t), u" 3.14|42  |ff|%|\u00E9t|A");
  t.Format("%*d|%S", 4, 9, static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(Text(t), u"   9|(null)");
  // Missing or mismatched arguments write nothing; %n writes nowhere.
  t.Format("[%s][%d][%n][%d]", 5, u"text", 1);
  EXPECT_EQ(Text(t), u"[][][][]");
  t.Format("%999999999d", 1);
  EXPECT_EQ(Text(t), u"");
  t.Format("%ld %hd %lu", int64_t(-5), 3, 7u);
  EXPECT_EQ(Text(t), u"-5 3 7");
  t.Format("[%-*d][%.*s][%.*s]", 3, 1, -1, u"all", 1, u"cut");
  EXPECT_EQ(Text(t), u"[1  ][all][c]");
}

TEST_F(VSharedUniTextTest, SettersAndByteWriters) {
  VSharedUniText t;
  EXPECT_EQ(t.FromCString("caf\x8E"), 4);
  EXPECT_EQ(Text(t), u"caf\u00E9");
  EXPECT_EQ(t.FromAnsiCString("\x80"), 1);
  EXPECT_EQ(Text(t), u"\u20AC");
  const uint8_t pstr[] = {2, 0xE9, 'x'};
  t.FromPString(pstr, true);
  EXPECT_EQ(Text(t), u"\u00E9x");
  t.FromBlock(u"ab", 2, 2);
  EXPECT_EQ(Text(t), u"ab");
  t.FromBlock("ab", 2, 7);
  EXPECT_EQ(t.GetLength(), 0);

  t.FromUniCString(u"\u00E9t\u00E9s");
  uint8_t p[4];
  t.ToPString(p, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 4), "\x03\x8Et\x8E");
  char c[3];
  t.ToCString(c, 3);
  EXPECT_STREQ(c, "\x8Et");
  Handle h = t.ToCStringHandle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetMemoryMgr()->GetHandleSize(h), 4);
  EXPECT_EQ(std::string(*h, 4), "\x8Et\x8Es");
  GetMemoryMgr()->DisposeHandle(h);

  char16_t* buffer = t.GetBuffer(100);
  ASSERT_NE(buffer, nullptr);
  EXPECT_GE(t.GetHeader().fCapacity, 100);
  buffer[0] = u'X';
  buffer[1] = 0;
  t.SetLength(-1);
  EXPECT_EQ(Text(t), u"X");
  VSharedUniText none;
  none.SetLength(5);  // the shared empty text is never written
  EXPECT_EQ(none.GetLength(), 0);
  t.Clear();
  EXPECT_EQ(t.GetHeader().fRefCount, -1);
}

}  // namespace
}  // namespace oldmosa
