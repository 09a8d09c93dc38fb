// Key codes outside the fixed table follow the current keyboard layout.
#include <gtest/gtest.h>

#include "core/base/memory/KeyCodes.h"
#include "platform/mac/script/ScriptManager.h"
#include "platform/mac/script/TextInputSources.h"

namespace oldmosa {
namespace {

class KeyCodesLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZkResetInputSources();
    ZkResetScriptManager();
  }
  static void UseLayout(int32_t identifier) {
    KeyboardLayoutRef layout = nullptr;
    ASSERT_EQ(KLGetKeyboardLayoutWithIdentifier(identifier, &layout), 0);
    ASSERT_EQ(KLSetCurrentKeyboardLayout(layout), 0);
  }
};

TEST_F(KeyCodesLayoutTest, LettersComeFromTheCurrentLayout) {
  struct Case {
    int16_t code, us, french, german;
  } cases[] = {
      {0, 'A', 'Q', 'A'},   // a on QWERTY, q on AZERTY
      {12, 'Q', 'A', 'Q'},  // the other way round
      {16, 'Y', 'Y', 'Z'},  // y and z change places on QWERTZ
      {6, 'Z', 'W', 'Y'},
      {46, 'M', 0, 'M'},    // comma on AZERTY: shifted it is '?', no key code
      {27, 0, 0, 0},        // '-' and '_' are neither digits nor capitals
      {33, 0, 0, 0},        // the French dead circumflex gives nothing
      {127, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MacKeyCodeToKey(c.code), c.us) << c.code;
  UseLayout(1);
  EXPECT_EQ(GetScriptManagerVariable(smKCHRCache), 1);
  for (const Case& c : cases) EXPECT_EQ(MacKeyCodeToKey(c.code), c.french) << c.code;
  UseLayout(3);
  for (const Case& c : cases) EXPECT_EQ(MacKeyCodeToKey(int16_t(c.code + 128)), c.german) << c.code;
  // The fixed table wins whatever the layout.
  EXPECT_EQ(MacKeyCodeToKey(29), 48);
  EXPECT_EQ(MacKeyCodeToKey(36), 13);
}

TEST_F(KeyCodesLayoutTest, KeyTranslateCarriesDeadKeys) {
  uint32_t state = 0;
  EXPECT_EQ(KeyTranslate(0, 0, &state), uint32_t('a'));
  EXPECT_EQ(KeyTranslate(0, 0x200, &state), uint32_t('A'));
  EXPECT_EQ(KeyTranslate(0, 0x80, &state), 0u);  // key up
  // Option-e is dead: nothing, then the next key composes (outside ASCII: 0 here).
  EXPECT_EQ(KeyTranslate(0, 14 | 0x800, &state), 0u);
  EXPECT_NE(state, 0u);
  EXPECT_EQ(KeyTranslate(0, 14, &state), 0u);
  EXPECT_EQ(state, 0u);
  EXPECT_EQ(KeyTranslate(9999, 0, &state), 0u);  // no such layout
}

}  // namespace
}  // namespace oldmosa
