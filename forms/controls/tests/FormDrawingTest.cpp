// Drawing a loaded form into a headless port: background, objects, the update paths, highlight
// mode and drawing durations.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/controls/VIObj.h"
#include "forms/runtime/FormDefinition.h"
#include "core/controls/WidgetDrawing.h"
#include "forms/runtime/VFormContext.h"
#include "forms/runtime/VFormDrawing.h"
#include "forms/runtime/VFormObject.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

// An offscreen port made current for the test's lifetime.
class DrawingPort {
 public:
  DrawingPort(int16_t width, int16_t height) {
    Rect bounds{0, 0, height, width};
    EXPECT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&fSaved, &fSavedDevice);
    SetGWorld(fWorld, nullptr);
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&bounds);
  }
  ~DrawingPort() {
    SetGWorld(fSaved, fSavedDevice);
    DisposeGWorld(fWorld);
  }
  GWorldPtr Get() const { return fWorld; }
  // 8-bit red, green, blue of a pixel.
  static uint32_t Pixel(int16_t h, int16_t v) {
    RGBColor c{};
    GetCPixel(h, v, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  }

 private:
  GWorldPtr fWorld = nullptr;
  CGrafPtr fSaved = nullptr;
  GDHandle fSavedDevice = nullptr;
};

struct RegionOf {
  explicit RegionOf(const Rect& r) { RectRgn(rgn, &r); }
  ~RegionOf() { DisposeRgn(rgn); }
  RgnHandle rgn = NewRgn();
};

// The form of the loading tests: a group box, a text and a button on a grey background.
FormDefinition* EntryForm() {
  InstallControlDrawing();
  FormDefinitionMaker maker(1);
  maker.Add(1, 20, u"Person", 10, 10, 90, 190);
  maker.Add(1, kFormKindText, u"Name", 30, 20, 46, 120);
  FormObjectDefinition& button = maker.Add(1, kFormKindVariable, u"OK", 110, 110, 130, 190);
  button.subtype = 2;
  return maker.Take();
}

// Pixels whose RGB differ between two PNG files of the same size; -1 when either cannot be read.
int DifferingPixels(const std::string& a, const std::string& b) {
  cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
  cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
  int differing = -1;
  if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
      cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb)) {
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    differing = 0;
    const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
    for (int y = 0; y < h; ++y) {
      const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sa) +
                                                         y * cairo_image_surface_get_stride(sa));
      const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sb) +
                                                         y * cairo_image_surface_get_stride(sb));
      for (int x = 0; x < w; ++x) differing += (ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF) ? 1 : 0;
    }
  }
  cairo_surface_destroy(sa);
  cairo_surface_destroy(sb);
  return differing;
}

int CountCalls(const oldmosa::GCVI_Handler& handler, const std::string& prefix) {
  int n = 0;
  for (const std::string& call : handler.GetCalls()) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The entry form loaded into a context that draws into a current offscreen port.
class EntryFormDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.LoadDefinition(EntryForm()));
    context.SetCurrentPage(1);
    context.SetWidgetHandler(&handler);
  }
  DrawingPort port{200, 140};
  VFormContext context{nullptr, nullptr};
  oldmosa::GCVI_Handler_MacHITheme handler;
};

TEST_F(EntryFormDrawingTest, ALoadedFormPaintsItsBackgroundAndEveryObjectOfThePage) {
  context.SetBackColor(oldmosa::VZkColor(mosa::VColor{200, 200, 200, 255}, 0));
  RegionOf all(Rect{0, 0, 140, 200});
  context.DrawUpdateRegion(all.rgn);

  EXPECT_EQ(CountCalls(handler, "background"), 1);
  EXPECT_EQ(CountCalls(handler, "frame"), 1);
  EXPECT_EQ(CountCalls(handler, "button"), 1);
  EXPECT_EQ(CountCalls(handler, "title"), 3);
  // Probes: background in the corners, inside the group box and beside the button.
  for (auto [h, v] : {std::pair{2, 2}, std::pair{195, 135}, std::pair{150, 60}, std::pair{50, 120}})
    EXPECT_EQ(DrawingPort::Pixel(int16_t(h), int16_t(v)), 0xC8C8C8u) << h << "," << v;
  // The group box's frame runs below its title line; the button is drawn over its rectangle.
  EXPECT_EQ(DrawingPort::Pixel(100, 17), 0x6E6E6Eu);
  EXPECT_EQ(DrawingPort::Pixel(9, 50), 0x6E6E6Eu);
  EXPECT_EQ(DrawingPort::Pixel(100, 18), 0xC8C8C8u);
  EXPECT_EQ(DrawingPort::Pixel(110, 120), 0x6E6E6Eu);
  EXPECT_NE(DrawingPort::Pixel(150, 120), 0xC8C8C8u);

  // The whole picture against the checked-in reference (ZK_FORM_PNG_DIR keeps the drawn one).
  const char* folder = std::getenv("ZK_FORM_PNG_DIR");
  const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/zk_entry_form.png";
  ASSERT_TRUE(QDSavePortPNG(port.Get(), path.c_str()));
  const std::string reference = std::string(::zk::programpaths::Get("ZK_FORMS_TEST_DATA")) + "/entry_form.png";
  EXPECT_EQ(DifferingPixels(path, reference), 0) << "drawn: " << path;
  if (folder == nullptr) std::remove(path.c_str());
}

TEST_F(EntryFormDrawingTest, AreasClaimedByHostedViewsAreLeftOut) {
  context.GetPageObjects()->object->SetHostsView(true);  // the group box

  RegionOf inside(Rect{20, 15, 80, 180});
  context.DrawUpdateRegion(inside.rgn);
  EXPECT_EQ(CountCalls(handler, "title"), 0);
  EXPECT_EQ(CountCalls(handler, "frame"), 0);
  EXPECT_EQ(DrawingPort::Pixel(50, 50), 0xFFFFFFu);  // nothing painted, not even the background

  RegionOf below(Rect{100, 0, 140, 200});
  context.DrawUpdateRegion(below.rgn);
  EXPECT_EQ(CountCalls(handler, "button"), 1);
}

class PainterObject : public VFormObject {
 public:
  using VFormObject::VFormObject;
  int32_t GetDrawingModel() const override { return 1; }
  void DrawOnContext(mosa::VGraphicContext*, int32_t) override { ++contextDraws; }
  void DrawOnPainter(oldmosa::VPainter* painter, int32_t) override {
    ++painterDraws;
    sawPainter = painter != nullptr;
  }
  int contextDraws = 0, painterDraws = 0;
  bool sawPainter = false;
};

TEST_F(EntryFormDrawingTest, PainterObjectsDrawOnThePainterAndShowAsMagentaOnGraphicContexts) {
  FormObjectDefinition* text = context.GetPageObjects()->next;
  delete text->object;
  auto* object = new PainterObject(&context, text, 1);
  text->object = object;

  RegionOf all(Rect{0, 0, 140, 200});
  context.DrawUpdateRegion(all.rgn);
  EXPECT_EQ(object->painterDraws, 1);
  EXPECT_TRUE(object->sawPainter);
  EXPECT_EQ(context.GetPainterUses(), 0);
  EXPECT_EQ(context.GetGraphicContextUses(), 0);

  // Graphic-context path: a white port, then the box over the object only.
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  Rect bounds{0, 0, 140, 200};
  EraseRect(&bounds);
  mosa::VGraphicContext* gc = context.RetainGraphicContext(port.Get());
  ASSERT_NE(gc, nullptr);
  context.DrawRegion(all.rgn, gc);
  context.ReleaseGraphicContext(gc);
  EXPECT_EQ(object->contextDraws, 0);
  // 127/255 of magenta over white.
  const uint32_t p = DrawingPort::Pixel(60, 38);
  EXPECT_NEAR(int((p >> 16) & 0xFF), 248, 2);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 131, 2);
  EXPECT_NEAR(int(p & 0xFF), 193, 2);
  EXPECT_EQ(DrawingPort::Pixel(195, 5), 0xFFFFFFu);
}

TEST_F(EntryFormDrawingTest, HighlightModeNestsAndHighlightedObjectsAreOutlinedNotDrawn) {
  context.SetHighlightMode(true);
  context.SetHighlightMode(true);
  context.SetHighlightMode(false);
  EXPECT_TRUE(context.IsHighlightMode());

  FormObjectDefinition* button = context.GetPageObjects()->next->next;
  button->flags |= 0x0008;
  RegionOf all(Rect{0, 0, 140, 200});
  context.DrawUpdateRegion(all.rgn);
  EXPECT_EQ(CountCalls(handler, "button"), 0);
  EXPECT_EQ(DrawingPort::Pixel(150, 120), 0xFF0000u);
  context.SetHighlightMode(false);
  EXPECT_FALSE(context.IsHighlightMode());
  EXPECT_EQ(button->flags & 0x0008, 0);
}

uint64_t gVirtualTicks = 0;
uint64_t VirtualTicks() { return gVirtualTicks; }
uint64_t SteppingTicks() { return gVirtualTicks += 3; }

TEST_F(EntryFormDrawingTest, ProfilingRecordsEveryDrawnObjectUnderTheStamp) {
  VFormDurations::SetCounter(&SteppingTicks, 1000);
  context.SetProfiling(true, 7);
  RegionOf top(Rect{0, 0, 100, 200});  // the group box and the text only
  context.DrawUpdateRegion(top.rgn);
  VFormDurations::SetCounter(nullptr, 0);
  int i = 0;
  for (FormObjectDefinition* d = context.GetPageObjects(); d != nullptr; d = d->next, ++i) {
    VFormDurations* durations = d->object->RetainDurations();
    EXPECT_EQ(durations->Has(7), i < 2) << i;
    durations->Release();
  }
}

TEST_F(EntryFormDrawingTest, HighlightedObjectsOutsideTheAreaGetALineAtTheFacingEdge) {
  context.SetHighlightMode(true);
  FormObjectDefinition* button = context.GetPageObjects()->next->next;  // 110..130 down, 110..190 across
  button->flags |= 0x0004;
  mosa::VGraphicContext* gc = context.RetainGraphicContext(port.Get());
  ASSERT_NE(gc, nullptr);
  context.DrawHighlights(gc, Rect{0, 0, 100, 200});
  context.ReleaseGraphicContext(gc);
  // A blue dotted line one pixel above the area's bottom, across the button's extent only.
  int blue = 0;
  for (int16_t h = 110; h < 190; ++h) blue += DrawingPort::Pixel(h, 99) == 0x0000FFu ? 1 : 0;
  EXPECT_GT(blue, 0);
  EXPECT_EQ(DrawingPort::Pixel(150, 98), 0xFFFFFFu);
  EXPECT_EQ(DrawingPort::Pixel(50, 99), 0xFFFFFFu);
  EXPECT_EQ(DrawingPort::Pixel(150, 120), 0xFFFFFFu);
}

TEST(FormDrawingTest, DurationsKeepTheLastTwentyStampsAndAverageTheLastFive) {
  VFormDurations::SetCounter(&VirtualTicks, 1000);
  VFormDurations durations;
  gVirtualTicks = 50;
  durations.Record(100, 40);
  gVirtualTicks = 80;
  durations.Record(110, 60);
  gVirtualTicks = 130;
  durations.Record(125, 100);
  EXPECT_FALSE(durations.Has(100));
  EXPECT_TRUE(durations.Has(110));
  EXPECT_TRUE(durations.Has(125));
  durations.Record(125, 0);  // an existing stamp keeps its entry
  uint64_t sum = 0;
  int32_t count = 0;
  ASSERT_TRUE(durations.Sum(125, sum, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(sum, 30u);
  int32_t ms = 0;
  ASSERT_TRUE(durations.GetAverageMilliseconds(125, ms));
  EXPECT_EQ(ms, 30);
  EXPECT_FALSE(durations.GetAverageMilliseconds(200, ms));
  VFormDurations::SetCounter(nullptr, 0);
}

}  // namespace
