// Cursor calls: records, theme cursors and the hide level.
#include <gtest/gtest.h>

#include "platform/mac/events/MacCursors.h"
#include "platform/wm/WindowServer.h"

namespace {

TEST(CursorManager, SetsRecordsAndThemeCursorsAndNestsHiding) {
  wm::WindowServer::shared().reset();
  wm::CursorState& s = wm::WindowServer::shared().cursor();
  Cursor c{};
  c.data[0] = 0x8001;
  c.mask[15] = 0xFFFF;
  c.hotSpot = {7, 3};  // v, h
  SetCursor(&c);
  ASSERT_EQ(s.kind(), wm::CursorState::kImage);
  EXPECT_EQ(s.image().data[0], 0x8001);
  EXPECT_EQ(s.image().mask[15], 0xFFFF);
  EXPECT_EQ(s.image().hotSpot, wm::Point({3, 7}));
  EXPECT_EQ(SetThemeCursor(wm::kThemeResizeUpDownCursor), noErr);
  EXPECT_EQ(s.theme(), wm::kThemeResizeUpDownCursor);
  EXPECT_EQ(SetThemeCursor(500), paramErr);
  HideCursor();
  HideCursor();
  ShowCursor();
  EXPECT_FALSE(s.visible());
  InitCursor();
  EXPECT_TRUE(s.visible());
  EXPECT_EQ(s.theme(), wm::kThemeArrowCursor);
  ObscureCursor();
  EXPECT_FALSE(s.visible());
  wm::WindowServer::shared().runScript(wm::InputScript().moveTo(5, 5));
  wm::WindowServer::shared().poll();
  EXPECT_TRUE(s.visible());
  wm::WindowServer::shared().reset();
}

}  // namespace
