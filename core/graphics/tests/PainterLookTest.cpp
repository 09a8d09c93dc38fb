// The painter reaching the look table's handlers: look boxes, colours and fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/system/LookRoutines.h"
#include "core/controls/VLookHandler.h"
#include "core/graphics/VPainter.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Recorder.h"

namespace oldmosa {
namespace {

struct PartCall {
  int32_t handler;
  int16_t part, state;
  int32_t x, y, width, height;
  bool hasLabel;
  int32_t extra;
};
std::vector<PartCall> gPartCalls;

// Draws only part 7 (answering true without touching the port); greys 0x202020 and 0xC0C0C0 as
// colours 0 and 10; font 5 is "Courier" 14 in bold and underlined.
class TestLookHandler : public VLookHandler {
 public:
  explicit TestLookHandler(int32_t number) : fNumber(number) {}
  int32_t GetNumber() const { return fNumber; }
  int32_t GetMetric(int32_t) override { return 0; }
  uint32_t GetColor(int32_t index) override {
    if (index == 0) return 0x202020;
    if (index == 10) return 0xC0C0C0;
    return GetBuiltInLookColor(index);
  }
  bool GetFont(void*, int32_t selector, uint8_t* name, int16_t* size, uint8_t* isBold, uint8_t* isItalic) override {
    if (selector != 5) return false;
    const char family[] = "Courier";
    name[0] = uint8_t(std::strlen(family));
    std::memcpy(name + 1, family, name[0]);
    *size = 14;
    *isBold = 1;
    *isItalic = 0;
    return true;
  }
  bool DrawPart(VPainter&, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width, int32_t height,
                const VString* label, intptr_t extra) override {
    gPartCalls.push_back({GetNumber(), part, state, x, y, width, height, label != nullptr, int32_t(extra)});
    return part == 7;
  }

 private:
  int32_t fNumber;
};

VLookHandler* MakeTestHandler(int32_t number) { return new TestLookHandler(number); }

class PainterLook : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gLookHandlers, nullptr);
    Rect r{0, 0, 60, 40};  // 40 wide, 60 high
    ASSERT_EQ(NewGWorld(&world_, 32, &r, nullptr, nullptr, 0), noErr);
    canvas_ = GetPortCanvas(world_);
    canvas_->recorder = &recorder_;
    gPartCalls.clear();
  }
  void TearDown() override {
    DestroyLookHandlers();
    SetLookHandlerFactory(nullptr);
    canvas_->recorder = nullptr;
    DisposeGWorld(world_);
  }
  uint32_t Pixel(int x, int y) {
    canvas_->surface().flushCairo();
    return canvas_->surface().row(y)[x] & 0xFFFFFF;
  }
  GWorldPtr world_ = nullptr;
  gfx::Canvas* canvas_ = nullptr;
  gfx::Recorder recorder_;
};

TEST_F(PainterLook, LookBoxIsDrawnByTheHandlerOfTheLookOrFilledAndFramed) {
  SetLookHandlerFactory(&MakeTestHandler);
  CreateLookHandlers();
  VPainter painter(world_);
  VStr<31> label("Go");
  // The handler draws part 7: it gets every argument and the port is left alone.
  painter.DrawLookBox(7, -100, 2, 3, 20, 10, &label, 42);
  ASSERT_EQ(gPartCalls.size(), 1u);
  const PartCall& call = gPartCalls[0];
  EXPECT_EQ(call.handler, 5);
  EXPECT_EQ(call.part, 7);
  EXPECT_EQ(call.state, -100);
  EXPECT_EQ(call.x, 2);
  EXPECT_EQ(call.y, 3);
  EXPECT_EQ(call.width, 20);
  EXPECT_EQ(call.height, 10);
  EXPECT_TRUE(call.hasLabel);
  EXPECT_EQ(call.extra, 42);
  EXPECT_EQ(Pixel(10, 8), 0xFFFFFFu);
  // Part 8 is declined: filled in the look's colour 0 and framed in its colour 10.
  painter.DrawLookBox(8, 0, 0, 20, 30, 20, nullptr, 0);
  ASSERT_EQ(gPartCalls.size(), 2u);
  EXPECT_EQ(Pixel(15, 30), 0x202020u);
  EXPECT_EQ(Pixel(0, 20), 0xC0C0C0u);
  // Ids past the table, and look 0 (the empty entry), reach look 6's handler.
  painter.SetLook(9);
  painter.DrawLookBox(7, 0, 0, 0, 5, 5, nullptr, 0);
  ASSERT_EQ(gPartCalls.size(), 3u);
  EXPECT_EQ(gPartCalls[2].handler, 6);
  painter.SetLook(int16_t(0));
  EXPECT_EQ(painter.GetLookId(), 0);
  ASSERT_NE(painter.GetLookHandler(), nullptr);
  painter.DrawLookBox(7, 0, 0, 45, 30, 10, nullptr, 0);
  ASSERT_EQ(gPartCalls.size(), 4u);
  EXPECT_EQ(gPartCalls[3].handler, 6);
}

TEST_F(PainterLook, StandardHandlersDrawListCellsAndUnknownPartsAsTheDefaultBox) {
  CreateLookHandlers();
  VPainter painter(world_);
  painter.SetLook(2);  // the Windows look
  // A selected list cell is filled in the selection colour; an unselected one in the pane colour.
  painter.DrawLookBox(kLookPartListCell, kLookStateSelected, 0, 20, 40, 10, nullptr, 0);
  painter.DrawLookBox(kLookPartListCell, 0, 0, 30, 40, 10, nullptr, 0);
  EXPECT_EQ(Pixel(20, 25), 0x000080u);  // navy
  EXPECT_EQ(Pixel(20, 35), 0xFFFFFFu);
  // A part no handler knows: filled and framed.
  painter.DrawLookBox(99, 0, 0, 45, 40, 15, nullptr, 0);
  EXPECT_EQ(Pixel(0, 45), 0x000000u);
  EXPECT_EQ(Pixel(20, 52), 0xFFFFFFu);
}

TEST_F(PainterLook, FontsComeFromTheHandlerWithOnlyBoldAndItalicKept) {
  SetLookHandlerFactory(&MakeTestHandler);
  CreateLookHandlers();
  VPainter painter(world_);
  painter.SetFontFromLook(5);
  EXPECT_EQ(painter.GetFont().name, "Courier");
  EXPECT_EQ(painter.GetFont().size, 14);
  EXPECT_EQ(painter.GetFont().style, bold);
  struct Case {
    int16_t look;
    int32_t index;
  } defaults[] = {{5, 2}, {0, 2}};  // no font for the index (look 0 asks look 6's handler)
  for (const Case& c : defaults) {
    painter.SetLook(c.look);
    painter.SetFontFromLook(c.index);
    EXPECT_EQ(painter.GetFont().name, "Geneva") << c.look;
    EXPECT_EQ(painter.GetFont().size, 9) << c.look;
    EXPECT_EQ(painter.GetFont().style, 0) << c.look;
  }
}

TEST_F(PainterLook, PainterOutlivingTheTableUsesTheBuiltInColours) {
  SetLookHandlerFactory(&MakeTestHandler);
  CreateLookHandlers();
  VPainter painter(world_);
  EXPECT_EQ(painter.GetLookColor(0), 0x202020u);
  DestroyLookHandlers();
  EXPECT_EQ(painter.GetLookHandler(), nullptr);
  EXPECT_EQ(painter.GetLookColor(0), GetBuiltInLookColor(0));
  painter.DrawLookBox(7, 0, 0, 0, 10, 10, nullptr, 0);
  EXPECT_TRUE(gPartCalls.empty());
}

}  // namespace
}  // namespace oldmosa
