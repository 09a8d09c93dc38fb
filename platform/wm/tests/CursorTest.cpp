// Cursor data and visibility.
#include <gtest/gtest.h>

#include "platform/wm/Cursor.h"

namespace wm {
namespace {

TEST(Cursor, ReadsCURSDataAndRefusesShortData) {
  uint8_t bytes[68] = {};
  bytes[0] = 0x80;   // data row 0: leftmost pixel
  bytes[33] = 0x01;  // mask row 0: rightmost pixel
  bytes[65] = 3;     // hot spot v
  bytes[67] = 5;     // hot spot h
  CursorImage c;
  ASSERT_TRUE(CursorImage::FromCURS(bytes, sizeof bytes, &c));
  EXPECT_EQ(c.data[0], 0x8000);
  EXPECT_EQ(c.mask[0], 0x0001);
  EXPECT_EQ(c.hotSpot, Point({5, 3}));
  EXPECT_FALSE(CursorImage::FromCURS(bytes, 67, &c));
  EXPECT_FALSE(CursorImage::FromCURS(nullptr, 68, &c));
}

TEST(Cursor, HideShowNestAndObscureUntilTheMouseMoves) {
  CursorState s;
  EXPECT_EQ(s.kind(), CursorState::kTheme);
  s.hide();
  s.hide();
  s.show();
  EXPECT_FALSE(s.visible());
  s.show();
  EXPECT_TRUE(s.visible());
  s.show();  // extra shows do not bank
  s.hide();
  EXPECT_FALSE(s.visible());
  s.show();
  s.obscure();
  EXPECT_FALSE(s.visible());
  s.mouseMoved();
  EXPECT_TRUE(s.visible());
  s.setTheme(kThemeIBeamCursor);
  EXPECT_EQ(s.theme(), kThemeIBeamCursor);
}

}  // namespace
}  // namespace wm
