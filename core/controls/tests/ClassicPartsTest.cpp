// Classic and Cop part drawing, checked pixel by pixel.
#include <cstring>
#include <string>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/controls/tests/LookTestSupport.h"
#include "core/controls/LookDrawing.h"
#include "core/graphics/VIcon.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa::looktest {
namespace {

class ClassicParts : public LookTableTest {
 protected:
  // Draws the part with table entry n into a fresh world of the size.
  std::unique_ptr<LookWorld> Draw(int32_t entry, int16_t part, int16_t state, int32_t x, int32_t y, int32_t w,
                                  int32_t h, const VString* text = nullptr, intptr_t extra = 0, int16_t size = 40) {
    auto world = std::make_unique<LookWorld>(size, size);
    EXPECT_TRUE(Entry(entry).DrawPart(*world->painter, part, state, x, y, w, h, text, extra));
    return world;
  }
  std::unique_ptr<LibraryResources> fResources = std::make_unique<LibraryResources>();
};

TEST_F(ClassicParts, VerticalSeparatorIsTwoLinesOfTwentyOnePixels) {
  for (int32_t entry : {2, 7, 1}) {
    auto world = Draw(entry, 1, 0, 5, 5, 0, 20);
    const uint32_t dark = AsPixel(Entry(entry).GetColor(21)), light = AsPixel(Entry(entry).GetColor(20));
    for (int32_t y = 5; y <= 25; ++y) {
      EXPECT_EQ(world->Pixel(5, y), dark) << entry << " row " << y;
      EXPECT_EQ(world->Pixel(6, y), light) << entry << " row " << y;
    }
    EXPECT_EQ(world->Pixel(5, 4), 0xFFFFFFu);
    EXPECT_EQ(world->Pixel(5, 26), 0xFFFFFFu);
    EXPECT_EQ(world->Pixel(7, 10), 0xFFFFFFu);
  }
}

TEST_F(ClassicParts, SelectedListItemInTheWindowsLookIsNavyWithWhiteText) {
  VStr<31> text("WWWW");
  auto world = Draw(2, 3, -100, 0, 0, 40, 14, &text);
  EXPECT_EQ(world->Pixel(38, 1), 0x000080u);  // colour 30, 800000 packed
  int white = 0, other = 0;
  for (int32_t y = 0; y < 14; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const uint32_t p = world->Pixel(x, y);
      if (p == 0xFFFFFF) ++white;
      else if (p != 0x000080) ++other;
    }
  EXPECT_GT(white, 10);  // the text
  EXPECT_EQ(world->Pixel(20, 20), 0xFFFFFFu);  // below the item, untouched
  // Not selected: the pane colour and black text.
  auto plain = Draw(2, 3, 0, 0, 0, 40, 14, &text);
  EXPECT_EQ(plain->Pixel(38, 1), 0xFFFFFFu);
}

TEST_F(ClassicParts, PrinterLeftArrowIsADrawnTriangle) {
  auto world = Draw(7, 26, 0, 0, 0, 16, 16);
  const uint32_t ink = 0x666666, face = 0xEEEEEE;
  EXPECT_EQ(world->Pixel(6, 7), ink);  // the point
  EXPECT_EQ(world->Pixel(6, 6), face);
  EXPECT_EQ(world->Pixel(5, 7), face);
  for (int32_t y = 4; y <= 10; ++y) EXPECT_EQ(world->Pixel(9, y), ink) << y;  // the base
  EXPECT_EQ(world->Pixel(9, 3), face);
  EXPECT_EQ(world->Pixel(9, 11), face);
  EXPECT_EQ(world->Pixel(10, 7), face);
  EXPECT_EQ(world->Pixel(0, 0), ink);  // framed in colour 21
  EXPECT_EQ(world->Pixel(15, 15), ink);
  EXPECT_EQ(world->Pixel(16, 16), 0xFFFFFFu);
}

TEST_F(ClassicParts, DisclosureBoxShowsPlusWhenCollapsedAndMinusWhenExpanded) {
  for (int32_t entry : {2, 7}) {
    for (intptr_t expanded : {0, 1}) {
      auto world = Draw(entry, 45, 0, 0, 0, 20, 20, nullptr, expanded);
      for (int32_t x = 8; x <= 12; ++x) EXPECT_EQ(world->Pixel(x, 10), 0x000000u) << x;
      EXPECT_EQ(world->Pixel(10, 8), expanded ? 0xFFFFFFu : 0x000000u);
      EXPECT_EQ(world->Pixel(10, 12), expanded ? 0xFFFFFFu : 0x000000u);
      const uint32_t frame = entry == 2 ? 0x7F7F7Fu : 0x000000u;
      EXPECT_EQ(world->Pixel(6, 6), frame);
      EXPECT_EQ(world->Pixel(14, 14), frame);
      EXPECT_EQ(world->Pixel(5, 5), 0xFFFFFFu);
    }
  }
}

TEST_F(ClassicParts, PushButtonEdgesFollowTheState) {
  struct Case {
    int16_t state;
    uint32_t topLeft, bottomRight, inside;
  } cases[] = {
      {4, 0x000000, 0xE0E0E0, 0xC0C0C0},    // pushed: dark top-left
      {3, 0xE0E0E0, 0x000000, 0xC0C0C0},    // raised
      {0, 0xE0E0E0, 0x000000, 0xC0C0C0},
      {-95, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},  // no face, no edges
  };
  for (const Case& c : cases) {
    auto world = Draw(2, 9, c.state, 0, 0, 30, 20);
    EXPECT_EQ(world->Pixel(0, 0), c.topLeft) << c.state;
    EXPECT_EQ(world->Pixel(29, 19), c.bottomRight) << c.state;
    EXPECT_EQ(world->Pixel(15, 10), c.inside) << c.state;
  }
  // The flat button has no edge when normal; the header cell has thin raised edges.
  auto flat = Draw(2, 10, 0, 0, 0, 30, 20);
  EXPECT_EQ(flat->Pixel(0, 0), 0xC0C0C0u);
  EXPECT_EQ(flat->Pixel(29, 19), 0xC0C0C0u);
  auto header = Draw(2, 44, 0, 0, 0, 30, 20);
  EXPECT_EQ(header->Pixel(0, 0), 0xE0E0E0u);
  EXPECT_EQ(header->Pixel(29, 19), 0x7F7F7Fu);
}

// The id of the named 'cicn' in the open resource files, -1 without one.
int16_t IconIdOf(const char* name) {
  uint8_t pname[256] = {uint8_t(std::strlen(name))};
  std::memcpy(pname + 1, name, pname[0]);
  Handle h = GetNamedResource(kColorIconResourceType, pname);
  if (h == nullptr) return -1;
  ResID id = 0;
  ResType type = 0;
  Str255 ignored;
  GetResInfo(h, &id, &type, ignored);
  ReleaseResource(h);
  return id;
}

// The icon of the name drawn at (x, y) into a fresh world.
std::unique_ptr<LookWorld> IconAt(const char* name, int32_t x, int32_t y, int16_t size) {
  auto world = std::make_unique<LookWorld>(size, size);
  const int16_t id = IconIdOf(name);
  if (id == -1) return world;
  VIcon icon(nullptr, id);
  icon.SetPosTo(x, y);
  world->painter->DrawIcon(icon, 0);
  return world;
}

bool SamePixels(const LookWorld& a, const LookWorld& b, int32_t size) {
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TEST_F(ClassicParts, CheckBoxStatesDrawTheirNamedBitmaps) {
  ASSERT_TRUE(fResources->IsOpen());
  struct Case {
    int16_t part, state;
    const char* name;
  } cases[] = {{13, 5, "WinCheckNormal"},        {13, 0, "WinCheckNormal"},      {13, 1, "WinCheckChecked"},
               {13, -97, "WinCheckPushedMixed"}, {12, -95, "WinRadioDisabledChecked"}, {12, 2, "WinRadioMixed"}};
  for (const Case& c : cases) {
    auto world = Draw(2, c.part, c.state, 0, 0, 30, 20);
    // Placed 4 pixels in and centred vertically.
    const int16_t id = IconIdOf(c.name);
    ASSERT_NE(id, -1) << c.name;
    VIcon icon(nullptr, id);
    ASSERT_TRUE(icon.IsLoaded()) << c.name;
    auto expected = IconAt(c.name, 4, (20 - icon.GetHeight()) / 2, 40);
    EXPECT_TRUE(SamePixels(*world, *expected, 40)) << c.name;
  }
  // Checked differs from normal.
  auto normal = Draw(2, 13, 0, 0, 0, 30, 20), checked = Draw(2, 13, 1, 0, 0, 30, 20);
  EXPECT_FALSE(SamePixels(*normal, *checked, 40));
}

TEST_F(ClassicParts, MissingBitmapsDrawNothingButTheRest) {
  // With the library's file closed: the arrow part draws its face and edges only.
  fResources.reset();
  auto world = Draw(2, 26, 0, 0, 0, 16, 16);
  EXPECT_EQ(world->Pixel(8, 8), 0xC0C0C0u);
  EXPECT_EQ(world->Pixel(15, 15), 0x000000u);
}

TEST_F(ClassicParts, DamagedIconDrawsNothing) {
  const int16_t id = IconIdOf("WinCheckNormal");
  ASSERT_NE(id, -1);
  Handle h = GetResource(kColorIconResourceType, id);
  ASSERT_NE(h, nullptr);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  ReleaseResource(h);
  LookWorld world(40, 40);
  LookPen pen(*world.painter, Entry(2));
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(90), size_t(10)}) {
    VIcon icon(nullptr, int16_t(-4242));
    EXPECT_FALSE(icon.LoadFromResourceData(bytes.data(), cut)) << cut;
    pen.Icon(&icon, 2, 2, false);
  }
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(world.Pixel(x, y), 0xFFFFFFu) << x << "," << y;
  // The whole resource loads and draws.
  VIcon whole(nullptr, int16_t(-4242));
  ASSERT_TRUE(whole.LoadFromResourceData(bytes.data(), bytes.size()));
  pen.Icon(&whole, 2, 2, false);
  EXPECT_EQ(world.Pixel(3, 3), 0x000000u);
}

TEST_F(ClassicParts, PrinterCheckBoxesAreDrawnBoxesWithACross) {
  auto on = Draw(7, 13, 1, 0, 0, 40, 20);
  const int32_t top = (20 - 12) / 2;
  EXPECT_EQ(on->Pixel(4, top), 0x000000u);
  EXPECT_EQ(on->Pixel(10, top + 6), 0x000000u);  // on the cross
  EXPECT_EQ(on->Pixel(10, top + 2), 0xFFFFFFu);
  auto mixed = Draw(7, 13, 2, 0, 0, 40, 20);
  EXPECT_EQ(mixed->Pixel(10, top + 2), 0xB3B3B3u);  // colour 3
  auto disabled = Draw(7, 12, -96, 0, 0, 40, 20);
  EXPECT_EQ(disabled->Pixel(4, top), 0x888888u);
}

TEST_F(ClassicParts, CopPartsInTheirOwnColours) {
  VCopLookHandler& cop = static_cast<VMacThemeLookHandler&>(Entry(4)).GetCop();
  LookWorld world(40, 40);
  // The track: colour 41 inside, 44 and 43 lines at the top.
  ASSERT_TRUE(cop.DrawPart(*world.painter, 19, 0, 0, 0, 30, 16, nullptr, 0));
  EXPECT_EQ(world.Pixel(10, 8), 0xAAAAAAu);
  EXPECT_EQ(world.Pixel(10, 1), 0x777777u);
  EXPECT_EQ(world.Pixel(10, 2), 0x888888u);
  // Disabled: colour 37 only.
  ASSERT_TRUE(cop.DrawPart(*world.painter, 19, -96, 0, 20, 30, 16, nullptr, 0));
  EXPECT_EQ(world.Pixel(10, 21), 0xEEEEEEu);
  // Unknown parts: the default box.
  LookWorld other(40, 40);
  ASSERT_TRUE(cop.DrawPart(*other.painter, 90, 0, 0, 0, 10, 10, nullptr, 0));
  EXPECT_EQ(other.Pixel(0, 0), 0x000000u);
  EXPECT_EQ(other.Pixel(5, 5), 0xFFFFFFu);
  // The ramp's index 46 is no colour: the splitter area draws white.
  LookWorld split(40, 40);
  split.painter->SetFillColor(0x123456);
  split.painter->FillRect(0, 0, 40, 40);
  ASSERT_TRUE(cop.DrawPart(*split.painter, 25, 5, 0, 0, 20, 10, nullptr, 0));
  EXPECT_EQ(split.Pixel(10, 5), 0xFFFFFFu);
}

}  // namespace
}  // namespace oldmosa::looktest
