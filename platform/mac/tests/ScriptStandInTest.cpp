// Script Manager, text encoding, comparison and keyboard stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "platform/mac/script/ScriptManager.h"
#include "platform/mac/script/TextInputSources.h"
#include "platform/mac/script/TextUtilities.h"

namespace {

std::basic_string<uint8_t> P(std::basic_string<uint8_t> s) {
  s.insert(s.begin(), uint8_t(s.size()));
  return s;
}

TEST(RelString, CaseAndDiacritics) {
  struct Case {
    std::basic_string<uint8_t> a, b;
    int16_t insensitive, strict;
  };
  const Case cases[] = {
      {{'a', 'b', 'c'}, {'A', 'B', 'C'}, 0, 1},
      {{0x8E}, {'e'}, 0, 1},           // e-acute against e
      {{0xCB}, {'A'}, 0, 1},           // A-grave against A
      {{'a'}, {'b'}, -1, -1},
      {{'a', 'b'}, {'a'}, 1, 1},
      {{}, {}, 0, 0},
      {{0x83, 'c'}, {'E', 'b'}, 1, 1},  // E-acute sorts with E, then c > b
      {{0xA5}, {'z'}, 1, 1},            // non-letters after the letters
  };
  for (const Case& c : cases) {
    auto a = P(c.a), b = P(c.b);
    EXPECT_EQ(RelString(a.data(), b.data(), false, false), c.insensitive) << "#" << (&c - cases);
    EXPECT_EQ(RelString(a.data(), b.data(), true, true), c.strict) << "#" << (&c - cases);
    EXPECT_EQ(RelString(b.data(), a.data(), true, true), -c.strict) << "#" << (&c - cases);
  }
}

TEST(ScriptManager, LocalesAndEncodings) {
  ZkResetScriptManager();
  struct Case {
    const char* locale;
    int32_t status;
    int16_t language;
  };
  const Case cases[] = {{"fr", 0, 1},       {"fr_CA", 0, 1}, {"DE-at", 0, 2}, {"zh-Hans", 0, 33},
                        {"zh_TW", 0, 19},   {"nb", 0, 9},    {"xx", -1, 0},   {"", -1, 0}};
  for (const Case& c : cases) {
    int16_t lang = 0, region = 0;
    EXPECT_EQ(LocaleStringToLangAndRegionCodes(c.locale, &lang, &region), c.status) << c.locale;
    if (c.status == 0) {
      EXPECT_EQ(lang, c.language) << c.locale;
    }
  }
  uint32_t enc = 0;
  EXPECT_EQ(UpgradeScriptInfoToTextEncoding(smRoman, 15, -128, nullptr, &enc), 0);
  EXPECT_EQ(enc, 37u);
  EXPECT_EQ(UpgradeScriptInfoToTextEncoding(smCyrillic, 32, -128, nullptr, &enc), 0);
  EXPECT_EQ(enc, 7u);
  EXPECT_NE(UpgradeScriptInfoToTextEncoding(99, 0, -128, nullptr, &enc), 0);
  int16_t script = -1, lang = 0;
  EXPECT_EQ(RevertTextEncodingToScriptInfo(152, &script, &lang, nullptr), 0);
  EXPECT_EQ(script, smCyrillic);
  EXPECT_EQ(lang, 45);
  EXPECT_EQ(GetScriptVariable(smJapanese, smScriptFlags) & (1 << smsfSingByte), 0);
  EXPECT_NE(GetScriptVariable(smRoman, smScriptFlags) & (1 << smsfSingByte), 0);
  KeyScript(smGreek);
  EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smGreek);
  KeyScript(-7);
  EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smGreek);
  EXPECT_EQ(ZkGetLastKeyScriptVerb(), -7);
  ZkResetScriptManager();
}

TEST(InputSources, FilterSelectAndTranslate) {
  ZkResetInputSources();
  TISPropertyFilter selectable{kTISPropertyInputSourceIsSelectCapable, true};
  TISInputSourceList* list = TISCreateInputSourceList(&selectable, false);
  long all = TISInputSourceListGetCount(list);
  ASSERT_GT(all, 40);
  TISInputSourceRef french = nullptr;
  for (long i = 0; i < all; ++i) {
    TISInputSourceRef s = TISInputSourceListGetAt(list, i);
    if (std::string(static_cast<const char*>(TISGetInputSourceProperty(s, kTISPropertyInputSourceID))) ==
        "com.apple.keylayout.French")
      french = s;
  }
  TISInputSourceListRelease(list);
  ASSERT_NE(french, nullptr);
  TISDisableInputSource(french);
  list = TISCreateInputSourceList(&selectable, false);
  EXPECT_EQ(TISInputSourceListGetCount(list), all - 1);
  TISInputSourceListRelease(list);
  EXPECT_NE(TISSelectInputSource(french), 0);
  TISEnableInputSource(french);
  EXPECT_EQ(TISSelectInputSource(french), 0);
  KeyboardLayoutRef layout = nullptr;
  ASSERT_EQ(KLGetCurrentKeyboardLayout(&layout), 0);
  const void* id = nullptr;
  KLGetKeyboardLayoutProperty(layout, kKLIdentifier, &id);
  EXPECT_EQ(reinterpret_cast<intptr_t>(id), 1);
  const void* data = nullptr;
  ASSERT_EQ(KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data), 0);
  auto* keys = static_cast<const UCKeyboardLayout*>(data);
  // Dead circumflex, then no room for the two units of a failed composition: error, state kept.
  uint32_t state = 0;
  size_t n = 9;
  char16_t out[4];
  EXPECT_EQ(UCKeyTranslate(keys, 33, kUCKeyActionDown, 0, 40, 0, &state, 4, &n, out), 0);
  EXPECT_EQ(n, 0u);
  uint32_t pending = state;
  EXPECT_NE(pending, 0u);
  EXPECT_NE(UCKeyTranslate(keys, 7, kUCKeyActionDown, 0, 40, 0, &state, 1, &n, out), 0);
  EXPECT_EQ(state, pending);
  EXPECT_EQ(UCKeyTranslate(keys, 7, kUCKeyActionDown, 0, 40, 0, &state, 4, &n, out), 0);
  EXPECT_EQ(std::u16string(out, n), u"^x");
  EXPECT_EQ(state, 0u);
  // Key-up and unknown key codes produce nothing.
  EXPECT_EQ(UCKeyTranslate(keys, 0, kUCKeyActionUp, 0, 40, 0, &state, 4, &n, out), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(UCKeyTranslate(keys, 200, kUCKeyActionDown, 0, 40, 0, &state, 4, &n, out), 0);
  EXPECT_EQ(n, 0u);
  ZkResetInputSources();
}

}  // namespace
