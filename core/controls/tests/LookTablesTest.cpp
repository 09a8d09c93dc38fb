// Colour, font and metric tables of the five handlers, the look table and the painter's choice
// of handler.
#include <cstring>
#include <string>

#include "core/base/system/LookRoutines.h"
#include "core/controls/VClassicLookHandlers.h"
#include "core/controls/VThemeLookHandlers.h"
#include "core/controls/tests/LookTestSupport.h"

namespace oldmosa::looktest {
namespace {

class LookTables : public LookTableTest {
 protected:
  VLookHandler& Mac() { return Entry(1); }
  VLookHandler& Win() { return Entry(2); }
  VMacThemeLookHandler& Theme() { return static_cast<VMacThemeLookHandler&>(Entry(4)); }
  VLookHandler& Printer() { return Entry(7); }
  VLookHandler& Cop() { return Theme().GetCop(); }
};

TEST_F(LookTables, ColoursOfEveryHandler) {
  struct Case {
    int32_t index;
    uint32_t mac, win, printer, cop;
  } cases[] = {
      {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
      {4, 0x999999, 0x999999, 0x999999, 0x999999},
      {11, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF},  // red in the low byte
      {15, 0xFF0FFF, 0xFF0FFF, 0xFF0FFF, 0xFF0FFF},
      {17, 0xDDDDDD, 0xC0C0C0, 0xDDDDDD, 0xDDDDDD},
      {20, 0xEEEEEE, 0xE0E0E0, 0xEEEEEE, 0xFFFFFF},
      {21, 0x666666, 0x7F7F7F, 0x666666, 0x888888},
      {24, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF},
      {28, 0x000000, 0xFFFFFF, 0x000000, 0x000000},
      {30, 0xFF9999, 0x800000, 0xAAAAAA, 0xFF9999},  // the highlight colour 9999/9999/FFFF
      {34, 0x666666, 0x800000, 0x666666, 0x993333},
      {36, 0xAAFFFF, 0xAAFFFF, 0xAAAAAA, 0xAAFFFF},
      {46, 0xFFFFFFFF, 0xFFFFFFFF, 0x000000, 0xFFFFFFFF},  // the Cop ramp's gap, kept
      {49, 0xFFFFFFFF, 0xFFFFFFFF, 0x000000, 0xEEEEEE},
      {56, 0xFFFFFFFF, 0xFFFFFFFF, 0x000000, 0x000000},
      {59, 0xFFFFFFFF, 0xE0E0E0, 0x000000, 0x888888},
      {65, 0x888888, 0xAAAAAA, 0x888888, 0x888888},
      {71, 0xFFFFFFFF, 0x000000, 0x000000, 0xFF0FFF},
      {100, 0xFFFFFFFF, 0xFFFFFFFF, 0x000000, 0xFF0FFF},
      {-1, 0xFFFFFFFF, 0xFFFFFFFF, 0x000000, 0xFF0FFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mac().GetColor(c.index), c.mac) << c.index;
    EXPECT_EQ(Win().GetColor(c.index), c.win) << c.index;
    EXPECT_EQ(Printer().GetColor(c.index), c.printer) << c.index;
    EXPECT_EQ(Cop().GetColor(c.index), c.cop) << c.index;
    if (c.index < 60 || c.index > 71) EXPECT_EQ(Theme().GetColor(c.index), c.cop) << c.index;
  }
  // The theme answers 60 to 71 from its brushes and text colours.
  EXPECT_EQ(Theme().GetColor(61), 0xFFFFFFu);  // brush -2
  EXPECT_EQ(Theme().GetColor(69), 0x000000u);  // brush -1
}

TEST_F(LookTables, HighlightAndAccentColoursOfTheCopHandler) {
  struct Case {
    RGBColor hilite;
    uint32_t c28, c30;
  } cases[] = {
      {{0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFFFF, 0x000000},
      {{0, 0, 0}, 0xFFFFFF, 0x000000},
      {{0x1200, 0x3400, 0x5600}, 0x000000, 0x563412},
  };
  for (const Case& c : cases) {
    mac::AppearanceSettings settings;
    settings.hilite = c.hilite;
    MakeTable(settings);
    EXPECT_EQ(Cop().GetColor(28), c.c28);
    EXPECT_EQ(Cop().GetColor(61), c.c28);
    EXPECT_EQ(Cop().GetColor(30), c.c30);
    const uint32_t packed = uint32_t(c.hilite.red >> 8) | uint32_t(c.hilite.green >> 8) << 8 |
                            uint32_t(c.hilite.blue >> 8) << 16;
    EXPECT_EQ(Mac().GetColor(30), packed);  // the Mac look keeps even a white highlight
  }
  // With an accent table of 8 entries, 49 to 58 and 34 come from it.
  mac::AppearanceSettings settings;
  settings.accentCount = 8;
  for (int i = 0; i < 8; ++i) settings.accents[i] = RGBColor{uint16_t(0x1000 * i), 0x2000, 0x3000};
  MakeTable(settings);
  EXPECT_EQ(Cop().GetColor(49), 0x302000u);
  EXPECT_EQ(Cop().GetColor(56), 0x302070u);
  EXPECT_EQ(Cop().GetColor(57), 0x302030u);
  EXPECT_EQ(Cop().GetColor(34), 0x302040u);
  // A table of fewer than 8 entries is not used.
  settings.accentCount = 7;
  MakeTable(settings);
  EXPECT_EQ(Cop().GetColor(49), 0xEEEEEEu);
  EXPECT_EQ(Cop().GetColor(56), 0x000000u);
}

struct FontAnswer {
  bool found;
  std::string name;
  int16_t size;
  bool bold;
};

FontAnswer FontOf(VLookHandler& handler, int32_t index) {
  uint8_t name[256] = {};
  int16_t size = -1;
  uint8_t bold = 7, italic = 7;
  FontAnswer a;
  a.found = handler.GetFont(nullptr, index, name, &size, &bold, &italic);
  a.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  a.size = size;
  a.bold = bold == 1;
  return a;
}

TEST_F(LookTables, Fonts) {
  const FontAnswer win12 = FontOf(Win(), 12);
  EXPECT_TRUE(win12.found);
  EXPECT_EQ(win12.name, "Geneva");
  EXPECT_EQ(win12.size, 9);
  EXPECT_FALSE(win12.bold);
  EXPECT_EQ(FontOf(Win(), 6).name, "New York");
  for (VLookHandler* handler : {&Mac(), &Printer(), &Cop(), static_cast<VLookHandler*>(&Theme())})
    EXPECT_FALSE(FontOf(*handler, 12).found);
  EXPECT_EQ(FontOf(Mac(), 1).size, 9);
  EXPECT_FALSE(FontOf(Mac(), 1).bold);
  EXPECT_TRUE(FontOf(Cop(), 1).bold);
  EXPECT_EQ(FontOf(Cop(), 6).size, 10);
  // The theme: fonts 100 and 105 of the module, two points smaller for 1 and 3.
  EXPECT_EQ(FontOf(Theme(), 1).size, FontOf(Theme(), 0).size - 2);
  EXPECT_EQ(FontOf(Theme(), 3).size, FontOf(Theme(), 2).size - 2);
  EXPECT_TRUE(FontOf(Theme(), 4).bold);  // theme font 6 is bold
}

TEST_F(LookTables, Metrics) {
  struct Case {
    int32_t index;
    int32_t mac, win, printer, cop, theme;
  } cases[] = {
      {0, 0, 1, 0, 1, 1},     {2, 16, 16, 16, 16, 16}, {3, 16, 10, 16, 16, 16}, {4, 0, 0, 0, 0, 0},
      {6, 0, 0, 0, 0, 1},     {8, 16, 16, 16, 22, 22}, {11, 12, 12, 12, 0, 12}, {12, 0, 17, 0, 0, 18},
      {14, 0, 9, 0, 0, 12},   {15, 0, 0, 0, 0, 0},     {-3, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mac().GetMetric(c.index), c.mac) << c.index;
    EXPECT_EQ(Win().GetMetric(c.index), c.win) << c.index;
    EXPECT_EQ(Printer().GetMetric(c.index), c.printer) << c.index;
    EXPECT_EQ(Cop().GetMetric(c.index), c.cop) << c.index;
    EXPECT_EQ(Theme().GetMetric(c.index), c.theme) << c.index;
  }
  // Without the appearance services the thumb is fixed, whatever the system style.
  mac::AppearanceSettings settings;
  settings.present = false;
  MakeTable(settings);
  EXPECT_EQ(Cop().GetMetric(0), 0);
  EXPECT_EQ(Theme().GetMetric(0), 0);
  EXPECT_EQ(Theme().GetMetric(6), 1);
}

TEST_F(LookTables, TableEntriesAndThePaintersChoice) {
  EXPECT_EQ(gLookHandlers->handlers[0], nullptr);
  EXPECT_NE(dynamic_cast<VMacLookHandler*>(&Entry(1)), nullptr);
  EXPECT_NE(dynamic_cast<VWinLookHandler*>(&Entry(3)), nullptr);
  EXPECT_NE(dynamic_cast<VMacThemeLookHandler*>(&Entry(6)), nullptr);
  EXPECT_NE(dynamic_cast<VPrintLookHandler*>(&Entry(7)), nullptr);
  EXPECT_NE(&Entry(2), &Entry(3));
  for (int32_t id : {9, -1, 0}) EXPECT_EQ(GetLookHandler(id), &Entry(6)) << id;
  EXPECT_EQ(GetDefaultLookHandler(), &Entry(6));

  LookWorld world(8, 8);
  VPainter& painter = *world.painter;
  EXPECT_EQ(painter.GetLookId(), 5);
  struct Step {
    int16_t request, answer, after;
  } steps[] = {{1, 5, 5}, {2, 5, 3}, {-2, 3, 3}, {3, 3, 3}, {7, 3, 7}, {-1, 7, 5}, {4, 5, 5}, {6, 5, 6}};
  for (const Step& s : steps) {
    EXPECT_EQ(painter.SetLook(s.request), s.answer) << s.request;
    EXPECT_EQ(painter.GetLookId(), s.after) << s.request;
    EXPECT_EQ(painter.GetLookHandler(), &Entry(s.after)) << s.request;
  }
}

}  // namespace
}  // namespace oldmosa::looktest
