// International managers: the root, languages, scripts, system language, tables.
#include <gtest/gtest.h>

#include "core/text/intl/IntlConversions.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa {
namespace {

using test::IntlEnvironmentScope;

TEST(IntlManager, NothingBeforeInit) {
  IntlEnvironmentScope scope;
  EXPECT_EQ(GetIntlMgr(1036), nullptr);
  EXPECT_EQ(GetCurrentIntlMgr(), nullptr);
  EXPECT_FALSE(IsRightToLeftLanguage(1037));
  EXPECT_FALSE(IsComplexScriptLanguage(1081));
  EXPECT_FALSE(IsDoubleByteLanguage(1041));
}

TEST(IntlManager, ManagersAreKeptPerLcid) {
  IntlEnvironmentScope scope;
  VIntlMgr* current = IntlInit(1033);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current, GetCurrentIntlMgr());
  EXPECT_EQ(current->GetLcid(), 1033);
  VIntlMgr* a = GetIntlMgr(1036);
  VIntlMgr* b = GetIntlMgr(1036);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetLcid(), 1036);
  VIntlManagerRoot* root = GetIntlManagerRoot();
  EXPECT_EQ(root->fManagers.count(1036), 1u);
  EXPECT_EQ(root->fManagers.at(0), root->GetDefaultMgr());
  // An LCID without a converter index of its own takes its primary language's (French, index 0).
  VIntlMgr* monaco = GetIntlMgr(6156);
  EXPECT_EQ(monaco->fConverterData, a->fConverterData);
  EXPECT_EQ(monaco->fConverterData->fIndex, 0);
  a->Release();
  b->Release();
  monaco->Release();
  // A second IntlInit keeps the root.
  EXPECT_EQ(IntlInit(1041), current);
}

TEST(IntlManager, LanguageFlags) {
  IntlEnvironmentScope scope;
  IntlInit(1033);
  struct Case {
    int32_t lcid;
    bool rtl, complex, doubleByte;
  };
  const Case cases[] = {{1037, true, true, false},  {1081, false, true, false}, {1025, true, true, false},
                        {1056, true, true, false},  {1065, true, true, false},  {1033, false, false, false},
                        {1041, false, false, true}, {2052, false, false, true}, {1042, false, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsRightToLeftLanguage(c.lcid), c.rtl) << c.lcid;
    EXPECT_EQ(IsComplexScriptLanguage(c.lcid), c.complex) << c.lcid;
    EXPECT_EQ(IsDoubleByteLanguage(c.lcid), c.doubleByte) << c.lcid;
  }
}

TEST(IntlManager, ConverterIndexes) {
  struct Case {
    int32_t lcid, index;
  };
  const Case cases[] = {{1033, 0}, {20490, 0}, {1041, 1}, {4100, 2}, {2052, 3}, {2066, 4}, {16385, 5},
                        {1037, 6}, {1032, 7}, {7194, 8}, {6170, 9}, {4122, 10}, {1080, 11}, {1048, 13},
                        {1054, 14}, {1066, 15}, {1055, 16}, {6156, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(LcidToConverterIndex(c.lcid), c.index) << c.lcid;
}

TEST(IntlManager, MacLanguagesBothWays) {
  IntlEnvironmentScope scope;
  struct Case {
    int32_t lcid;
    int16_t mac;
  };
  const Case toMac[] = {{3082, 6}, {1034, 6}, {1036, 1}, {3084, 1}, {1078, 141}, {1024 + 0x7F, -1}, {2074, 42}};
  for (const Case& c : toMac) {
    int16_t lang = -99;
    EXPECT_TRUE(LcidToMacLanguage(c.lcid, lang));
    EXPECT_EQ(lang, c.mac) << c.lcid;
  }
  const Case toLcid[] = {{3082, 6}, {1033, 0}, {1036, 1}, {1033, 99}, {2074, 42}, {1041, 11}};
  for (const Case& c : toLcid) EXPECT_EQ(MacLanguageToLcid(c.mac), c.lcid) << c.mac;
  // Serbian follows the system script; no particular language follows the script too.
  ZkSetSystemTextEncoding(7, langUnspecified, 0);
  EXPECT_EQ(MacLanguageToLcid(42), 3098);
  EXPECT_EQ(MacLanguageToLcid(langUnspecified), 1026);  // first Cyrillic entry: Bulgarian
  ZkSetSystemTextEncoding(24, langUnspecified, 0);       // a script the table does not know
  EXPECT_EQ(MacLanguageToLcid(langUnspecified), 1033);
}

TEST(IntlManager, WindowsCharsets) {
  IntlEnvironmentScope scope;
  IntlInit(1041);
  struct Case {
    uint8_t primary;
    int32_t charset;
  };
  const Case cases[] = {{0x1F, 162}, {0x11, 128}, {0x09, 0}, {0x66, 1},   {0x01, 178}, {0x19, 204},
                        {0x04, 136}, {0x0E, 238}, {0x08, 161}, {0x0D, 177}, {0x12, 129}, {0x1E, 222},
                        {0x2A, 163}, {0x33, 1},   {0x5A, 0},  {0x5C, 1},  {0x00, 128}};
  for (const Case& c : cases) EXPECT_EQ(GetWindowsCharset(c.primary), c.charset) << int(c.primary);
}

TEST(IntlManager, SystemLanguage) {
  struct Case {
    std::vector<std::string> languages;
    std::string dock;
    int16_t expected;
  };
  const Case cases[] = {
      {{"fr-CA", "en"}, "", 1},
      {{"French"}, "", 1},                   // an English name of the table
      {{"English"}, "", langUnspecified},    // the table holds "English - American"
      {{"English"}, "de_DE", 2},             // the Dock's locale helps
      {{"English - American"}, "", 0},
      {{}, "de", langUnspecified},
      {{"zh-Hans"}, "", 33},
  };
  for (const Case& c : cases) {
    IntlEnvironmentScope scope;
    GetIntlEnvironment().appleLanguages = c.languages;
    GetIntlEnvironment().dockLocale = c.dock;
    EXPECT_EQ(GetSystemLanguage(), c.expected) << (c.languages.empty() ? "" : c.languages[0]);
  }
  // A system encoding that names a language answers first.
  IntlEnvironmentScope scope;
  ZkSetSystemTextEncoding(0, 3, 0);
  GetIntlEnvironment().appleLanguages = {"fr"};
  EXPECT_EQ(GetSystemLanguage(), 3);
  // The default manager of LCID 0 is the system's language.
  VIntlMgr* mgr = IntlInit(0);
  EXPECT_EQ(mgr->GetLcid(), 1040);
}

TEST(IntlManager, LanguageTableLookups) {
  IntlEnvironmentScope scope;
  int16_t script = -9, keyboard = -9;
  EXPECT_TRUE(LcidToScript(1041, script));
  EXPECT_EQ(script, 1);
  EXPECT_TRUE(LcidToScript(6156, script));  // through 1036
  EXPECT_EQ(script, 0);
  EXPECT_FALSE(LcidToKeyboard(6156, keyboard));
  EXPECT_TRUE(LcidToKeyboard(1036, keyboard));
  EXPECT_EQ(keyboard, 1);
  EXPECT_EQ(ScriptToLcid(7), 1026);
  EXPECT_EQ(ScriptToLcid(99), -2);
  EXPECT_EQ(GetTextEncodingForLcid(1039), 37u);  // Icelandic variant of Roman
  EXPECT_EQ(GetTextEncodingForLcid(1049), 7u);
  std::vector<int32_t> lcids;
  std::vector<std::string> names;
  GetLanguageList(&lcids, &names);
  ASSERT_EQ(lcids.size(), names.size());
  auto it = std::find(lcids.begin(), lcids.end(), 1036);
  ASSERT_NE(it, lcids.end());
  EXPECT_EQ(names[size_t(it - lcids.begin())], "French (France)");

  // Without the language table nothing is found.
  scope.fSource.fHidden[{IntlResType("XDLC"), 128}] = true;
  EXPECT_FALSE(LcidToScript(1041, script));
  EXPECT_FALSE(LcidToKeyboard(1036, keyboard));
  EXPECT_EQ(ScriptToLcid(0), -2);
  // A damaged name list stops at the entry that does not fit.
  std::vector<uint8_t> damaged = {3, 0, 0x0C, 0x04, 0, 0, 2, 'F', 'R', 0x09, 0x04, 0, 0, 200, 'E'};
  scope.fSource.fExtra[{IntlResType("XDLN"), 128}] = damaged;
  lcids.clear();
  names.clear();
  GetLanguageList(&lcids, &names);
  EXPECT_EQ(lcids, std::vector<int32_t>({1036}));
  EXPECT_EQ(names, std::vector<std::string>({"FR"}));
}

TEST(IntlManager, StartAndEndOfTheCoreClasses) {
  IntlEnvironmentScope scope;
  VIntlMgr* mgr = CreateIntlManager(1036);
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(GetCurrentIntlMgr(), mgr);
  FinishIntlSetUp(mgr);
  VIntlMgr* input = GetIntlManagerRoot()->GetInputMgr();
  EXPECT_EQ(input, mgr);
  input->Release();
  ReleaseIntlManager();
  EXPECT_EQ(GetIntlManagerRoot(), nullptr);
  EXPECT_EQ(GetCurrentIntlMgr(), nullptr);
  // The generated string list 9004: item 3 is the default spelling language.
  std::vector<uint8_t> list;
  ASSERT_TRUE(GetIntlResource(IntlResType("STR#"), 9004, list));
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[1] << 8 | list[0], 3);  // native after loading
  EXPECT_EQ(std::string(list.end() - 5, list.end()), "65792");
}

TEST(IntlManager, MissingTablesFallBack) {
  IntlEnvironmentScope scope;
  IntlInit(1033);
  VIntlMgr mgr;
  scope.fSource.fHidden[{IntlResType("uset"), 3}] = true;
  EXPECT_EQ(mgr.Init(1036), kIntlResourceMissing);
  EXPECT_TRUE(mgr.fUpperCase.loaded);  // tables already loaded stay
  EXPECT_FALSE(mgr.fCharSets[3].loaded);
  // A case table whose range runs past its end counts as missing too.
  scope.fSource.fHidden.clear();
  scope.fSource.fExtra[{IntlResType("lwrn"), 1031}] = {1, 0, 0x41, 0, 0x5A, 0, 0x61, 0};
  scope.fSource.fHidden[{IntlResType("lwrn"), 0}] = true;
  VIntlMgr german;
  EXPECT_EQ(german.Init(1031), kIntlResourceMissing);
  // The root gives the manager the default manager's language instead; its converter is kept.
  VIntlMgr* viaRoot = GetIntlMgr(1031);
  EXPECT_EQ(viaRoot->GetLcid(), 1033);
  viaRoot->Release();
}

TEST(IntlManager, InputLanguage) {
  IntlEnvironmentScope scope;
  IntlInit(1033);
  VIntlManagerRoot* root = GetIntlManagerRoot();
  EXPECT_EQ(root->GetInputMgr(), nullptr);
  InitKeyboardSettings(root);
  VIntlMgr* input = root->GetInputMgr();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input, root->GetDefaultMgr());
  input->Release();
  SelectInputLanguage(root, 1049, false);
  input = root->GetInputMgr();
  EXPECT_EQ(input->GetLcid(), 1049);
  input->Release();
}

}  // namespace
}  // namespace oldmosa
