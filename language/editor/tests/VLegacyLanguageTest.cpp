// The language tables: commands and themes read from the syntax file, look-ups by number, name
// and pattern, symbols, and the generated "gram.zksyntax" of the package.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/editor/VLegacyLanguage.h"
#include "language/runtime/EvaluatorCalls.h"
#include "language/values/text/LanguageTerms.h"
#include "tools/testsupport/ProgramPaths.h"

using mosa::VString;

namespace {

// The folder locator's part: kind 34 is the package's Resources folder. Records the kinds asked
// for and counts the folders handed out and not yet released.
std::vector<uint32_t> gAskedKinds;
int gFoldersOut = 0;

class CountedFolder : public mosa::VFolder {
 public:
  explicit CountedFolder(const std::string& path) : mosa::VFolder(mosa::VFilePath(path, true)) { ++gFoldersOut; }
  ~CountedFolder() override { --gFoldersOut; }
};

mosa::VFolder* RetainKnownFolder(uint32_t kind) {
  gAskedKinds.push_back(kind);
  return kind == 34 ? new CountedFolder(ZK_APP_RESOURCES_DIR) : nullptr;
}

// The package's Resources folder as the syntax file's folder for a scope.
struct ScopedPackageFolders {
  ScopedPackageFolders() { VLegacyLanguage::SetKnownFolderRetainer(&RetainKnownFolder); }
  ~ScopedPackageFolders() { VLegacyLanguage::SetKnownFolderRetainer(nullptr); }
};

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

// With a two-byte script the code index packs a symbol's whole first character.
TEST_F(LegacyLanguageTest, DoubleByteSymbolCodesHoldTheWholeFirstCharacter) {
  oldmosa::test::IntlEnvironmentScope scope;
  oldmosa::VIntlMgr* japanese = oldmosa::IntlInit(1041);
  ASSERT_NE(japanese, nullptr);
  ASSERT_TRUE(japanese->fConverterData != nullptr && japanese->fConverterData->IsDoubleByte());
  const uint8_t list[] = {0, 0, 3, 0x82, 0xA0, '=', 2, '<', '=', 1, '+'};
  uint8_t bytes[sizeof list];
  std::memcpy(bytes, list, sizeof list);
  const int16_t count = 3;
  std::memcpy(bytes, &count, 2);
  ASSERT_TRUE(fLanguage.SetSymbolList(bytes, sizeof bytes, true));
  EXPECT_EQ(fLanguage.FindSymbolByCode(0x82A0), 1);
  EXPECT_EQ(fLanguage.FindSymbolByCode(0x82), 0);
  EXPECT_EQ(fLanguage.FindSymbolByCode('<'), 2);  // single-byte characters: their own byte
  EXPECT_EQ(fLanguage.FindSymbolByCode('+'), 3);
  ClearLanguageTerms();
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
  ScopedPackageFolders folders;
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
}

TEST_F(GeneratedSyntaxFileTest, BooleanWordsComeFromTheCommandTable) {
  {
    ScopedPackageFolders folders;
    gLegacyLanguage.SetThemeNames({"Arrays", "Boolean"});
    ASSERT_TRUE(gLegacyLanguage.ReadSyntaxFile(nullptr, false));
  }
  // Init installs the provider once the file is read; done here by hand (no managers).
  EXPECT_EQ(Utf8(oldmosa::GetCommandName(214)), "True");
  uint8_t word[81];
  oldmosa::BooleanToPString(false, word);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(word + 1), word[0]), "False");
  EXPECT_FALSE(gLegacyLanguage.Init(nullptr, nullptr, false));  // no theme list: stops at step 1
}

// The interpreter reads a call's parameters by the command's syntax record: one state per
// entry, links as the record holds them; a command without parameters has no states.
TEST_F(GeneratedSyntaxFileTest, CallParametersFollowTheSyntaxRecords) {
  VLegacyLanguage language;
  language.SetThemeNames({"Arrays"});
  ASSERT_TRUE(language.ReadSyntaxBytes("@\nA:1:L;v;L':\nB:1::\nC:1:v;{>';<';v;}:\n", nullptr));
  language.InstallCommandSyntax();
  // Read back as the interpreter reads them.
  struct Expected {
    uint8_t kind, optional, mode;
    int16_t alternative, next, loop;
  };
  const struct {
    int32_t command;
    std::vector<Expected> states;
  } cases[] = {
      {1, {}},
      {2, {{1, 0, 0, -1, 2, int16_t(0xAAAA)}, {19, 0, 0, -1, 3, int16_t(0xAAAA)}, {1, 1, 0, -1, -1, int16_t(0xAAAA)}}},
      {3, {}},
      {4,
       {{19, 0, 0, -1, 2, int16_t(0xAAAA)},
        {21, 1, 1, -1, 3, int16_t(0xAAAA)},
        {22, 1, 1, -1, 4, int16_t(0xAAAA)},
        {19, 0, 3, -1, -1, 2}}},
  };
  for (const auto& c : cases) {
    const std::vector<CommandSyntaxState>* states = VLegacyLanguage::GetInstalledCommandSyntax(c.command);
    ASSERT_NE(states, nullptr) << c.command;
    ASSERT_EQ(states->size(), c.states.size()) << c.command;
    for (size_t i = 0; i < states->size(); ++i) {
      const CommandSyntaxState& s = (*states)[i];
      const Expected& e = c.states[i];
      EXPECT_EQ(s.kind, e.kind) << c.command << " " << i;
      EXPECT_EQ(s.optional, e.optional) << c.command << " " << i;
      EXPECT_EQ(s.mode, e.mode) << c.command << " " << i;
      EXPECT_EQ(s.alternative, e.alternative) << c.command << " " << i;
      EXPECT_EQ(s.nextA, e.next) << c.command << " " << i;
      EXPECT_EQ(s.nextB, e.loop) << c.command << " " << i;
      EXPECT_EQ(s.separatorRequired, 1) << c.command << " " << i;
    }
  }
  EXPECT_EQ(VLegacyLanguage::GetInstalledCommandSyntax(99), nullptr);
  SetCommandSyntaxProvider(nullptr);
}

TEST_F(GeneratedSyntaxFileTest, TheFileComesFromTheResourcesFolderKind) {
  VLegacyLanguage language;
  language.SetThemeNames({"Arrays"});
  EXPECT_FALSE(language.ReadSyntaxFile(nullptr, false));  // no folder locator: no file
  EXPECT_EQ(language.CountCommands(), 0);
  gAskedKinds.clear();
  {
    ScopedPackageFolders folders;
    ASSERT_TRUE(language.ReadSyntaxFile(nullptr, false));
  }
  EXPECT_EQ(gAskedKinds, std::vector<uint32_t>{34});
  EXPECT_EQ(gFoldersOut, 0);  // released
  EXPECT_EQ(language.CountCommands(), 1215);
}

// List 8 of the compiled application file, the localised command names, is generated from the
// same table: item k is the name of command k. The array kind names of the debugger are items
// of it.
TEST_F(GeneratedSyntaxFileTest, CommandNameListEqualsTheNames) {
  oldmosa::test::ScopedResourceFile resources;
  ASSERT_NE(resources.RefNum(), -1);
  ScopedPackageFolders folders;
  VLegacyLanguage language;
  language.SetThemeNames({"Arrays"});
  ASSERT_TRUE(language.ReadSyntaxFile(nullptr, false));
  std::vector<VString> list;
  for (int16_t k = 1; k <= 1215; ++k) {
    uint8_t item[256];
    oldmosa::GetIndexedPString(item, 8, k);
    list.push_back(oldmosa::PStringToVString(item));
  }
  int named = 0;
  for (int32_t k = 1; k <= language.CountCommands(); ++k) {
    VString name;
    language.GetCommandName(k, name);
    EXPECT_EQ(Utf8(list[size_t(k - 1)]), Utf8(name)) << k;
    named += name.IsEmpty() ? 0 : 1;
  }
  EXPECT_GE(named, 13);
  // Read with the list in place of the file's names, the tables are the same.
  VLegacyLanguage localized;
  localized.SetThemeNames({"Arrays"});
  std::ifstream in(std::string(ZK_APP_RESOURCES_DIR) + "/gram.zksyntax", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ASSERT_TRUE(localized.ReadSyntaxBytes(bytes.str(), &list));
  std::vector<int32_t> byName, localizedByName;
  language.GetCommandNumbersByName(byName);
  localized.GetCommandNumbersByName(localizedByName);
  EXPECT_EQ(localizedByName, byName);
  const struct {
    int32_t command;
    const char* name;
  } arrays[] = {{218, "String array"}, {219, "Real array"}, {220, "Integer array"},
                {221, "Long Integer array"}, {222, "Text array"}, {223, "Boolean array"},
                {224, "Date array"}, {279, "Picture array"}, {280, "Pointer array"}};
  for (const auto& a : arrays) {
    EXPECT_EQ(Utf8(list[size_t(a.command - 1)]), a.name) << a.command;
    EXPECT_EQ(localized.FindCommandNumber(VString(a.name)), a.command) << a.name;
  }
}

// The symbol list also fills the language's shared slots: symbols 1 to 31 and 33 to 39 cut to
// 3 bytes (32 skipped), and the operator words of list 404.
TEST_F(LegacyLanguageTest, SymbolListFillsTheSharedSlots) {
  oldmosa::test::ScopedResourceFile resources;
  ASSERT_NE(resources.RefNum(), -1);
  std::string bytes(2, '\0');
  const int16_t count = 39;
  std::memcpy(bytes.data(), &count, 2);
  for (int n = 1; n <= 39; ++n) {
    const std::string symbol = n == 2 ? "long" : "s" + std::to_string(n);
    bytes += char(symbol.size());
    bytes += symbol;
  }
  ClearLanguageTerms();
  ASSERT_TRUE(fLanguage.SetSymbolList(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())));
  auto slot = [](const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); };
  EXPECT_EQ(slot(LanguageTerm(1)), "s1");
  EXPECT_EQ(slot(LanguageTerm(2)), "lon");
  EXPECT_EQ(slot(LanguageTerm(31)), "s31");
  EXPECT_EQ(slot(LanguageTerm(32)), "");
  EXPECT_EQ(slot(LanguageTerm(33)), "s33");
  EXPECT_EQ(slot(LanguageTerm(39)), "s39");
  EXPECT_EQ(Utf8(InterprocessPrefix()), "s39");
  for (int n = 1; n <= kOperatorWordCount; ++n) {
    uint8_t word[256];
    oldmosa::GetIndexedPString(word, 404, int16_t(n));
    EXPECT_EQ(slot(OperatorWord(n)), std::string(reinterpret_cast<const char*>(word + 1), std::min<int>(word[0], 3))) << n;
  }
  EXPECT_FALSE(slot(OperatorWord(1)).empty());
  // A list too short to hold a symbol empties the symbol slots.
  EXPECT_FALSE(fLanguage.SetSymbolList(reinterpret_cast<const uint8_t*>(bytes.data()), 2));
  EXPECT_EQ(slot(LanguageTerm(1)), "");
  ClearLanguageTerms();
}

}  // namespace
