// The language tables: commands and themes read from the syntax file, look-ups by number, name
// and pattern, symbols, and the generated "gram.zksyntax" of the package.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/editor/VLegacyLanguage.h"

using mosa::VString;

namespace {

std::string Utf8(const VString& s) {
  std::string out;
  s.ToBlock(out, mosa::VTC_UTF_8);
  return out;
}

class LegacyLanguageTest : public ::testing::Test {
 protected:
  void Load(const std::string& file, std::vector<VString> themes = {"Beta", "Alpha"}) {
    fLanguage.SetThemeNames(themes);
    ASSERT_TRUE(fLanguage.ReadSyntaxBytes(file, nullptr));
  }
  VLegacyLanguage fLanguage;
};

TEST_F(LegacyLanguageTest, FiveLineFile) {
  Load("A:2\n\n// only a comment\n@hidden:1\nC:1\n");
  ASSERT_EQ(fLanguage.CountCommands(), 4);
  VString name;
  fLanguage.GetCommandName(1, name);
  EXPECT_EQ(Utf8(name), "A");
  EXPECT_EQ(fLanguage.GetCommandTheme(1), 2);
  for (int k : {2, 3}) {
    fLanguage.GetCommandName(k, name);
    EXPECT_TRUE(name.IsEmpty()) << k;
  }
  fLanguage.GetCommandName(4, name);
  EXPECT_EQ(Utf8(name), "C");
  EXPECT_EQ(fLanguage.GetCommandTheme(4), 1);
  EXPECT_EQ(fLanguage.FindCommandNumber(VString("C")), 4);
  EXPECT_EQ(fLanguage.FindCommandNumber(VString("hidden")), 0);
  // Themes sorted by name: Alpha (2) holds A, Beta (1) holds C; the no-theme entry is empty.
  ASSERT_EQ(fLanguage.CountThemes(), 2);
  fLanguage.GetSortedThemeName(1, name);
  EXPECT_EQ(Utf8(name), "Alpha");
  std::vector<int32_t> commands;
  fLanguage.GetSortedThemeCommands(1, commands);
  EXPECT_EQ(commands, std::vector<int32_t>{1});
  fLanguage.GetSortedThemeCommands(2, commands);
  EXPECT_EQ(commands, std::vector<int32_t>{4});
  EXPECT_EQ(fLanguage.CountThemeNames(), 3);
  EXPECT_NE(fLanguage.GetCommandSyntax(4), nullptr);
  EXPECT_EQ(fLanguage.GetCommandSyntax(5), nullptr);
  EXPECT_NE(fLanguage.GetGrammarTable(), nullptr);
}

TEST_F(LegacyLanguageTest, CommandsWithoutThemeAndOutOfRange) {
  Load("Zero:0\nHigh:7\nB:1\n");
  ASSERT_EQ(fLanguage.CountThemes(), 2);
  VString name;
  fLanguage.GetSortedThemeName(1, name);
  EXPECT_EQ(Utf8(name), "!! COMMANDS WITH NO THEME !!");
  std::vector<int32_t> commands;
  fLanguage.GetSortedThemeCommands(1, commands);
  EXPECT_EQ(commands, (std::vector<int32_t>{2, 3 - 2}));  // by name: High, Zero
  EXPECT_EQ(fLanguage.GetCommandTheme(1), 0);
  EXPECT_EQ(fLanguage.GetCommandTheme(2), 7);
  for (int k : {0, fLanguage.CountCommands() + 1}) {
    fLanguage.GetCommandName(k, name = VString("x"));
    EXPECT_TRUE(name.IsEmpty()) << k;
    EXPECT_EQ(fLanguage.GetCommandTheme(k), 0);
  }
  fLanguage.GetSortedThemeCommands(9, commands);
  EXPECT_TRUE(commands.empty());
  uint8_t symbol[8] = {5, 'x'};
  fLanguage.GetSymbol(0, symbol, sizeof symbol);
  EXPECT_EQ(symbol[0], 0);
}

TEST_F(LegacyLanguageTest, WildcardGivesFirstMatchInNameOrder) {
  Load("Set list:1\nSelect all:1\nSend:1\n");
  EXPECT_EQ(fLanguage.FindCommandNumber(VString("Se@")), 2);  // Select all < Send < Set list
  EXPECT_EQ(fLanguage.FindCommandNumber(VString("Sen@")), 3);
  EXPECT_EQ(fLanguage.FindCommandNumber(VString("Q@")), 0);
  std::vector<VString> like;
  const std::u16string pattern = u"Se@";
  fLanguage.FindCommandsLike(reinterpret_cast<const UniChar*>(pattern.data()), int32_t(pattern.size()), false, like, true);
  ASSERT_EQ(like.size(), 3u);
  EXPECT_EQ(Utf8(like[0]), "Set list");  // number order
  std::vector<int32_t> byName;
  fLanguage.GetCommandNumbersByName(byName);
  EXPECT_EQ(byName, (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(LegacyLanguageTest, NamesAlikeButForAccentsKeepTheirNumbers) {
  Load("Resume:1\nR\xE9sum\xE9:1\n");  // Mac Roman 0x8E is é; here Latin bytes read as Mac Roman
  VString first, second;
  fLanguage.GetCommandName(1, first);
  fLanguage.GetCommandName(2, second);
  EXPECT_FALSE(first.IsEmpty());
  EXPECT_FALSE(second.IsEmpty());
}

TEST_F(LegacyLanguageTest, LocalizedNamesReplaceTheFirstOnes) {
  fLanguage.SetThemeNames({"T"});
  std::vector<VString> localized = {VString("Un"), VString("Deux")};
  ASSERT_TRUE(fLanguage.ReadSyntaxBytes("One:1\n@x:1\nThree:1\n", &localized));
  VString name;
  fLanguage.GetCommandName(2, name);
  EXPECT_EQ(Utf8(name), "Deux");
  fLanguage.GetCommandName(3, name);
  EXPECT_EQ(Utf8(name), "Three");
  EXPECT_EQ(fLanguage.FindCommandNumber(VString("Un")), 1);
}

TEST_F(LegacyLanguageTest, SymbolsAndTheirIndexes) {
  const uint8_t list[] = {3, 0, 2, '<', '=', 1, '+', 5, 'x'};  // count 3 promises more than it holds
  int16_t count = 3;
  uint8_t bytes[sizeof list];
  std::memcpy(bytes, list, sizeof list);
  std::memcpy(bytes, &count, 2);
  EXPECT_FALSE(fLanguage.SetSymbolList(bytes, 2));
  ASSERT_TRUE(fLanguage.SetSymbolList(bytes, sizeof bytes, true));
  EXPECT_EQ(fLanguage.CountSymbols(), 2);
  uint8_t out[4];
  fLanguage.GetSymbol(1, out, 2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], '<');
  const uint8_t plus[] = {1, '+'}, le[] = {2, '<', '='}, none[] = {1, '-'};
  EXPECT_EQ(fLanguage.FindSymbolByName(plus), 2);
  EXPECT_EQ(fLanguage.FindSymbolByName(le), 1);
  EXPECT_EQ(fLanguage.FindSymbolByName(none), 0);
  EXPECT_EQ(fLanguage.FindSymbolByCode('<'), 1);
  EXPECT_EQ(fLanguage.FindSymbolByCode('-'), 0);
}

// The package's generated syntax file.
class GeneratedSyntaxFileTest : public ::testing::Test {
 protected:
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(GeneratedSyntaxFileTest, EveryRowAtItsNumber) {
  const std::string file = ReadFile(std::string(ZK_APP_RESOURCES_DIR) + "/gram.zksyntax");
  ASSERT_FALSE(file.empty());
  VLegacyLanguage::SetSyntaxFolder(ZK_APP_RESOURCES_DIR);
  VLegacyLanguage language;
  language.SetThemeNames({"Arrays", "Boolean"});
  ASSERT_TRUE(language.ReadSyntaxFile(nullptr, false));
  EXPECT_EQ(language.CountCommands(), 1215);
  int16_t rules = 0;
  std::memcpy(&rules, language.GetGrammarTable() + 2, 2);
  EXPECT_EQ(rules, 1215);
  // Each row of the command table: name at its number and back.
  std::ifstream table(ZK_COMMANDS_TABLE);
  std::string row;
  int rows = 0;
  while (std::getline(table, row)) {
    if (row.empty() || row[0] == '#') continue;
    const int number = std::stoi(row);
    const size_t a = row.find('\t') + 1, b = row.find('\t', a);
    const std::string name = row.substr(a, b - a);
    VString got;
    language.GetCommandName(number, got);
    EXPECT_EQ(Utf8(got), name) << number;
    EXPECT_EQ(language.FindCommandNumber(VString(name.c_str())), number) << name;
    ++rows;
  }
  EXPECT_GE(rows, 4);
  // Without its last line break the file gives the same named commands; a hidden last line
  // that ends the stream takes no number (why the generator ends every line).
  VLegacyLanguage cut;
  cut.SetThemeNames({"Arrays", "Boolean"});
  ASSERT_TRUE(cut.ReadSyntaxBytes(file.substr(0, file.size() - 1), nullptr));
  EXPECT_EQ(cut.CountCommands(), 1214);
  std::vector<int32_t> all, cutAll;
  language.GetCommandNumbersByName(all);
  cut.GetCommandNumbersByName(cutAll);
  EXPECT_EQ(cutAll, all);
  VString name;
  cut.GetCommandName(214, name);
  EXPECT_EQ(Utf8(name), "True");
  // A last named line gives the same commands with or without its break.
  VLegacyLanguage withBreak, without;
  withBreak.SetThemeNames({"T"});
  without.SetThemeNames({"T"});
  ASSERT_TRUE(withBreak.ReadSyntaxBytes("@\nA:1\nB:1\n", nullptr));
  ASSERT_TRUE(without.ReadSyntaxBytes("@\nA:1\nB:1", nullptr));
  EXPECT_EQ(withBreak.CountCommands(), 3);
  EXPECT_EQ(without.CountCommands(), 3);
  EXPECT_EQ(without.FindCommandNumber(VString("B")), 3);
  VLegacyLanguage::SetSyntaxFolder("");
}

TEST_F(GeneratedSyntaxFileTest, BooleanWordsComeFromTheCommandTable) {
  VLegacyLanguage::SetSyntaxFolder(ZK_APP_RESOURCES_DIR);
  gLegacyLanguage.SetThemeNames({"Arrays", "Boolean"});
  ASSERT_TRUE(gLegacyLanguage.ReadSyntaxFile(nullptr, false));
  VLegacyLanguage::SetSyntaxFolder("");
  // Init installs the provider once the file is read; done here by hand (no managers).
  EXPECT_EQ(Utf8(oldmosa::GetCommandName(214)), "True");
  uint8_t word[81];
  oldmosa::BooleanToPString(false, word);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(word + 1), word[0]), "False");
  EXPECT_FALSE(gLegacyLanguage.Init(nullptr, nullptr, false));  // no theme list: stops at step 1
}

}  // namespace
