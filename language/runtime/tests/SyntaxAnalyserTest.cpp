// Reading the syntax file: line breaks, long lines, names and themes, rule kinds and the
// compiled entries of both tables.
#include <gtest/gtest.h>

#include <cstring>

#include "language/runtime/syntax/SyntaxAnalyser.h"

namespace {

int16_t I16(const std::vector<uint8_t>& b, size_t at) {
  int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::vector<uint8_t> Gram(const std::string& file) {
  VListSyntaxAnalyser analyser(file);
  return VMakeGRAM::Build(analyser);
}
std::vector<uint8_t> Synt(const std::string& file, std::vector<SyntaxCommandRecord>& names) {
  VListSyntaxAnalyser analyser(file);
  return VMakeSYNT::Build(analyser, names);
}

// First rule's entry i (from 1): code, alternative, next.
struct GramEntry {
  int16_t code;
  uint8_t alt, next;
  int16_t flags;
};
GramEntry RuleEntry(const std::vector<uint8_t>& g, int i) {
  const size_t at = 4 + 6 + 8 * (i - 1);
  return {I16(g, at), g[at + 2], g[at + 3], I16(g, at + 6)};
}

TEST(SyntaxAnalyser, LineBreaksGiveTheSameTables) {
  const char* lines[] = {"A:2:A;B", "", "//only", "@x:1:R|L", "C:1:{A;B}"};
  std::string lf, cr, crlf, lfcr;
  for (const char* l : lines) {
    lf += std::string(l) + "\n";
    cr += std::string(l) + "\r";
    crlf += std::string(l) + "\r\n";
    lfcr += std::string(l) + "\n\r";
  }
  std::vector<SyntaxCommandRecord> n1, n2, n3, n4;
  const auto s = Synt(lf, n1);
  EXPECT_EQ(Synt(cr, n2), s);
  EXPECT_EQ(Synt(crlf, n3), s);
  EXPECT_EQ(Synt(lfcr, n4), s);
  EXPECT_EQ(Gram(cr), Gram(lf));
  EXPECT_EQ(Gram(crlf), Gram(lf));
  EXPECT_EQ(Gram(lfcr), Gram(lf));
  EXPECT_EQ(I16(Gram(lf), 2), 4);
  ASSERT_EQ(n1.size(), 4u);
  EXPECT_TRUE(n1[0].name.EqualToUSASCIICString("A"));
  EXPECT_EQ(n1[0].theme, 2);
  EXPECT_TRUE(n1[1].name.IsEmpty());
  EXPECT_TRUE(n1[2].name.IsEmpty());
  EXPECT_TRUE(n1[3].name.EqualToUSASCIICString("C"));
}

TEST(SyntaxAnalyser, LongLineReadsAsItsFirst255Bytes) {
  VListSyntaxAnalyser analyser(std::string(300, 'x') + "\nnext\n");
  ASSERT_TRUE(analyser.ReadLine());
  EXPECT_EQ(analyser.Line(), std::string(255, 'x'));
  ASSERT_TRUE(analyser.ReadLine());
  EXPECT_EQ(analyser.Line(), "next");
}

TEST(SyntaxAnalyser, RuleKinds) {
  struct Case {
    const char* line;
    int16_t kind, parameter;
  } cases[] = {{"a12<==X:1:A", 13, 12}, {"a1 <==X:1:A", 13, 1}, {"L<==X:1:A", 4, 0},
               {"R<==X:1:A", 3, 0},     {"Name:1:A", 2, 0},      {" <== ABS:3:R", 2, 0}};
  for (const Case& c : cases) {
    int16_t kind, parameter;
    VMakeGRAM::RuleKind(c.line, kind, parameter);
    EXPECT_EQ(kind, c.kind) << c.line;
    EXPECT_EQ(parameter, c.parameter) << c.line;
  }
}

TEST(SyntaxAnalyser, SequencesAndAlternatives) {
  auto g = Gram("X:1:A;B\nY:1:A|B\n");
  ASSERT_EQ(I16(g, 2), 2);
  ASSERT_EQ(I16(g, 4), 2);
  EXPECT_EQ(RuleEntry(g, 1).code, 11);
  EXPECT_EQ(RuleEntry(g, 1).next, 2);
  EXPECT_EQ(RuleEntry(g, 1).alt, 255);
  EXPECT_EQ(RuleEntry(g, 1).flags & 0x20, 0x20);  // B must still follow
  EXPECT_EQ(RuleEntry(g, 2).code, 10);
  EXPECT_EQ(RuleEntry(g, 2).next, 255);
  const size_t second = 4 + 6 + 8 * 2;
  EXPECT_EQ(I16(g, second), 2);
  EXPECT_EQ(g[second + 6 + 2], 2);    // entry 1 alternative 2
  EXPECT_EQ(g[second + 6 + 3], 255);  // next none
}

TEST(SyntaxAnalyser, ResultTypeNameThemeAndOneEntry) {
  std::vector<SyntaxCommandRecord> names;
  auto s = Synt("<== ABS:3:R\n", names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].name.EqualToUSASCIICString("ABS"));
  EXPECT_EQ(names[0].theme, 3);
  ASSERT_EQ(I32(s, 0), 1);
  const int32_t table = I32(s, 4);
  EXPECT_EQ(table, 8);
  EXPECT_EQ(I16(s, table), 1);
  EXPECT_EQ(s[table + 4], 2);
}

TEST(SyntaxAnalyser, FinalLineBreakGivesTheSameCommands) {
  std::vector<SyntaxCommandRecord> a, b;
  Synt("A:1:R\nB:2:R", a);
  Synt("A:1:R\nB:2:R\n", b);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(a[1].name.EqualToUSASCIICString("B"));
  EXPECT_TRUE(b[1].name.EqualToUSASCIICString("B"));
  // The grammar pass drops a last line without a break.
  EXPECT_EQ(I16(Gram("A:1:R\nB:2:R"), 2), 1);
  EXPECT_EQ(I16(Gram("A:1:R\nB:2:R\n"), 2), 2);
}

TEST(SyntaxAnalyser, DeepNestingAndTooManyEntriesGiveEmptyTables) {
  std::string deep = "X:1:" + std::string(11, '(') + "A" + std::string(11, ')') + "\n";
  std::string ten = "X:1:" + std::string(10, '(') + "A" + std::string(10, ')') + "\n";
  EXPECT_EQ(I16(Gram(deep), 4), 0);
  EXPECT_EQ(I16(Gram(ten), 4), 1);
  // A line holds at most 255 bytes; the entry limit is checked on the compiler itself.
  std::string many = "A", most = "A";
  for (int i = 0; i < 254; ++i) many += ";A";
  for (int i = 0; i < 253; ++i) most += ";A";
  VListSyntaxAnalyser analyser("");
  std::vector<VListSyntaxAnalyser::Entry> entries;
  EXPECT_FALSE(analyser.CompileRule(many, true, entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(analyser.CompileRule(most, true, entries));
  EXPECT_EQ(entries.size(), 254u);
  EXPECT_EQ(entries[252].next, 254);
}

TEST(SyntaxAnalyser, RepeatGroupLinksBackToItsFirstEntry) {
  auto g = Gram("X:1:A;{B;C}\n");
  ASSERT_EQ(I16(g, 4), 3);
  EXPECT_EQ(RuleEntry(g, 2).flags & 0x10, 0x10);  // opens the group
  const size_t third = 4 + 6 + 8 * 2;
  EXPECT_EQ(I16(g, third + 4), 2);  // C loops to B
}

}  // namespace
