// Geometry and item numbering of the palette pop-up menus.
#include <gtest/gtest.h>

#include "language/runtime/PaletteMenus.h"

namespace {

Point At(int16_t h, int16_t v) { return Point{v, h}; }

TEST(PaletteMenusTest, ColorGridCells) {
  const Rect menu{100, 200, 266, 366};
  struct Case {
    int16_t h, v, item;
  } cases[] = {
      {200, 100, 1},    // the margins find row and column 1
      {214, 104, 2},    // second column
      {365, 104, 16},   // past the last column: column 16
      {204, 114, 17},   // second row
      {365, 265, 256},  // the last cell
      {900, 900, 256},  // capped
  };
  for (const Case& c : cases) {
    Rect cell{};
    EXPECT_EQ(FindColorGridItem(menu, At(c.h, c.v), &cell), c.item) << c.h << "," << c.v;
  }
  Rect cell{};
  FindColorGridItem(menu, At(214, 114), &cell);
  EXPECT_EQ(cell.left, 214);
  EXPECT_EQ(cell.top, 114);
  EXPECT_EQ(cell.right - cell.left, 8);
}

TEST(PaletteMenusTest, TwoSectionItems) {
  const PaletteTextMetrics metrics{16, 12, 10};
  const Rect menu{0, 0, TwoSectionPaletteHeight(metrics), 166};
  EXPECT_EQ(TwoSectionPaletteHeight(metrics), 10 + 32 + 334);
  const int16_t grid1 = 17;                    // below title 1
  const int16_t separator = grid1 + 164;       // below grid 1
  const int16_t title2 = separator + 10;       // below the separator
  const int16_t grid2 = title2 + 17;           // below title 2
  struct Case {
    int16_t h, v, item;
  } cases[] = {
      {50, 0, kPaletteTitle1Item},
      {4, int16_t(grid1 + 4), 1},
      {165, int16_t(grid1 + 4), 16},
      {50, separator, kPaletteTitle2Item},      // on the separator
      {50, int16_t(title2 + 5), kPaletteTitle2Item},
      {4, int16_t(grid2 + 4), 257},             // first cell of grid 2
      {0, grid2, 257},                          // its margins
      {165, int16_t(menu.bottom - 1), 512},
      {30000, 30000, 512},                      // never above 512
      {50, -1, 0},                              // above the menu
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindTwoSectionItem(menu, At(c.h, c.v), metrics, nullptr), c.item) << c.h << "," << c.v;
  }
}

TEST(PaletteMenusTest, PatternGridAndLineWidths) {
  const Rect menu{0, 0, 122, 212};
  struct Case {
    int16_t h, v, item;
  } cases[] = {{0, 0, 1}, {40, 6, 2}, {6, 25, 7}, {211, 121, 36}, {1000, 1000, 36}};
  for (const Case& c : cases) EXPECT_EQ(FindPatternGridItem(menu, At(c.h, c.v), nullptr), c.item) << c.h;

  const PaletteTextMetrics metrics{18, 13, 10};
  const Rect lines{50, 10, 50 + 6 * 18, 100};
  Rect itemRect{};
  EXPECT_EQ(FindLineWidthItem(lines, At(20, 50), metrics, &itemRect), 1);
  EXPECT_EQ(FindLineWidthItem(lines, At(20, 50 + 18 * 5 + 3), metrics, &itemRect), 6);
  EXPECT_EQ(itemRect.top, 50 + 18 * 5);
  EXPECT_EQ(itemRect.right, 100);
  EXPECT_EQ(FindLineWidthItem(lines, At(20, 50 + 18 * 6), metrics, nullptr), 0);
}

TEST(PaletteMenusTest, ProceduresAnswerFindAndAppearance) {
  EXPECT_EQ(GetPaletteMenuProc(4), nullptr);
  EXPECT_EQ(CreatePaletteMenu(300, -1), nullptr);
  SetPaletteTextMetrics(PaletteTextMetrics{16, 12, 10});
  Rect menu{0, 0, 376, 166};
  MDEFFindItemData data{};
  GetPaletteMenuProc(kTwoSectionColorPalette)(kMenuFindItemMsg, nullptr, &menu, At(4, 17 + 164 + 10 + 17 + 4),
                                              reinterpret_cast<SInt16*>(&data));
  EXPECT_EQ(data.trackingData.itemSelected, 257);
  EXPECT_GT(data.trackingData.itemRect.bottom, data.trackingData.itemRect.top);
  GetPaletteMenuProc(kColorGridPalette)(kMenuFindItemMsg, nullptr, &menu, At(500, 500),
                                        reinterpret_cast<SInt16*>(&data));
  EXPECT_EQ(data.trackingData.itemSelected, 0);  // outside the menu
  SInt16 answer = 0;
  for (int16_t index = 0; index < 4; ++index) {
    GetPaletteMenuProc(index)(kMenuThemeSavvyMsg, nullptr, &menu, At(0, 0), &answer);
    EXPECT_EQ(answer, kThemeSavvyMenuResponse);
    GetPaletteMenuProc(index)(42, nullptr, &menu, At(0, 0), &answer);
    EXPECT_EQ(answer, 42);  // not handled: the message number
  }
  Rect placed{};
  GetPaletteMenuProc(kPatternGridPalette)(kMenuPopUpMsg, nullptr, &placed, At(10, 20), &answer);
  EXPECT_EQ(placed.left, 10);
  EXPECT_EQ(placed.top, 20);
  EXPECT_EQ(placed.right, 222);
  EXPECT_EQ(placed.bottom, 142);
  MenuRef created = CreatePaletteMenu(301, kColorGridPalette);
  ASSERT_NE(created, nullptr);
  DisposeMenu(created);
}

}  // namespace
