// Look routines: the built-in colour table, the current look's colours and theme fonts, the
// handlers by number, the line-dash list, the port setter and the point's one-coordinate setters.
#include "core/base/system/LookRoutines.h"

#include <gtest/gtest.h>

#include "core/controls/VLookHandler.h"
#include "core/graphics/VPoint.h"

namespace oldmosa {
namespace {

// A look whose colours and fonts show which handler answered and what it was given.
class ThemedLook : public VLookHandler {
 public:
  using VLookHandler::VLookHandler;
  uint32_t GetThemeColor(int32_t index) override { return uint32_t(GetNumber() * 1000 + index); }
  bool GetThemeFont(void* portOrFrame, int32_t selector, uint8_t* name, int16_t* size, int16_t* style,
                    int32_t* flags) override {
    fPort = portOrFrame;
    fSelector = selector;
    name[0] = 1;
    name[1] = uint8_t('A' + GetNumber());
    *size = int16_t(selector + 10);
    *style = 2;
    *flags = GetNumber();
    return true;
  }
  void* fPort = nullptr;
  int32_t fSelector = 0;
};

VLookHandler* MakeThemedLook(int32_t number) { return new ThemedLook(number); }

class LookRoutinesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DestroyLookHandlers();
    SetLookHandlerFactory(nullptr);
    SetCurrentLookNumber(0);
  }
};

TEST_F(LookRoutinesTest, BuiltInColorsWithoutCurrentLook) {
  struct {
    int32_t index;
    uint32_t color;
  } cases[] = {
      {-1, 0xFFFFFFFF}, {0, 0xFFFFFF},  {1, 0xE6E6E6},  {2, 0xCCCCCC},  {3, 0xB3B3B3},  {4, 0x999999},
      {5, 0x808080},    {6, 0x686868},  {7, 0x4D4D4D},  {8, 0x343434},  {9, 0x1A1A1A},  {10, 0x000000},
      {11, 0x0000FF},   {12, 0x00FF00}, {13, 0xFF0000}, {14, 0x00FFFF}, {15, 0xFF0FFF}, {16, 0xFFFF00},
      {17, 0xFFFFFFFF}, {1000, 0xFFFFFFFF}, {INT32_MIN, 0xFFFFFFFF},
  };
  for (bool started : {false, true}) {
    if (started) CreateLookHandlers();  // handlers exist, but no look is current
    for (const auto& c : cases) EXPECT_EQ(GetLookColor(c.index), c.color) << "index " << c.index;
  }
  // Red sits in the low byte.
  EXPECT_EQ(GetLookColor(11) & 0xFF, 0xFFu);
}

TEST_F(LookRoutinesTest, CurrentLookAnswersColorsAndThemeFonts) {
  uint8_t name[256] = {};
  int16_t size = -1, style = -1;
  int32_t flags = -1;
  int port = 0;
  EXPECT_FALSE(GetLookThemeFont(&port, 3, name, &size, &style, &flags));
  EXPECT_EQ(size, -1);

  SetLookHandlerFactory(&MakeThemedLook);
  CreateLookHandlers();
  SetCurrentLookNumber(4);
  EXPECT_EQ(GetLookColor(15), 4015u);
  EXPECT_EQ(GetLookColor(99), 4099u);  // the handler answers every index itself
  ASSERT_TRUE(GetLookThemeFont(&port, 3, name, &size, &style, &flags));
  auto* look = static_cast<ThemedLook*>(CurrentLookHandler());
  EXPECT_EQ(look->fPort, &port);
  EXPECT_EQ(look->fSelector, 3);
  EXPECT_EQ(name[0], 1);
  EXPECT_EQ(name[1], 'E');
  EXPECT_EQ(size, 13);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(flags, 4);

  SetCurrentLookNumber(8);  // no such look: none is current
  EXPECT_EQ(CurrentLookHandler(), nullptr);
  EXPECT_EQ(GetLookColor(15), 0xFF0FFFu);
  EXPECT_FALSE(GetLookThemeFont(&port, 3, name, &size, &style, &flags));
}

TEST_F(LookRoutinesTest, HeadlessLooksHaveBuiltInColorsAndNoThemeFont) {
  CreateLookHandlers();
  SetCurrentLookNumber(2);
  ASSERT_NE(CurrentLookHandler(), nullptr);
  EXPECT_EQ(GetLookColor(15), 0xFF0FFFu);
  EXPECT_EQ(GetLookColor(17), 0xFFFFFFFFu);
  uint8_t name[256] = {};
  int16_t size = 0, style = 0;
  int32_t flags = 0;
  EXPECT_FALSE(GetLookThemeFont(nullptr, 0, name, &size, &style, &flags));
}

TEST_F(LookRoutinesTest, HandlersByNumberAndLineDashList) {
  EXPECT_EQ(GetLookHandler(1), nullptr);
  EXPECT_EQ(GetLineDashList(), nullptr);
  CreateLookHandlers();
  VLookHandlerTable* table = gLookHandlers;
  CreateLookHandlers();  // made once
  EXPECT_EQ(gLookHandlers, table);
  for (int32_t n = 1; n <= 7; ++n) {
    ASSERT_NE(GetLookHandler(n), nullptr);
    EXPECT_EQ(GetLookHandler(n)->GetNumber(), n);
  }
  for (int32_t n : {0, 8, -1, 100}) EXPECT_EQ(GetLookHandler(n), GetLookHandler(6)) << n;
  ASSERT_NE(GetLineDashList(), nullptr);
  EXPECT_EQ(GetLineDashList()->Count(), 0);
  DestroyLookHandlers();
  EXPECT_EQ(gLookHandlers, nullptr);
  EXPECT_EQ(GetLookHandler(6), nullptr);
  EXPECT_EQ(GetLineDashList(), nullptr);
  DestroyLookHandlers();
}

TEST(SetGWorldPortTest, MakesTheWorldCurrent) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  Rect bounds = {0, 0, 4, 4};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  SetGWorldPort(world);
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, world);
  SetGWorldPort(saved);
  DisposeGWorld(world);
}

TEST(VPointTest, OneCoordinateSettersGoThroughThePositionSetter) {
  struct CountingPoint : VPoint {
    using VPoint::VPoint;
    void SetPosTo(int32_t x, int32_t y) override {
      ++calls;
      VPoint::SetPosTo(x, y);
    }
    int calls = 0;
  };
  CountingPoint p(3, 4);
  p.SetX(10);
  EXPECT_EQ(p.GetX(), 10);
  EXPECT_EQ(p.GetY(), 4);
  p.SetY(-7);
  EXPECT_EQ(p.GetX(), 10);
  EXPECT_EQ(p.GetY(), -7);
  EXPECT_EQ(p.calls, 2);
}

}  // namespace
}  // namespace oldmosa
