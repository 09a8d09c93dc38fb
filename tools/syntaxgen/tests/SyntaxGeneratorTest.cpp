// syntaxgen: the lines it writes and the tables it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "tools/testsupport/ProgramPaths.h"

namespace {

const std::string kDir = ZK_TEST_BINARY_DIR;

// Runs the generator on a table; answers its exit status, the file in out.
int Generate(const std::string& table, std::string& out) {
  // Per test: the tests of this program may run at the same time.
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string in = kDir + "/" + name + ".txt", file = kDir + "/" + name + ".zksyntax";
  std::remove(file.c_str());
  std::ofstream(in, std::ios::binary) << table;
  const std::string command = std::string(ZK_SYNTAXGEN) + " " + in + " " + file + " 2>/dev/null";
  const int status = std::system(command.c_str());
  std::ifstream f(file, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return status;
}

std::string Line(const std::string& file, int number) {
  std::istringstream s(file);
  std::string line;
  for (int i = 0; i < number && std::getline(s, line);) ++i;
  return line;
}

TEST(SyntaxGenerator, WritesOneLinePerNumber) {
  std::string file;
  ASSERT_EQ(Generate("# comment\n2\tAbs\t11\tR\tR\tR\n5\tBegin SQL\t0\t-\t-\t-\n3\tSet x\t1\t-\t(A;B)|C\tA\n", file), 0);
  size_t lines = 0;
  for (char c : file) lines += c == '\n';
  EXPECT_EQ(lines, 1215u);
  EXPECT_EQ(file.back(), '\n');
  EXPECT_EQ(Line(file, 1), "@");
  EXPECT_EQ(Line(file, 2), "R<==Abs:11:R:R");
  EXPECT_EQ(Line(file, 3), "Set x:1:(A;B)|C:A");
  EXPECT_EQ(Line(file, 5), "Begin SQL:0");
  EXPECT_EQ(Line(file, 1215), "@");
}

// The resource source of list 8: item k the name of command k, in number order.
TEST(SyntaxGenerator, WritesTheCommandNameList) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string in = kDir + "/" + name + ".txt", file = kDir + "/" + name + ".zksyntax",
                    list = kDir + "/" + name + ".r";
  std::remove(list.c_str());
  std::ofstream(in, std::ios::binary)
      << "949\tEnd SQL\t27\t-\t-\t-\n3\tAbs\t11\tR\tR\tR\tAbs (number) -> \"real\" \\\tAbsolute value\n";
  ASSERT_EQ(std::system((std::string(ZK_SYNTAXGEN) + " " + in + " " + file + " " + list).c_str()), 0);
  std::ifstream f(list, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  const std::string source = s.str();
  EXPECT_NE(source.find("file \"zkapp.rsrc\"\n"), std::string::npos);
  const size_t start = source.find("'STR#' 8 ");
  ASSERT_NE(start, std::string::npos);
  const size_t keys = source.find("end\n", start);
  ASSERT_NE(keys, std::string::npos);
  EXPECT_EQ(source.substr(source.find('\n', start) + 1, keys + 4 - source.find('\n', start) - 1),
            "  3 \"Abs\"\n  949 \"End SQL\"\nend\n");
  // The syntax key of each command (its name when no shown syntax is given) and the
  // description key when one is given, escaped for the resource compiler.
  EXPECT_NE(source.find("key cmd3 \"Abs (number) -> \\\"real\\\" \\\\\"\n"), std::string::npos) << source;
  EXPECT_NE(source.find("key desc3 \"Absolute value\"\n"), std::string::npos);
  EXPECT_NE(source.find("key cmd949 \"End SQL\"\n"), std::string::npos);
  EXPECT_EQ(source.find("key desc949"), std::string::npos);
  // A refused table writes neither file.
  std::remove(list.c_str());
  std::ofstream(in, std::ios::binary) << "1\tA+B\t1\t-\t-\t-\n";
  EXPECT_NE(std::system((std::string(ZK_SYNTAXGEN) + " " + in + " " + file + " " + list + " 2>/dev/null").c_str()), 0);
  EXPECT_FALSE(std::ifstream(list).good());
}

TEST(SyntaxGenerator, RefusesWhatTheReadersCannotTake) {
  const std::string longName(250, 'x');
  std::string nested = "X";
  for (int i = 0; i < 11; ++i) nested = "(" + nested + ")";
  std::string many = "A";
  for (int i = 0; i < 254; ++i) many += ";A";
  const char* cases[] = {
      "1\tAbs\t1\t-\t-\t-\n2\tABS\t1\t-\t-\t-\n",  // equal names, case ignored
      "1\tA+B\t1\t-\t-\t-\n",                       // not one word
      "1\tA:B\t1\t-\t-\t-\n",                       // field separator
      "1\tR\xC3\xA9sum\xC3\xA9\t1\t-\t-\t-\n",      // not ASCII
      "1\t@x\t1\t-\t-\t-\n",                        // hidden name
      "1\tA\t1\t-\tA;Q\t-\n",                       // unknown notation character
      "1\tA\t1\t-\t(A\t-\n",                        // open group
      "1216\tA\t1\t-\t-\t-\n",                      // number out of range
      "1\tA\t1\t-\t-\t-\n1\tB\t1\t-\t-\t-\n",       // number twice
      "1\tA\t1\t-\n",                               // columns missing
      "1\tA\t1\t-\t-\t-\tA\tB\tC\n",                 // columns past the description
  };
  std::string file;
  for (const char* table : cases) EXPECT_NE(Generate(table, file), 0) << table;
  EXPECT_NE(Generate("1\t" + longName + "\t1\tR\tR\tR\n", file), 0);  // line over 255 bytes
  EXPECT_NE(Generate("1\tA\t1\t-\t" + nested + "\t-\n", file), 0);
  EXPECT_NE(Generate("1\tA\t1\t-\t-\t" + many + "\n", file), 0);
  EXPECT_TRUE(file.empty());  // nothing written on refusal
}

}  // namespace
