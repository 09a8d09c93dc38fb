// Graphic contexts: one pixel buffer with QuickDraw, patterns, clipping, state, fonts, text boxes, PDF.
#include "platform/mosa/graphics/VGraphicContext.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/PdfDocument.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/wm/WindowServer.h"

namespace vgc_test {

using namespace mosa;

std::string TempPath(const char* name) {
  return testing::TempDir() + "/vgc_" + std::to_string(getpid()) + "_" + name;
}

struct RGB {
  int r, g, b;
};
RGB Channels(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }
bool Near(uint32_t argb, RGB want) {
  const RGB c = Channels(argb);
  return std::abs(c.r - want.r) <= 1 && std::abs(c.g - want.g) <= 1 && std::abs(c.b - want.b) <= 1;
}

// A 32-bit GWorld and a context on its pixels, with the fixed-metric text engine.
class GWorldContext : public testing::Test {
 protected:
  void SetUp() override {
    Rect r{0, 0, 40, 60};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
    context = VMacQuartzGraphicContext::Create(world);
    ASSERT_NE(context, nullptr);
    context->SetTextEngine(&gfx::fixedMetricsTextEngine());
  }
  void TearDown() override {
    if (context) context->Release();
    DisposeGWorld(world);
  }
  uint32_t Pixel(int x, int y) const { return GetPortCanvas(world)->surface().pixel(x, y); }
  bool IsBlack(int x, int y) const { return Pixel(x, y) == gfx::kBlack; }
  bool IsWhite(int x, int y) const { return Pixel(x, y) == gfx::kWhite; }
  void Erase() {
    QDPortSaver saver(world);
    Rect r{0, 0, 40, 60};
    EraseRect(&r);
  }
  GWorldPtr world = nullptr;
  VMacQuartzGraphicContext* context = nullptr;
};

TEST(VGraphicContextWindow, ContextAndQuickDrawShareTheWindowPixelsUpToThePNG) {
  wm::WindowServer::shared().reset();
  Rect content{100, 100, 120, 120};  // 20 x 20
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
  ShowWindow(window);
  CGrafPtr port = GetWindowPort(window);
  VMacQuartzGraphicContext* gc = VMacQuartzGraphicContext::Create(port);
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(VMacQDPort(port).GetBounds(), (VRect{0, 0, 20, 20}));

  gc->SetFillColor({255, 0, 0, 127});
  gc->FillRect({0, 0, 20, 20});
  {
    QDPortSaver saver(port);
    Rect r{5, 5, 15, 15};
    FrameRect(&r);
  }
  // Drawn after QuickDraw, blended over the frame QuickDraw just drew.
  gc->FillRect({5, 5, 1, 1});
  gc->Release();

  const std::string path = TempPath("window.png");
  ASSERT_TRUE(QDSavePortPNG(port, path.c_str()));
  std::unique_ptr<gfx::Surface> png = gfx::Surface::loadPNG(path);
  std::remove(path.c_str());
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(png->width(), 20);
  EXPECT_TRUE(Near(png->pixel(0, 0), {255, 128, 128}));
  EXPECT_TRUE(Near(png->pixel(10, 10), {255, 128, 128}));
  EXPECT_TRUE(Near(png->pixel(5, 5), {127, 0, 0}));  // red at half over the black frame
  EXPECT_EQ(png->pixel(14, 5), gfx::kBlack);
  EXPECT_EQ(png->pixel(5, 14), gfx::kBlack);
  DisposeWindow(window);
  wm::WindowServer::shared().reset();
}

TEST_F(GWorldContext, TakesThePortOriginAndClip) {
  {
    QDPortSaver saver(world);
    SetOrigin(100, 200);
    Rect clip{200, 100, 210, 110};  // local
    ClipRect(&clip);
  }
  context->SetFillColor({0, 0, 0, 255});
  context->FillRect({100, 200, 60, 40});  // the whole port in local coordinates
  EXPECT_TRUE(IsBlack(0, 0));
  EXPECT_TRUE(IsBlack(9, 9));
  EXPECT_TRUE(IsWhite(10, 0));
  EXPECT_TRUE(IsWhite(0, 10));
}

TEST(VGraphicContextPorts, OneBitPortsStayBlackAndWhite) {
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 10, 10};
  ASSERT_EQ(NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0), noErr);
  VRefPtr<VMacQuartzGraphicContext> gc(VMacQuartzGraphicContext::Create(world));
  ASSERT_TRUE(gc);
  gc->SetFillColor({40, 40, 40, 255});
  gc->FillRect({0, 0, 5, 10});
  gc->SetFillColor({230, 230, 230, 255});
  gc->FillRect({5, 0, 5, 10});
  const gfx::Surface& s = GetPortCanvas(world)->surface();
  EXPECT_EQ(s.pixel(2, 2), gfx::kBlack);
  EXPECT_EQ(s.pixel(7, 2), gfx::kWhite);
  gc = {};
  DisposeGWorld(world);
}

TEST_F(GWorldContext, LinePatternsFrameCrispRectanglesWithoutAntiAliasing) {
  struct Case {
    int16_t pattern;
    bool (*on)(int along);  // along the top edge
  } cases[] = {
      {kPAT_LINE_PLAIN, [](int) { return true; }},
      {kPAT_LINE_DOT_MINI, [](int x) { return x % 2 == 0; }},
      {kPAT_LINE_DOT_SMALL, [](int x) { return x % 3 == 0; }},
  };
  context->SetLineColor({0, 0, 0, 255});
  context->SetLineWidth(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    Erase();
    context->SetLineStdPattern(c.pattern);
    {
      StSetAntiAliasing aa(context, false);
      EXPECT_FALSE(context->IsAntiAliasingEnabled());
      context->FrameRect({0, 0, 10, 10});
    }
    EXPECT_TRUE(context->IsAntiAliasingEnabled());
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(IsBlack(x, 0), c.on(x)) << x;
      EXPECT_TRUE(IsBlack(x, 0) || IsWhite(x, 0)) << "no grey at " << x;
      EXPECT_EQ(IsBlack(0, x), c.on(x)) << x;  // the left edge runs upwards: same phase at the corner
    }
    for (int y = 1; y < 9; ++y)
      for (int x = 1; x < 9; ++x) ASSERT_TRUE(IsWhite(x, y)) << x << "," << y;
    for (int i = 0; i <= 10; ++i) {
      EXPECT_TRUE(IsWhite(10, i));
      EXPECT_TRUE(IsWhite(i, 10));
    }
  }
  // Solid: every pixel of the frame, on all four sides.
  Erase();
  context->SetLineStdPattern(kPAT_LINE_PLAIN);
  context->DisableAntiAliasing();
  context->FrameRect({0, 0, 10, 10});
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(IsBlack(9, i) && IsBlack(i, 9)) << i;
}

TEST_F(GWorldContext, ScopedAntiAliasingRestoresAndHoldsItsContext) {
  context->DisableAntiAliasing();
  {
    StSetAntiAliasing aa(context, true);
    EXPECT_EQ(context->GetRefCount(), 2);
    EXPECT_TRUE(context->IsAntiAliasingEnabled());
    {
      StSetAntiAliasing_NoRetain inner(context, false);
      EXPECT_EQ(context->GetRefCount(), 2);
      EXPECT_FALSE(context->IsAntiAliasingEnabled());
    }
    EXPECT_TRUE(context->IsAntiAliasingEnabled());
  }
  EXPECT_EQ(context->GetRefCount(), 1);
  EXPECT_FALSE(context->IsAntiAliasingEnabled());
  StSetAntiAliasing none(nullptr, true);  // no context: nothing happens
}

TEST_F(GWorldContext, CrispLinesCoverWholePixelsFromStartToEnd) {
  context->DisableAntiAliasing();
  context->SetLineColor({0, 0, 0, 255});
  context->DrawLine(2, 5, 12, 5);
  context->DrawLine(20, 2, 20, 6);
  for (int x = 0; x < 15; ++x) EXPECT_EQ(IsBlack(x, 5), x >= 2 && x < 12) << x;
  EXPECT_TRUE(IsWhite(5, 4) && IsWhite(5, 6));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(IsBlack(20, y), y >= 2 && y < 6) << y;
}

TEST_F(GWorldContext, GreyPatternsAreCheckerboardsOfTheColour) {
  context->DisableAntiAliasing();
  context->SetFillColor({0, 0, 0, 255});
  context->SetFillStdPattern(kPAT_FILL_GREY);
  context->FillRect({0, 0, 4, 4});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(IsBlack(x, y), (x + y) % 2 == 0) << x << "," << y;
  context->SetFillStdPattern(kPAT_FILL_PLAIN);
  context->FillRect({10, 0, 2, 2});
  EXPECT_TRUE(IsBlack(11, 0));
}

TEST_F(GWorldContext, ScopedClippingLimitsFillsAndRestoresTheFormerClip) {
  context->SetFillColor({0, 0, 0, 255});
  context->DisableAntiAliasing();
  {
    StSetClipping clip(context, VRect{5, 5, 10, 10});
    {
      VRegion region(VRect{0, 0, 8, 8});
      region.Union(VRect{12, 12, 3, 3});
      StSetClipping inner(context, region);
      context->FillRect({0, 0, 60, 40});
    }
    EXPECT_TRUE(IsBlack(5, 5) && IsBlack(7, 7) && IsBlack(12, 12) && IsBlack(14, 14));
    EXPECT_TRUE(IsWhite(4, 4) && IsWhite(8, 8) && IsWhite(11, 11) && IsWhite(15, 15));
    context->FillRect({0, 0, 60, 40});
    EXPECT_TRUE(IsBlack(8, 8) && IsBlack(14, 5));
    EXPECT_TRUE(IsWhite(15, 15) && IsWhite(4, 5));
  }
  EXPECT_TRUE(context->GetClip().empty());
  context->FillRect({0, 0, 60, 40});
  EXPECT_TRUE(IsBlack(59, 39));
}

TEST_F(GWorldContext, SaveAndRestoreNestInOrderAndAnUnmatchedRestoreIsIgnored) {
  context->RestoreContext();  // nothing saved
  EXPECT_EQ(context->GetSaveDepth(), 0u);
  const VColor red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  context->SaveContext();
  context->SetFillColor(red);
  context->SetLineWidth(3);
  context->ClipRect({0, 0, 20, 20});
  context->SaveContext();
  context->SetFillColor(blue);
  context->SetLineStdPattern(kPAT_LINE_DOT_MINI);
  context->DisableAntiAliasing();
  context->ClipRect({0, 0, 5, 5});
  context->FillRect({0, 0, 60, 40});
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
  EXPECT_TRUE(IsWhite(5, 5));

  context->RestoreContext();
  EXPECT_EQ(context->GetFillColor(), red);
  EXPECT_EQ(context->GetLineWidth(), 3);
  EXPECT_EQ(context->GetLinePattern(), VPattern::LineStd(kPAT_LINE_PLAIN));
  EXPECT_TRUE(context->IsAntiAliasingEnabled());
  context->FillRect({0, 0, 60, 40});
  EXPECT_EQ(Pixel(19, 19), 0xFFFF0000u);
  EXPECT_TRUE(IsWhite(20, 20));

  context->RestoreContext();
  context->RestoreContext();  // one too many
  EXPECT_EQ(context->GetFillColor(), white);
  EXPECT_EQ(context->GetLineWidth(), 1);
  EXPECT_TRUE(context->GetClip().empty());
}

TEST_F(GWorldContext, ShapesCoverTheirPixelsWithoutAntiAliasing) {
  struct Pt {
    int x, y;
  };
  struct Case {
    const char* name;
    std::function<void(VGraphicContext&)> draw;
    std::vector<Pt> black, white;
  };
  VPolygon triangle;
  for (VPoint p : {VPoint(0, 0), VPoint(20, 0), VPoint(0, 20)}) triangle.AddPoint(p);
  VGraphicPath corner;
  corner.BeginSubPathAt({0, 0});
  corner.AddLineTo({10, 0});
  corner.AddLineTo({10, 10});
  VGraphicPath diamond;
  for (VPoint p : {VPoint(10, 0), VPoint(20, 10), VPoint(10, 20), VPoint(0, 10)}) diamond.AddLineTo(p);
  diamond.CloseSubPath();
  const Case cases[] = {
      {"oval", [](VGraphicContext& g) { g.FillOval({0, 0, 20, 10}); }, {{10, 5}, {1, 5}, {10, 0}}, {{0, 0}, {19, 9}, {10, 10}}},
      // Angles from 3 o'clock, clockwise: 0 to 90 is the lower-right quarter.
      {"arc", [](VGraphicContext& g) { g.FillArc({0, 0, 20, 20}, 0, 90); }, {{15, 15}, {11, 11}}, {{5, 15}, {15, 5}, {5, 5}}},
      {"framed arc", [](VGraphicContext& g) { g.FrameArc({0, 0, 20, 20}, 0, 90); }, {{10, 19}, {19, 10}}, {{15, 15}, {0, 10}}},
      {"round rect", [](VGraphicContext& g) { g.FillRoundRect({0, 0, 20, 20}, 10, 10); }, {{10, 0}, {0, 10}, {10, 10}}, {{0, 0}, {19, 19}}},
      {"polygon", [&](VGraphicContext& g) { g.FillPolygon(triangle); }, {{2, 2}, {17, 1}}, {{18, 18}, {12, 12}}},
      {"polyline", [&](VGraphicContext& g) { g.DrawLines(triangle); }, {{5, 0}, {10, 10}}, {{0, 10}, {3, 3}}},
      {"path frame", [&](VGraphicContext& g) { g.FramePath(corner); }, {{5, 0}, {10, 5}}, {{5, 5}, {0, 5}}},
      {"path fill", [&](VGraphicContext& g) { g.FillPath(diamond); }, {{10, 10}, {10, 2}}, {{1, 1}, {19, 19}}},
      {"region", [](VGraphicContext& g) {
         VRegion r(VRect{0, 0, 10, 10});
         r.Substract(VRect{2, 2, 6, 6});
         g.FillRegion(r);
       }, {{0, 0}, {9, 9}, {1, 5}}, {{2, 2}, {7, 7}, {10, 10}}},
      {"thick frame", [](VGraphicContext& g) {
         g.SetLineWidth(3);
         g.FrameRect({0, 0, 10, 10});
       }, {{0, 5}, {2, 5}, {7, 5}, {9, 5}}, {{3, 5}, {6, 5}, {10, 5}}},
      {"hairline", [](VGraphicContext& g) {
         g.SetLineWidth(4);
         g.SetHairline(true);
         g.DrawLine(0, 5, 10, 5);
       }, {{3, 5}}, {{3, 4}, {3, 6}, {3, 3}}},
      {"path clip", [&](VGraphicContext& g) {
         StSetClipping clip(&g, diamond);
         g.FillRect({0, 0, 60, 40});
       }, {{10, 10}}, {{1, 1}, {19, 19}, {30, 30}}},
      {"fill and frame", [](VGraphicContext& g) {
         g.SetFillColor({255, 0, 0, 255});
         g.DrawRect({0, 0, 10, 10});
       }, {{0, 0}, {9, 9}}, {{10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Erase();
    context->SaveContext();
    context->DisableAntiAliasing();
    context->SetFillColor({0, 0, 0, 255});
    context->SetLineColor({0, 0, 0, 255});
    c.draw(*context);
    context->RestoreContext();
    for (const Pt& p : c.black) EXPECT_TRUE(IsBlack(p.x, p.y)) << p.x << "," << p.y;
    for (const Pt& p : c.white) EXPECT_TRUE(IsWhite(p.x, p.y)) << p.x << "," << p.y;
  }
  // Fill and frame: the fill inside, the frame on top.
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);

  // Round joins cut the outer corner of a thick frame; miter joins fill it.
  for (JoinStyle join : {JS_ROUND, JS_MITER}) {
    Erase();
    context->SetLineWidth(6);
    context->SetLineStyle(CS_BUTT, join);
    context->FrameRect({10, 10, 20, 20});
    EXPECT_EQ(IsBlack(7, 7), join == JS_MITER) << join;
    EXPECT_TRUE(IsBlack(7, 20));
  }
}

TEST(VGraphicContextValues, RegionsRectanglesAndPathsKeepTheirGeometry) {
  VRegion region(VRect{0.5f, 0.5f, 9, 9});  // the pixels it touches: 0..9
  EXPECT_EQ(region.GetBounds(), (VRect{0, 0, 10, 10}));
  region.Union(VRect{20, 0, 5, 5});
  region.Substract(VRect{0, 0, 5, 10});
  EXPECT_EQ(region.GetBounds(), (VRect{5, 0, 20, 10}));
  EXPECT_TRUE(region.HitTest({5.5f, 9.5f}));
  EXPECT_FALSE(region.HitTest({4.9f, 1}));
  EXPECT_FALSE(region.HitTest({15, 1}));
  EXPECT_TRUE(VRegion(VRect{0, 0, 0, 5}).IsEmpty());

  VRect r{10, 10, 20, 10};
  r.Inset(2, 1);
  EXPECT_EQ(r, (VRect{12, 11, 16, 8}));
  r.SetPosBy(-2, 4);
  r.SetSizeBy(1, 1);
  EXPECT_EQ(r, (VRect{10, 15, 17, 9}));
  r.SetCoords(1, 2, 3, 4);
  EXPECT_EQ(r, (VRect{1, 2, 3, 4}));

  VGraphicPath path;
  path.AddLineTo({5, 5});  // no sub-path yet: starts one
  path.AddLineTo({1, 9});
  path.CloseSubPath();
  path.CloseSubPath();
  ASSERT_EQ(path.GetElements().size(), 3u);
  EXPECT_EQ(path.GetElements()[0].op, VGraphicPath::Op::kMove);
  EXPECT_EQ(path.GetBounds(), (VRect{1, 5, 4, 4}));
  path.Clear();
  EXPECT_TRUE(path.IsEmpty());

  EXPECT_EQ(VPattern::Dashes(0, {}).GetKind(), VPattern::Kind::kSolid);
  EXPECT_EQ(VPattern::Dashes(0, {-1, 0}).GetKind(), VPattern::Kind::kSolid);
  EXPECT_EQ(VPattern::Dashes(1, {3, 2}).GetKind(), VPattern::Kind::kDashes);
  EXPECT_EQ(VPattern::LineStd(kPAT_LINE_GREY).GetKind(), VPattern::Kind::kGrey);
  EXPECT_EQ(VPattern::LineStd(4242).GetKind(), VPattern::Kind::kSolid);
}

TEST_F(GWorldContext, TruncationKeepsTheMostCharactersThatFit) {
  VRefPtr<VFont> font(VFontMgr::RetainFont(VString("Geneva"), 0, 12));  // 6 per character
  context->SetFont(font.Get());
  const VString text("Hello world again");  // 102 wide
  for (int limit = 6; limit <= 110; ++limit)
    for (TextLayoutMode cut : {TLM_TRUNCATE_END_IF_NECESSARY, TLM_TRUNCATE_MIDDLE_IF_NECESSARY}) {
      VRect box{0, 0, float(limit), 0};
      context->GetTextBoxBounds(text, box, TLM_DONT_WRAP | cut);
      EXPECT_EQ(box.width, limit >= 102 ? 102 : 6 * (limit / 6)) << limit << " " << cut;
    }
}

TEST(VGraphicContextFonts, StandardFontsDeriveSizesAndFaces) {
  VRefPtr<VFont> normal(VFontMgr::RetainStdFont(STDF_NORMAL));
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->GetSize(), 12);
  VRefPtr<VFont> scaled(normal->DeriveFontSize(normal->GetSize() * 1.5f));
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->GetSize(), 18);
  EXPECT_EQ(scaled->GetName(), normal->GetName());
  VRefPtr<VFont> bold(scaled->DeriveFontFace(KFS_BOLD));
  EXPECT_EQ(bold->GetFace(), KFS_BOLD);
  EXPECT_EQ(bold->GetSize(), 18);
  // At 144 dots per inch a 9-point font is 18 points at 72.
  VRefPtr<VFont> hiDpi(normal->DeriveFontSize(9, 144));
  EXPECT_EQ(hiDpi->GetSize(), 18);

  struct Std {
    StdFont id;
    float size;
  } table[] = {{STDF_NORMAL, 12}, {STDF_SMALL, 11}, {STDF_MINI, 9}, {STDF_LIST, 12}, {STDF_GROUP_TITLE, 11}, {99, 12}};
  for (const Std& s : table) {
    VRefPtr<VFont> f(VFontMgr::RetainStdFont(s.id));
    EXPECT_EQ(f->GetSize(), s.size) << s.id;
  }
  EXPECT_FALSE(VRefPtr<VFont>(VFontMgr::RetainFont(VString(""), 0, 12)));
  EXPECT_FALSE(VRefPtr<VFont>(VFontMgr::RetainFont(VString("Geneva"), 0, 0)));
  EXPECT_FALSE(VRefPtr<VFont>(normal->DeriveFontSize(-3)));
}

TEST_F(GWorldContext, FontMetricsAndTheContextFontFollowTheFixedEngine) {
  VRefPtr<VFont> font(VFontMgr::RetainFont(VString("Geneva"), 0, 12));
  context->SetFont(font.Get(), 1.5f);
  VRefPtr<VFont> used(context->RetainFont());
  EXPECT_EQ(used->GetSize(), 18);
  EXPECT_EQ(font->GetSize(), 12);  // the given font is unchanged
  const VFontMetrics m(font.Get(), context);
  EXPECT_EQ(m.GetAscent(), 9);
  EXPECT_EQ(m.GetDescent(), 3);
  EXPECT_EQ(m.GetLeading(), 1);
  EXPECT_EQ(m.GetLineHeight(), 13);
  EXPECT_EQ(m.GetTextWidth(VString("Hello")), 30);
  EXPECT_EQ(context->GetLineHeight(), 18 - 4 + 4 + 1);  // ascent 14, descent 4, leading 1
  context->SetFont(nullptr);
  EXPECT_EQ(VRefPtr<VFont>(context->RetainFont())->GetSize(), 12);
}

TEST_F(GWorldContext, TextBoxesMeasureWrapAndTruncateExactly) {
  VRefPtr<VFont> font(VFontMgr::RetainFont(VString("Geneva"), 0, 12));  // advance 6, line 13
  context->SetFont(font.Get());
  struct Case {
    const char* text;
    float width;
    TextLayoutMode mode;
    float wantWidth, wantHeight;
  } cases[] = {
      {"Hello", 0, TLM_NORMAL, 30, 13},
      {"Hello", 100, TLM_DONT_WRAP, 30, 13},
      {"aa bb cc", 30, TLM_NORMAL, 30, 26},                                       // "aa bb" / "cc"
      {"aa\rbbb\r\ncc", 0, TLM_NORMAL, 18, 39},                                   // three paragraphs
      {"aa\rbbb", 0, TLM_DONT_WRAP, 36, 13},                                      // joined by a space
      {"abcdefghij", 24, TLM_NORMAL, 24, 39},                                     // broken between letters
      {"Hello world again", 40, TLM_DONT_WRAP | TLM_TRUNCATE_END_IF_NECESSARY, 36, 13},  // "Hello…"
      {"Hello world again", 40, TLM_DONT_WRAP | TLM_TRUNCATE_MIDDLE_IF_NECESSARY, 36, 13},
      {"Hello world again", 40, TLM_DONT_WRAP, 102, 13},                          // not cut
      {"Hello", 5, TLM_DONT_WRAP | TLM_TRUNCATE_END_IF_NECESSARY, 0, 13},          // not even "…"
      {"", 40, TLM_NORMAL, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VRect box{3, 4, c.width, 0};
    context->GetTextBoxBounds(VString(c.text), box, c.mode);
    EXPECT_EQ(box.width, c.wantWidth);
    EXPECT_EQ(box.height, c.wantHeight);
    EXPECT_EQ(box.x, 3);
  }
}

TEST_F(GWorldContext, TextBoxesDrawAlignedAndCutToTheBox) {
  VRefPtr<VFont> font(VFontMgr::RetainFont(VString("Geneva"), 0, 12));
  context->SetFont(font.Get());
  context->SetTextColor({0, 0, 0, 255});
  context->DisableAntiAliasing();
  // Glyph boxes of the fixed engine: 5 x 8 pixels from the advance's left, above the baseline.
  auto glyphAt = [&](int left, int baseline) { return IsBlack(left, baseline - 1) && IsBlack(left + 4, baseline - 8); };

  context->DrawTextBox(VString("ab"), AL_CENTER, AL_CENTER, {0, 0, 32, 23});  // line at x 10, top 5
  EXPECT_TRUE(glyphAt(10, 14));
  EXPECT_TRUE(glyphAt(16, 14));
  EXPECT_TRUE(IsWhite(9, 13) && IsWhite(22, 13));

  Erase();
  context->DrawTextBox(VString("ab"), AL_RIGHT, AL_BOTTOM, {0, 0, 32, 23});  // x 20, top 10
  EXPECT_TRUE(glyphAt(20, 19));
  EXPECT_TRUE(glyphAt(26, 19));

  Erase();
  context->DrawTextBox(VString("Hello world again"), AL_LEFT, AL_TOP, {0, 0, 40, 13},
                       TLM_DONT_WRAP | TLM_TRUNCATE_END_IF_NECESSARY);
  for (int x = 36; x < 60; ++x)
    for (int y = 0; y < 20; ++y) ASSERT_TRUE(IsWhite(x, y)) << x << "," << y;
  EXPECT_TRUE(glyphAt(24, 9));
  EXPECT_TRUE(glyphAt(30, 9));  // the ellipsis

  // Without truncation the text is cut at the box's edge.
  Erase();
  context->DrawTextBox(VString("Hello world again"), AL_LEFT, AL_TOP, {0, 0, 40, 13}, TLM_DONT_WRAP);
  EXPECT_TRUE(IsBlack(39, 8));
  for (int y = 0; y < 20; ++y) ASSERT_TRUE(IsWhite(40, y)) << y;
}

TEST(VGraphicContextPango, InstalledFontsMeasureAndDrawInTheTextColour) {
  VRefPtr<VMacQuartzBitmapContext> gc(new VMacQuartzBitmapContext);
  ASSERT_TRUE(gc->Init({0, 0, 200, 40}));
  gc->SetTextEngine(&gfx::pangoTextEngine());
  VRefPtr<VFont> font(VFontMgr::RetainStdFont(STDF_NORMAL));
  gc->SetFont(font.Get());
  VRect box{0, 0, 0, 0};
  gc->GetTextBoxBounds(VString("Wide text"), box);
  EXPECT_GT(box.width, 30);
  EXPECT_GT(box.height, 10);
  gc->SetTextColor({0, 0, 255, 255});
  gc->DrawTextBox(VString("Wide text"), AL_LEFT, AL_TOP, {0, 0, 200, 40});
  bool blue = false, other = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = gc->GetSurface()->pixel(x, y);
      if (p >> 24 == 0xFF) blue |= (p & 0xFFFFFF) == 0x0000FF;
      other |= (p >> 24) != 0 && (p >> 16 & 0xFF) != 0;
    }
  EXPECT_TRUE(blue);
  EXPECT_FALSE(other);
}

TEST(VGraphicContextBitmap, BitmapsStartTransparentAndRefuseEmptyBounds) {
  VRefPtr<VMacQuartzBitmapContext> bitmap(new VMacQuartzBitmapContext);
  EXPECT_FALSE(bitmap->Init({0, 0, 0, 10}));
  EXPECT_FALSE(bitmap->Init({0, 0, 1e6f, 10}));
  bitmap->FillRect({0, 0, 5, 5});  // not initialised: nothing happens
  ASSERT_TRUE(bitmap->Init({10, 20, 10, 10}));
  EXPECT_EQ(bitmap->GetSurface()->pixel(0, 0), 0u);
  bitmap->SetFillColor({0, 0, 255, 255});
  bitmap->FillRect({10, 20, 2, 2});  // the bounds' top-left is the first pixel
  EXPECT_EQ(bitmap->GetSurface()->pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap->GetSurface()->pixel(2, 2), 0u);
  bitmap->EndUsingParentContext();  // unmatched: ignored
  ContextRef cr = bitmap->BeginUsingParentContext();
  ASSERT_NE(cr, nullptr);
  cairo_rectangle(cr, 15, 25, 1, 1);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_fill(cr);
  bitmap->EndUsingParentContext();
  EXPECT_EQ(bitmap->GetSurface()->pixel(5, 5), 0xFFFF0000u);
}

std::string Inflate(const std::string& in) {
  std::string out(in.size() * 20 + 4096, '\0');
  uLongf n = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), in.size()) != Z_OK)
    return {};
  out.resize(n);
  return out;
}

TEST(VGraphicContextPdf, FramesOnAPrintContextStayVectorPaths) {
  const std::string path = TempPath("frame.pdf");
  std::unique_ptr<gfx::PdfDocument> doc = gfx::PdfDocument::create(path, 200, 100);
  ASSERT_NE(doc, nullptr);
  {
    VRefPtr<VMacQuartzGraphicContext> gc(new VMacQuartzGraphicContext(doc->context(), {0, 0, 200, 100}, true));
    EXPECT_TRUE(gc->IsPrinting());
    gc->SetLineWidth(2);
    gc->FrameRect({10, 20, 50, 30});
  }
  ASSERT_TRUE(doc->finish());
  std::ifstream file(path, std::ios::binary);
  std::stringstream ss;
  ss << file.rdbuf();
  std::remove(path.c_str());
  const std::string pdf = ss.str();
  EXPECT_EQ(pdf.find("/Image"), std::string::npos);
  // The page's content streams, inflated: a rectangle stroked as a path.
  std::string content;
  for (size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 1)) {
    size_t begin = pdf.find('\n', at);
    const size_t end = pdf.find("endstream", begin);
    if (begin == std::string::npos || end == std::string::npos || pdf.compare(at - 3, 3, "end") == 0) continue;
    content += Inflate(pdf.substr(begin + 1, end - begin - 1));
  }
  EXPECT_NE(content.find("10 20 50 30 re"), std::string::npos) << content;
  EXPECT_NE(content.find(" S"), std::string::npos) << content;
}

}  // namespace vgc_test
