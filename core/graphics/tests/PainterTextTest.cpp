// Painter text: font state and font buffer, cached widths, text position, rotated text and text boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/strings/VString.h"
#include "core/graphics/VPainter.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Recorder.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/TextEngine.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa {
namespace {

// Fixed metrics that count the widths asked for.
class CountingEngine : public gfx::TextEngine {
 public:
  gfx::FontMetrics metrics(const gfx::FontRequest& font) override { return gfx::fixedMetricsTextEngine().metrics(font); }
  int32_t measure(const gfx::FontRequest& font, std::u16string_view text) override {
    ++measures;
    return gfx::fixedMetricsTextEngine().measure(font, text);
  }
  void render(const gfx::FontRequest& font, std::u16string_view text, cairo_t* cr, double x, double y) override {
    gfx::fixedMetricsTextEngine().render(font, text, cr, x, y);
  }
  bool hasFamily(const std::string& family) override { return true; }
  int measures = 0;
};

// A painter that measures and draws through QuickDraw, as picture recorders do.
class QuickDrawTextPainter : public VPainter {
 public:
  explicit QuickDrawTextPainter(CGrafPtr port) : VPainter(port) { SetUseATSUI(false); }
};

class PainterText : public ::testing::Test {
 protected:
  void SetUp() override { world_ = NewWorld(); }
  void TearDown() override {
    DisposeGWorld(world_);
    DisposeRotationWorld();
  }
  GWorldPtr NewWorld() {
    Rect r{0, 0, 80, 120};
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    GetPortCanvas(world)->engine = &engine_;
    return world;
  }
  static uint32_t Pixel(GWorldPtr world, int x, int y) {
    gfx::Surface& s = GetPortCanvas(world)->surface();
    s.flushCairo();
    return s.row(y)[x] & 0xFFFFFF;
  }
  // Pixels that are not white.
  static std::vector<std::pair<int, int>> Ink(GWorldPtr world) {
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x)
        if (Pixel(world, x, y) != 0xFFFFFFu) ink.emplace_back(x, y);
    return ink;
  }
  CountingEngine engine_;
  GWorldPtr world_ = nullptr;
};

TEST_F(PainterText, SameSizeTwiceRebuildsTheFontBufferOnce) {
  VPainter painter(world_);
  painter.GetLineHeight();
  const uint32_t builds = painter.GetFontBufferBuilds();
  painter.SetFontSize(12);
  painter.SetFontSize(12);
  EXPECT_EQ(painter.GetTextFlags(), kTextAllFlags);
  EXPECT_EQ(painter.GetLineHeight(), 9 + 3 + 1);
  EXPECT_EQ(painter.GetFontBufferBuilds(), builds + 1);
  EXPECT_EQ(painter.GetTextFlags(), 0);
  painter.SetFontSize(12);
  painter.SetBold(false);
  painter.GetFontAscent();
  EXPECT_EQ(painter.GetFontBufferBuilds(), builds + 1);
  painter.SetBold(true);
  EXPECT_TRUE(painter.IsBold());
  EXPECT_EQ(painter.GetTextFlags(), kTextAllFlags);
  EXPECT_FALSE(painter.GetFontBufferFlag());
  EXPECT_EQ(painter.GetFontBufferBuilds(), builds + 2);
}

TEST_F(PainterText, AnotherPortGetsTheFontAgain) {
  GWorldPtr other = NewWorld();
  VPainter painter(world_);
  painter.SetFont("Monaco", 20, bold);
  painter.GetLineHeight();
  EXPECT_EQ(painter.GetTextFlags(), 0);
  painter.AttachPort(other);
  painter.SetFont("Monaco", 20, bold);
  EXPECT_EQ(painter.GetTextWidth(VStr<15>("ab")), 22.0);  // (20 + 1) / 2 + 1 bold, twice
  EXPECT_EQ(GetPortTextSize(other), 20);
  EXPECT_EQ(GetPortTextFace(other), bold);
  painter.ReleasePort(true);
  DisposeGWorld(other);
}

TEST_F(PainterText, PushFontAndPopFontRestoreTheFont) {
  VPainter painter(world_);
  painter.SetFont("Monaco", 10, bold);
  painter.PushFont();
  painter.SetFont("Courier", 18, italic);
  painter.PopFont();
  std::string name;
  painter.GetFontName(name);
  EXPECT_EQ(name, "Monaco");
  EXPECT_EQ(painter.GetFontSize(), 10.0);
  EXPECT_EQ(painter.GetStyle(), bold);
  EXPECT_EQ(painter.GetTextFlags(), kTextAllFlags);
}

TEST_F(PainterText, UniCharWidthAsksQuickDrawOnceUntilTheFontChanges) {
  QuickDrawTextPainter painter(world_);
  painter.SetFont("Geneva", 12, 0);
  painter.GetLineHeight();
  engine_.measures = 0;
  EXPECT_EQ(painter.GetUniCharWidth(u'x'), 6.0);
  EXPECT_EQ(engine_.measures, 1);
  EXPECT_EQ(painter.GetUniCharWidth(u'x'), 6.0);
  EXPECT_EQ(painter.GetUniCharWidth(u'x'), 6.0);
  EXPECT_EQ(engine_.measures, 1);
  EXPECT_EQ(painter.GetUniCharWidth(u'y'), 6.0);  // another entry of the same page
  EXPECT_EQ(engine_.measures, 2);
  painter.SetFontSize(20);
  EXPECT_EQ(painter.GetUniCharWidth(u'x'), 10.0);
  EXPECT_EQ(engine_.measures, 3);
  // A painter measuring through the layout asks each time.
  VPainter layout(world_);
  layout.SetFont("Geneva", 12, 0);
  engine_.measures = 0;
  layout.GetUniCharWidth(u'x');
  layout.GetUniCharWidth(u'x');
  EXPECT_EQ(engine_.measures, 2);
}

TEST_F(PainterText, WidthsOfEveryCharacterSet) {
  for (bool quickDraw : {false, true}) {
    QuickDrawTextPainter qd(world_);
    VPainter atsui(world_);
    VPainter& painter = quickDraw ? static_cast<VPainter&>(qd) : atsui;
    painter.SetFont("Geneva", 12, 0);
    const char16_t units[] = u"ab\u00e9";
    const uint8_t mac[] = {'a', 'b', 0x8E};
    const uint8_t win[] = {'a', 'b', 0xE9};
    EXPECT_EQ(painter.MeasureText(units, 3, kPainterUniText), 18.0) << quickDraw;
    EXPECT_EQ(painter.MeasureText(mac, 3, kPainterMacText), 18.0) << quickDraw;
    EXPECT_EQ(painter.MeasureText(win, 3, kPainterWinText), 18.0) << quickDraw;
    EXPECT_EQ(painter.MeasureText(mac, 0, kPainterMacText), 0.0) << quickDraw;
    EXPECT_EQ(painter.GetTextWidth(VStr<15>("abcd")), 24.0) << quickDraw;
    EXPECT_EQ(painter.GetCharWidth('a'), 6.0) << quickDraw;
  }
}

TEST_F(PainterText, UnrotatedTextAdvancesRotatedTextStays) {
  for (bool quickDraw : {false, true}) {
    QuickDrawTextPainter qd(world_);
    VPainter atsui(world_);
    VPainter& painter = quickDraw ? static_cast<VPainter&>(qd) : atsui;
    painter.SetFont("Geneva", 12, 0);
    painter.PushOrigin(5, 5);
    painter.MoveTo(10, 30);
    painter.DrawText(VStr<15>("abc"));
    EXPECT_EQ(painter.GetTextX(), 28.0) << quickDraw;
    EXPECT_EQ(painter.GetTextY(), 30.0) << quickDraw;
    painter.PushTextPosition();
    painter.SetTextAngle(90);
    painter.DrawText(VStr<15>("abc"));
    EXPECT_EQ(painter.GetTextX(), 28.0) << quickDraw;
    painter.MoveTo(0, 0);
    painter.PopTextPosition();
    EXPECT_EQ(painter.GetTextX(), 28.0) << quickDraw;
    EXPECT_EQ(painter.GetTextY(), 30.0) << quickDraw;
  }
}

// Where the pixel (sx, ry) of the text image (ry from the baseline) lands at each right angle.
std::pair<int, int> Turned(int angle, int penX, int penY, int sx, int ry) {
  switch (angle) {
    case 90: return {penX + ry, penY - 1 - sx};
    case 180: return {penX - 1 - sx, penY - 1 - ry};
    default: return {penX - 1 - ry, penY + sx};
  }
}

TEST_F(PainterText, RightAnglesTransposeTheUnrotatedImage) {
  const int penX = 60, penY = 40;
  std::vector<std::pair<int, int>> plain;
  {
    QuickDrawTextPainter painter(world_);
    painter.SetFont("Geneva", 12, 0);
    painter.MoveTo(penX, penY);
    painter.DrawText(VStr<15>("Ab"));
    plain = Ink(world_);
  }
  ASSERT_FALSE(plain.empty());
  for (int angle : {90, 180, 270}) {
    GWorldPtr turned = NewWorld();
    {
      VPainter painter(turned);
      painter.SetFont("Geneva", 12, 0);
      painter.SetTextAngle(float(angle) + 0.005f);
      painter.MoveTo(penX, penY);
      painter.DrawText(VStr<15>("Ab"));
    }
    std::vector<std::pair<int, int>> ink = Ink(turned);
    EXPECT_EQ(ink.size(), plain.size()) << angle;
    for (auto [x, y] : plain) {
      auto [tx, ty] = Turned(angle, penX, penY, x - penX, y - penY);
      EXPECT_EQ(Pixel(turned, tx, ty), Pixel(world_, x, y)) << angle << " at " << x << "," << y;
    }
    DisposeGWorld(turned);
  }
}

// 45 degrees: every pixel of the turned box takes the nearest pixel of the text image.
TEST_F(PainterText, FortyFiveDegreesMatchesTheGoldenImage) {
  {
    VPainter painter(world_);
    painter.SetFont("Geneva", 12, 0);
    painter.SetTextAngle(45);
    painter.MoveTo(30, 60);
    painter.DrawText(VStr<15>("Zk45"));
    painter.SetTextAngle(-30);  // brought into 0 to 360
    painter.MoveTo(70, 20);
    painter.DrawText(VStr<15>("ab"));
  }
  const std::string actual = std::string(ZK_TEST_BINARY_DIR) + "/rotated45.png";
  ASSERT_TRUE(QDSavePortPNG(world_, actual.c_str()));
  const std::string golden = std::string(ZK_TEST_SOURCE_DIR) + "/data/rotated45.png";
  std::unique_ptr<gfx::Surface> expected = gfx::Surface::loadPNG(golden);
  ASSERT_NE(expected, nullptr) << "no golden image; the drawing is in " << actual;
  ASSERT_EQ(expected->width(), 120);
  ASSERT_EQ(expected->height(), 80);
  int differences = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      if ((expected->pixel(x, y) & 0xFFFFFF) != Pixel(world_, x, y)) ++differences;
  EXPECT_EQ(differences, 0) << "compare " << actual << " with " << golden;
}

TEST_F(PainterText, TextInRectWrapsWithoutErasing) {
  VPainter painter(world_);
  painter.SetFont("Geneva", 12, 0);
  painter.SetFillColor(0x0000FF);
  painter.FillRect(0, 0, 120, 80);
  const char text[] = "aa bb cc";
  Rect rect{10, 10, 60, 34};  // four characters a line
  painter.DrawTextInRect(text, 8, rect, -1, false, Rect{});
  // Not erased: the corner stays red; lines right-aligned: "aa" ends at the right edge.
  EXPECT_EQ(Pixel(world_, 10, 10), 0xFF0000u);
  int rows = 0, lastRow = -100;
  for (int y = 10; y < 60; ++y) {
    bool ink = false;
    for (int x = 10; x < 34; ++x) ink = ink || Pixel(world_, x, y) == 0x000000u;
    if (ink && y > lastRow + 1) ++rows;
    if (ink) lastRow = y;
  }
  EXPECT_EQ(rows, 3);
  for (int y = 0; y < 80; ++y) {
    EXPECT_NE(Pixel(world_, 35, y), 0x000000u);
    EXPECT_NE(Pixel(world_, 15, y), 0x000000u);  // right-aligned lines leave the left part empty
  }
}

TEST_F(PainterText, ThemeTextBoxesPlaceOneCutLine) {
  gfx::Recorder recorder;
  GetPortCanvas(world_)->recorder = &recorder;
  {
    VPainter painter(world_);
    painter.SetFont("Geneva", 12, 0);
    painter.PushOrigin(2, 3);
    painter.DrawTextBox(VStr<15>("abc"), 1, 1, 10, 10, 40, 30, true);    // 18 x 12, centred
    painter.DrawTextBox(VStr<15>("abcdefgh"), 2, 2, 0, 0, 30, 20, true);  // cut to 30, at the bottom right
  }
  GetPortCanvas(world_)->recorder = nullptr;
  std::vector<std::string> boxes;
  for (const std::string& call : recorder.calls())
    if (call.rfind("DrawThemeTextBox", 0) == 0) boxes.push_back(call);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "DrawThemeTextBox (23,22,63,52) font 200 state 1 just 0");
  EXPECT_EQ(boxes[1], "DrawThemeTextBox (2,11,32,31) font 200 state 1 just 0");
}

TEST_F(PainterText, TextBlockGeometry) {
  struct Case {
    int16_t vertical;
    int32_t height, textWidth, width;
    int32_t top, block;
  };
  // Line height 10, box at y 100.
  const Case cases[] = {
      {0, 50, 100, 30, 100, 40},  // four lines: 10 * (100 / 30 + 1)
      {1, 50, 100, 30, 105, 40},  // centred
      {3, 50, 100, 30, 105, 40},
      {2, 50, 100, 30, 110, 40},  // bottom
      {1, 35, 100, 30, 100, 35},  // the block fills the box: at its top
      {1, 20, 100, 30, 100, 20},  // two lines fill the box
      {1, 50, 20, 30, 120, 10},   // one line, centred
      {7, 50, 20, 30, 100, 10},   // unknown codes act as top
  };
  for (const Case& c : cases) {
    int32_t top = 0, block = 0;
    VPainter::GetTextBlock(c.vertical, 100, c.height, c.textWidth, c.width, 10, top, block);
    EXPECT_EQ(top, c.top) << c.vertical << " " << c.height << " " << c.textWidth;
    EXPECT_EQ(block, c.block) << c.vertical << " " << c.height << " " << c.textWidth;
  }
}

TEST_F(PainterText, TextBoxesDrawInsideTheirBlock) {
  VPainter painter(world_);
  painter.SetFont("Geneva", 12, 0);
  painter.DrawTextBox(VStr<15>("abc"), 0, 1, 10, 10, 0, 40, false);
  painter.DrawTextBox(VStr<15>("abc"), 0, 1, 10, 10, 40, 0, false);
  painter.DrawTextBox(VStr<15>(""), 0, 1, 10, 10, 40, 40, false);
  EXPECT_TRUE(Ink(world_).empty());
  // One centred line: block of 13 rows at 10 + (40 - 13) / 2.
  painter.DrawTextBox(VStr<15>("abc"), 1, 1, 10, 10, 40, 40, false);
  std::vector<std::pair<int, int>> ink = Ink(world_);
  ASSERT_FALSE(ink.empty());
  int left = 999, right = -1, top = 999, bottom = -1;
  for (auto [x, y] : ink) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(top, 23);
  EXPECT_LT(bottom, 23 + 13);
  EXPECT_GE(left, 10 + (40 - 18) / 2);
  EXPECT_LT(right, 10 + (40 - 18) / 2 + 18);
  // A long text wraps onto lines inside the box and never leaves it.
  painter.DrawTextBox(VStr<63>("one two three four five six"), 2, 0, 60, 40, 40, 30, false);
  for (auto [x, y] : Ink(world_)) {
    if (x < 60) continue;
    EXPECT_LT(x, 100);
    EXPECT_GE(y, 40);
    EXPECT_LT(y, 70);
  }
}

}  // namespace
}  // namespace oldmosa
