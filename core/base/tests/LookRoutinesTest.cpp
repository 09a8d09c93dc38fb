// Look routines: the built-in colour table, the current look's colours and theme fonts, the
// handlers by number, the line-dash list, the port setter and the point's one-coordinate setters.
#include "core/base/system/LookRoutines.h"

#include <gtest/gtest.h>

#include "core/controls/VClassicLookHandlers.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VPoint.h"

namespace oldmosa {
namespace {

// A look whose colours and fonts show which handler answered and what it was given.
class ThemedLook : public VPrintLookHandler {
 public:
  explicit ThemedLook(int32_t number) : fNumber(number) {}
  int32_t GetNumber() const { return fNumber; }
  uint32_t GetColor(int32_t index) override { return uint32_t(fNumber * 1000 + index); }
  bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) override {
    fPort = port;
    fIndex = index;
    name[0] = 1;
    name[1] = uint8_t('A' + fNumber);
    *size = int16_t(index + 10);
    *bold = 1;
    *italic = 0;
    return true;
  }
  void* fPort = nullptr;
  int32_t fIndex = 0;

 private:
  int32_t fNumber;
};

VLookHandler* MakeThemedLook(int32_t number) { return new ThemedLook(number); }

class LookRoutinesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DestroyLookHandlers();
    SetLookHandlerFactory(nullptr);
  }
};

TEST_F(LookRoutinesTest, BuiltInColorsBeforeStartUp) {
  struct {
    int32_t index;
    uint32_t color;
  } cases[] = {
      {-1, 0xFFFFFFFF}, {0, 0xFFFFFF},  {1, 0xE6E6E6},  {2, 0xCCCCCC},  {3, 0xB3B3B3},  {4, 0x999999},
      {5, 0x808080},    {6, 0x686868},  {7, 0x4D4D4D},  {8, 0x343434},  {9, 0x1A1A1A},  {10, 0x000000},
      {11, 0x0000FF},   {12, 0x00FF00}, {13, 0xFF0000}, {14, 0x00FFFF}, {15, 0xFF0FFF}, {16, 0xFFFF00},
      {17, 0xFFFFFFFF}, {1000, 0xFFFFFFFF}, {INT32_MIN, 0xFFFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(GetLookColor(c.index), c.color) << "index " << c.index;
  uint8_t name[256] = {};
  int16_t size = -1;
  uint8_t bold = 9, italic = 9;
  EXPECT_FALSE(GetSystemLookFont(nullptr, 0, name, &size, &bold, &italic));
  EXPECT_EQ(size, -1);
}

TEST_F(LookRoutinesTest, DefaultLookIsEntrySix) {
  SetLookHandlerFactory(&MakeThemedLook);
  CreateLookHandlers();
  EXPECT_EQ(GetCurrentLookId(), -1);
  EXPECT_EQ(GetDefaultLookHandler(), GetLookHandler(6));
  EXPECT_EQ(GetLookColor(15), 6015u);
  EXPECT_EQ(GetLookColor(99), 6099u);  // the handler answers every index itself
  uint8_t name[256] = {};
  int16_t size = -1;
  uint8_t bold = 0, italic = 1;
  int port = 0;
  ASSERT_TRUE(GetSystemLookFont(&port, 3, name, &size, &bold, &italic));
  auto* look = static_cast<ThemedLook*>(GetDefaultLookHandler());
  EXPECT_EQ(look->fPort, &port);
  EXPECT_EQ(look->fIndex, 3);
  EXPECT_EQ(name[0], 1);
  EXPECT_EQ(name[1], 'G');
  EXPECT_EQ(size, 13);
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(italic, 0);
}

TEST_F(LookRoutinesTest, HandlersByNumberAndLineDashList) {
  EXPECT_EQ(GetLookHandler(1), nullptr);
  EXPECT_EQ(GetLineDashList(), nullptr);
  CreateLookHandlers();
  VLookHandlerTable* table = gLookHandlers;
  CreateLookHandlers();  // made once
  EXPECT_EQ(gLookHandlers, table);
  EXPECT_EQ(gLookHandlers->handlers[0], nullptr);  // the empty entry
  for (int32_t n = 1; n <= 7; ++n) {
    ASSERT_NE(GetLookHandler(n), nullptr);
    EXPECT_EQ(GetLookHandler(n), gLookHandlers->handlers[n]);
    for (int32_t m = 1; m < n; ++m) EXPECT_NE(GetLookHandler(n), GetLookHandler(m));  // separate objects
  }
  for (int32_t n : {0, 8, -1, 100}) EXPECT_EQ(GetLookHandler(n), GetLookHandler(6)) << n;
  ASSERT_NE(GetLineDashList(), nullptr);
  EXPECT_EQ(GetLineDashList()->Count(), 8);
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
