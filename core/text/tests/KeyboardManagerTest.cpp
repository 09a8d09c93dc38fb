// Keyboard settings, keyboard selection per language and key translation with dead keys.
#include <gtest/gtest.h>

#include <set>

#include "core/text/keyboard/KeyboardDefaults.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa {
namespace {

using test::IntlEnvironmentScope;

class FakeStore : public IKeyboardSettingsStore {
public:
  bool GetKeyboardSettings(KeyboardSettingsRecord& out) override {
    if (!fHas) return false;
    out = fRecord;
    return true;
  }
  void SaveKeyboardSettings(const VKeyboardSettingsV2& settings) override {
    ++fSaves;
    fSaved = MakeKeyboardSettingsRecord(settings);
  }
  bool fHas = true;
  KeyboardSettingsRecord fRecord;
  KeyboardSettingsRecord fSaved;
  int fSaves = 0;
};

class KeyboardTest : public ::testing::Test {
protected:
  IntlEnvironmentScope fScope;
  FakeStore fStore;
  void SetUp() override { SetKeyboardSettingsStore(&fStore); }
  void TearDown() override { SetKeyboardSettingsStore(nullptr); }
  VKeyboardManager& Keyboards() { return GetIntlManagerRoot()->GetKeyboardManager(); }
  void Start(int32_t version = -1) {
    fStore.fRecord.version = version;
    IntlInit(1033);
    InitKeyboardSettings(GetIntlManagerRoot());
  }
};

TEST_F(KeyboardTest, DefaultsHoldOneEntryPerLanguage) {
  VKeyboardSettingsV2 settings;
  AppendDefaultKeyboardEntries(settings);
  ASSERT_EQ(settings.fEntries.size(), 105u);
  std::set<int32_t> lcids;
  for (const auto& e : settings.fEntries) lcids.insert(e->fLcid);
  EXPECT_EQ(lcids.size(), 105u);
  EXPECT_EQ(settings.fEntries[1]->fLanguageConstant, u"DC_ENGLISH_US");
  EXPECT_EQ(settings.fEntries[1]->fInputSourceId, u"com.apple.keylayout.US");
}

TEST_F(KeyboardTest, VersionMinusOneRebuildsAndSavesTheDefaults) {
  Start(-1);
  ASSERT_NE(Keyboards().GetSettings(), nullptr);
  EXPECT_EQ(Keyboards().GetSettings()->fEntries.size(), 105u);
  EXPECT_EQ(fStore.fSaves, 1);
  // What was saved reads back as the same settings.
  VKeyboardSettingsV2 back;
  VKeyboardManager::ReadKeyboardSettings(back, fStore.fSaved);
  ASSERT_EQ(back.fEntries.size(), 105u);
  const VKeyboardInfo& fr = *back.fEntries[30];
  const VKeyboardInfo& orig = *Keyboards().GetSettings()->fEntries[30];
  EXPECT_EQ(fr.fLayoutName, orig.fLayoutName);
  EXPECT_EQ(fr.fInputSourceId, orig.fInputSourceId);
  EXPECT_EQ(fr.fLayoutIdentifier, orig.fLayoutIdentifier);
  EXPECT_EQ(fr.fLcid, orig.fLcid);
  EXPECT_EQ(fr.fKind, orig.fKind);
}

TEST_F(KeyboardTest, DamagedRecordsReadOnlyWhatFits) {
  VKeyboardSettingsV2 settings;
  AppendDefaultKeyboardEntries(settings);
  KeyboardSettingsRecord good = MakeKeyboardSettingsRecord(settings);
  struct Case {
    const char* name;
    KeyboardSettingsRecord record;
    size_t entries;
  };
  KeyboardSettingsRecord tooMany = good;
  tooMany.entryCount = 1000000;
  KeyboardSettingsRecord tooSmall = good;
  tooSmall.entrySize = 100;
  KeyboardSettingsRecord truncated = good;
  truncated.entries.resize(size_t(good.entrySize) * 3 + 10);
  KeyboardSettingsRecord none = good;
  none.version = 0;
  const Case cases[] = {{"good", good, 105}, {"count beyond data", tooMany, 105}, {"entry too small", tooSmall, 0},
                        {"truncated", truncated, 3}, {"version 0", none, 0}};
  for (const Case& c : cases) {
    VKeyboardSettingsV2 s;
    s.fEntries.clear();
    VKeyboardManager::ReadKeyboardSettings(s, c.record);
    EXPECT_EQ(s.fEntries.size(), c.entries) << c.name;
  }
  // Strings without their zero unit end at the field's end.
  KeyboardSettingsRecord open = good;
  for (size_t i = 0; i < 510; ++i) open.entries[i] = 'A';
  VKeyboardSettingsV2 s;
  VKeyboardManager::ReadKeyboardSettings(s, open);
  EXPECT_EQ(s.fEntries[0]->fLayoutName.size(), 255u);
}

TEST_F(KeyboardTest, InputSourceFunctionsBoundByName) {
  xTISManager tis;
  EXPECT_NE(tis.fSelectInputSource, nullptr);
  EXPECT_NE(tis.fCreateInputSourceList, nullptr);
  EXPECT_EQ(tis.fConstants[xTISManager::kInputSourceID], kTISPropertyInputSourceID);
  EXPECT_TRUE(tis.fConstants[13].empty());  // the icon property is not offered here
  TISInputSourceRef fr = tis.FindInputSourceById("COM.APPLE.KEYLAYOUT.FRENCH");
  ASSERT_NE(fr, nullptr);
  EXPECT_STREQ(static_cast<const char*>(TISGetInputSourceProperty(fr, kTISPropertyInputSourceID)),
               "com.apple.keylayout.French");
  EXPECT_EQ(tis.FindInputSourceById("com.apple.keylayout.Klingon"), nullptr);
}

TEST_F(KeyboardTest, OlderFormFromTheRecord) {
  VKeyboardSettingsV2 settings;
  AppendDefaultKeyboardEntries(settings);
  std::vector<std::unique_ptr<VKeyboardInfo_old>> old;
  BuildOldKeyboardSettings(MakeKeyboardSettingsRecord(settings), old);
  ASSERT_EQ(old.size(), 105u);
  EXPECT_EQ(old[14]->fLayoutName, u"Arabic");
  EXPECT_EQ(old[14]->fLayoutIdentifier, -17920);
  EXPECT_EQ(old[14]->fLcid, 1025);
  EXPECT_EQ(old[14]->fKind, 1);
}

TEST_F(KeyboardTest, SelectingKeyboardsByLanguage) {
  Start(-1);
  VKeyboardManager& kb = Keyboards();
  EXPECT_TRUE(kb.SelectKeyboardForLanguage(1036, false));
  EXPECT_STREQ(ZkGetCurrentInputSourceId(), "com.apple.keylayout.French");
  EXPECT_FALSE(kb.SelectKeyboardForLanguage(1036, false));  // already the current language
  EXPECT_TRUE(kb.SelectKeyboardForLanguage(1036, true));
  EXPECT_FALSE(kb.SelectKeyboardForLanguage(1027, false));  // Catalan: no keyboard
  EXPECT_EQ(kb.GetCurrentLanguage(), 1027);
  EXPECT_STREQ(ZkGetCurrentInputSourceId(), "com.apple.keylayout.French");
  EXPECT_TRUE(kb.SelectKeyboardForLanguage(1041, false));
  EXPECT_STREQ(ZkGetCurrentInputSourceId(), "com.apple.inputmethod.Kotoeri.Japanese");
  kb.RefreshKeyboardLayout();
  EXPECT_EQ(kb.GetKeyboardLayoutId(), 0x4000);
  // A language without an entry keeps the key script in step and switches nothing.
  EXPECT_FALSE(kb.SelectKeyboardForLanguage(1081, false));
  EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smDevanagari);
  EXPECT_EQ(kb.GetCurrentLanguage(), 1081);
  // An input source the system cannot select: no switch, language recorded.
  TISInputSourceList* all = TISCreateInputSourceList(nullptr, false);
  for (long i = 0; i < TISInputSourceListGetCount(all); ++i) {
    TISInputSourceRef s = TISInputSourceListGetAt(all, i);
    if (std::string(static_cast<const char*>(TISGetInputSourceProperty(s, kTISPropertyInputSourceID))) ==
        "com.apple.keylayout.German")
      TISDisableInputSource(s);
  }
  TISInputSourceListRelease(all);
  EXPECT_FALSE(kb.SelectKeyboardForLanguage(1031, false));
  EXPECT_EQ(kb.GetCurrentLanguage(), 1031);
}

TEST_F(KeyboardTest, SwitchingOffOrNoSettings) {
  fStore.fHas = false;
  Start();
  EXPECT_TRUE(Keyboards().GetSettings()->fEntries.empty());
  EXPECT_FALSE(Keyboards().SelectKeyboardForLanguage(1036, false));
  VKeyboardSettingsV2 off;
  off.fEnabled = 0;
  AppendDefaultKeyboardEntries(off);
  fStore.fRecord = MakeKeyboardSettingsRecord(off);
  fStore.fHas = true;
  Keyboards().LoadKeyboardSettings();
  EXPECT_EQ(Keyboards().GetSettings()->fEntries.size(), 105u);
  EXPECT_FALSE(Keyboards().SelectKeyboardForLanguage(1036, false));
}

IntlEventRecord Key(uint8_t keyCode, char ch, uint16_t modifiers = 0, int16_t what = kKeyDownEvent,
                    uint32_t when = 0) {
  IntlEventRecord e;
  e.what = what;
  e.message = uint32_t(keyCode) << 8 | uint8_t(ch);
  e.modifiers = modifiers;
  e.when = when;
  return e;
}

TEST_F(KeyboardTest, TranslatingKeysWithDeadKeys) {
  Start(-1);
  VKeyboardManager& kb = Keyboards();
  kb.SelectKeyboardForLanguage(1033, true);
  const uint16_t option = 0x0800, shift = 0x0200;
  char16_t out = 0;
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(0, 'a'), out));
  EXPECT_EQ(out, u'a');
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(0, 'A', shift), out));
  EXPECT_EQ(out, u'A');
  // Option-e is the acute dead key: nothing yet, then e composes.
  out = 0;
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(14, 'e', option), out));
  EXPECT_EQ(out, 0);
  EXPECT_NE(kb.GetDeadKeyState(), 0u);
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(14, 'e'), out));
  EXPECT_EQ(out, u'\u00E9');
  // With a letter the accent cannot take, two units result and the second one is returned.
  kb.TranslateKeyEvent(Key(14, 'e', option), out);
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(7, 'x'), out));
  EXPECT_EQ(out, u'x');
  EXPECT_EQ(kb.GetDeadKeyState(), 0u);
  // The messages 0x5C and 0xB4 without modifiers are left alone.
  EXPECT_FALSE(kb.TranslateKeyEvent(Key(0, '\\'), out));
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(42, '\\'), out));
  EXPECT_FALSE(kb.TranslateKeyEvent(Key(0, char(0xB4)), out));
  // The French layout: AZERTY letters, circumflex dead key.
  kb.SelectKeyboardForLanguage(1036, true);
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(12, 'a'), out));
  EXPECT_EQ(out, u'a');
  kb.TranslateKeyEvent(Key(33, '^'), out);
  EXPECT_TRUE(kb.TranslateKeyEvent(Key(14, 'e'), out));
  EXPECT_EQ(out, u'\u00EA');
  // Japanese input goes through the input method, not the layout.
  kb.SelectKeyboardForLanguage(1041, true);
  EXPECT_FALSE(kb.TranslateKeyEvent(Key(0, 'a'), out));
}

TEST_F(KeyboardTest, DeadKeysTrackedOnKeyUp) {
  Start(-1);
  VKeyboardManager& kb = Keyboards();
  kb.SelectKeyboardForLanguage(1033, true);
  EXPECT_FALSE(kb.TrackDeadKey(Key(14, 'e', 0x0800, kKeyDownEvent, 1)));  // only key-up counts
  EXPECT_TRUE(kb.TrackDeadKey(Key(14, 'e', 0x0800, kKeyUpEvent, 2)));
  EXPECT_EQ(kb.GetLastKeyEvent().when, 2u);
  EXPECT_FALSE(kb.TrackDeadKey(Key(14, 'e', 0x0800, kKeyUpEvent, 3)));  // same message as the last one
  IntlEventRecord last;
  GetIntlManagerRoot()->GetLastKeyEvent(last);
  EXPECT_EQ(last.message, Key(14, 'e').message);
}

TEST_F(KeyboardTest, KeySwitchesFromAnInputMethod) {
  Start(-1);
  VKeyboardManager& kb = Keyboards();
  kb.SelectKeyboardForLanguage(1041, true);
  IntlKeySwitchView ks;
  ks.event = Key(0, char(0xA0));
  ks.holdsText = true;
  ks.hasFirstByte = true;
  ks.firstByteEvent = Key(0, char(0x82));
  char16_t out = 0;
  EXPECT_TRUE(kb.TranslateKeySwitch(ks, out));
  EXPECT_EQ(out, u'\u3042');
  ks.hasFirstByte = false;
  ks.event = Key(0, char(0xB1));  // half-width katakana, one byte
  EXPECT_TRUE(kb.TranslateKeySwitch(ks, out));
  EXPECT_EQ(out, u'\uFF71');
  ks.holdsText = false;
  EXPECT_FALSE(kb.TranslateKeySwitch(ks, out));
  // On a layout, a key switch translates like a key event.
  kb.SelectKeyboardForLanguage(1033, true);
  ks.event = Key(11, 'b');
  EXPECT_TRUE(kb.TranslateKeySwitch(ks, out));
  EXPECT_EQ(out, u'b');
}

}  // namespace
}  // namespace oldmosa
