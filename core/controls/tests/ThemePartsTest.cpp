// Theme part drawing on the recording canvas: which theme calls each part makes, with which
// kinds, states and values; the Cop fallback without the appearance services; and parts drawn
// while a picture records.
#include <string>
#include <vector>

#include "core/controls/tests/LookTestSupport.h"
#include "platform/mac/controls/ControlLook.h"

namespace oldmosa::looktest {
namespace {

class ThemeParts : public LookTableTest {
 protected:
  // The theme calls that drawing the part with entry 4 logs.
  std::vector<std::string> Calls(int16_t part, int16_t state, int32_t w, int32_t h, intptr_t extra = 0) {
    LookWorld world(80, 40);
    gfx::Recorder recorder;
    world.canvas->recorder = &recorder;
    EXPECT_TRUE(Entry(4).DrawPart(*world.painter, part, state, 2, 3, w, h, nullptr, extra));
    world.canvas->recorder = nullptr;
    std::vector<std::string> theme;
    for (const std::string& line : recorder.calls())
      if (line.rfind("DrawTheme", 0) == 0 || line.rfind("SetTheme", 0) == 0) theme.push_back(line);
    return theme;
  }
  static bool Has(const std::vector<std::string>& calls, const std::string& start, const std::string& piece) {
    for (const std::string& c : calls)
      if (c.rfind(start, 0) == 0 && c.find(piece) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ThemeParts, CheckBoxesAreSmallUpToSixteenPixels) {
  struct Case {
    int16_t part, h;
    const char* kind;
  } cases[] = {{13, 16, "kind 13 "}, {13, 17, "kind 1 "}, {12, 16, "kind 14 "}, {12, 20, "kind 2 "}};
  for (const Case& c : cases) {
    auto calls = Calls(c.part, 0, 60, c.h);
    EXPECT_TRUE(Has(calls, "DrawThemeButton", c.kind)) << c.part << " " << c.h;
  }
  // Values and states from the part's state.
  EXPECT_TRUE(Has(Calls(13, 1, 60, 17), "DrawThemeButton", "state 1 value 1"));
  EXPECT_TRUE(Has(Calls(13, -97, 60, 17), "DrawThemeButton", "state 2 value 2"));
  EXPECT_TRUE(Has(Calls(13, -95, 60, 17), "DrawThemeButton", "state 0 value 1"));
}

TEST_F(ThemeParts, WholeScrollBarStates) {
  VLookScrollBlock empty;
  auto calls = Calls(36, 0, 16, 30, reinterpret_cast<intptr_t>(&empty));
  EXPECT_TRUE(Has(calls, "DrawThemeScrollBarArrows", "enable 2 press 0"));
  EXPECT_TRUE(Has(calls, "DrawThemeTrack", "max 0 value 0"));
  EXPECT_TRUE(Has(calls, "DrawThemeTrack", "enable 2"));
  // A null block counts as all zeros.
  EXPECT_TRUE(Has(Calls(36, 0, 16, 30, 0), "DrawThemeTrack", "enable 2"));

  VLookScrollBlock block{0, 100, 40, 10, 5};
  calls = Calls(36, -100, 16, 30, reinterpret_cast<intptr_t>(&block));
  EXPECT_TRUE(Has(calls, "DrawThemeTrack", "max 100 value 40 view 10"));
  EXPECT_TRUE(Has(calls, "DrawThemeTrack", "enable 0 press 8"));  // the thumb pressed
  block.pressedPart = 2;
  EXPECT_TRUE(Has(Calls(36, -100, 16, 30, reinterpret_cast<intptr_t>(&block)), "DrawThemeScrollBarArrows",
                  "press 66"));
  EXPECT_TRUE(Has(Calls(36, -93, 16, 30, reinterpret_cast<intptr_t>(&block)), "DrawThemeTrack", "enable 3"));
  // Horizontal when wider than high.
  EXPECT_TRUE(Has(Calls(36, 0, 40, 16, reinterpret_cast<intptr_t>(&block)), "DrawThemeTrack", "attributes 5"));
}

TEST_F(ThemeParts, ButtonFacesAndBackgrounds) {
  auto flat = Calls(10, 0, 30, 20);
  EXPECT_TRUE(Has(flat, "SetThemeBackground", "1"));
  EXPECT_FALSE(Has(flat, "DrawThemeButton", ""));
  EXPECT_TRUE(Has(Calls(9, -96, 30, 20), "DrawThemeButton", "kind 8 (2,3,32,23) state 0"));
  EXPECT_TRUE(Has(Calls(9, 4, 30, 20), "DrawThemeButton", "state 2"));
  EXPECT_TRUE(Has(Calls(32, 0, 30, 20), "DrawThemeButton", "kind 5 "));
  uint32_t flags = 1 | 4;
  EXPECT_TRUE(Has(Calls(40, 0, 30, 20, reinterpret_cast<intptr_t>(&flags)), "DrawThemeButton",
                  "kind 10 (2,3,32,23) state 1 value 1 adornment 320"));
  EXPECT_TRUE(Has(Calls(45, 0, 20, 20, 1), "DrawThemeButton", "kind 6 (2,3,14,15) state 1 value 1 adornment 32"));
  EXPECT_TRUE(Has(Calls(47, 0, 30, 20), "DrawThemeFocusRect", "(5,6,29,20)"));
  EXPECT_TRUE(Has(Calls(4, 0, 30, 20), "DrawThemeEditTextFrame", "(4,5,30,21)"));
  // Parts the theme does not draw go to the Cop handler: no theme call.
  EXPECT_TRUE(Calls(26, 0, 16, 16).empty());
}

TEST_F(ThemeParts, WithoutAppearanceTheCopHandlerDraws) {
  mac::AppearanceSettings settings;
  settings.version = 0x0101;  // present but too old
  MakeTable(settings);
  EXPECT_TRUE(Calls(13, 0, 60, 17).empty());
  EXPECT_TRUE(Calls(36, 0, 16, 30).empty());
  LookWorld world(40, 40);
  ASSERT_TRUE(Entry(4).DrawPart(*world.painter, 31, 0, 0, 0, 10, 10, nullptr, 0));
  EXPECT_EQ(world.Pixel(5, 5), 0x444444u);  // Cop colour 47
}

TEST_F(ThemeParts, PartDrawnWhileRecordingAPictureArrivesAsPixels) {
  LookWorld world(40, 30);
  QDPortSaver saver(world.world);
  const Rect frame{0, 0, 30, 40};
  PicHandle picture = OpenPicture(&frame);
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(Entry(4).DrawPart(*world.painter, 9, 0, 0, 0, 30, 20, nullptr, 0));
  ClosePicture();
  // Replayed into a clean world, the button face is there.
  LookWorld replay(40, 30);
  {
    QDPortSaver replaySaver(replay.world);
    DrawPicture(picture, &frame);
  }
  KillPicture(picture);
  EXPECT_EQ(replay.Pixel(15, 10), 0xE8E8E8u);
  EXPECT_EQ(replay.Pixel(0, 0), 0x6E6E6Eu);
  EXPECT_EQ(replay.Pixel(35, 25), 0xFFFFFFu);
}

}  // namespace
}  // namespace oldmosa::looktest

namespace oldmosa::looktest {
namespace {

TEST_F(ThemeParts, ControlManagerScrollBarsShareTheThemeGeometry) {
  auto canvas = gfx::Canvas::create(40, 120);
  ASSERT_NE(canvas, nullptr);
  gfx::Recorder recorder;
  canvas->recorder = &recorder;
  mac::ControlState bar;
  bar.kind = mac::ControlKind::kScrollBar;
  bar.bounds = wm::Rect{0, 0, 16, 100};
  bar.maximum = 100;
  bar.value = 50;
  mac::DrawControl(*canvas, bar);
  canvas->recorder = nullptr;
  bool arrows = false;
  for (const std::string& line : recorder.calls()) arrows = arrows || line.rfind("DrawThemeScrollBarArrows", 0) == 0;
  EXPECT_TRUE(arrows);
  // The thumb lies where the Control Manager's hit test finds it.
  const mac::ScrollBarGeometry g = mac::ComputeScrollBarGeometry(bar);
  ASSERT_FALSE(g.thumb.empty());
  const int32_t cx = (g.thumb.left + g.thumb.right) / 2, cy = (g.thumb.top + g.thumb.bottom) / 2;
  EXPECT_EQ(mac::HitTestControl(bar, wm::Point{cx, cy}), 129);
  EXPECT_EQ(canvas->pixelAt(cx, cy) & 0xFFFFFF, 0x8CA0C8u);
  EXPECT_EQ(canvas->pixelAt(cx, g.thumb.top - 3) & 0xFFFFFF, 0xDADADAu);  // the track
  EXPECT_EQ(canvas->pixelAt(cx, g.thumb.bottom + 2) & 0xFFFFFF, 0xDADADAu);
  // After the library ends the built-in look is back.
  DestroyLookHandlers();
  recorder.clear();
  canvas->recorder = &recorder;
  mac::DrawControl(*canvas, bar);
  canvas->recorder = nullptr;
  for (const std::string& line : recorder.calls()) EXPECT_NE(line.rfind("DrawTheme", 0), 0u) << line;
}

}  // namespace
}  // namespace oldmosa::looktest
