// Pop-up menus that show a grid of samples: the colour grid, the two-section colour palette,
// the pattern grid and the line widths. Custom menus whose definition procedures size, place,
// hit-test, draw and highlight them.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"
#include "platform/mac/menus/MacMenus.h"

enum PaletteMenuIndex : int16_t {
  kColorGridPalette = 0,
  kTwoSectionColorPalette = 1,
  kPatternGridPalette = 2,
  kLineWidthPalette = 3,
};

// Items of the two-section palette besides its cells (1-256 grid 1, 257-512 grid 2).
constexpr int16_t kPaletteTitle1Item = 1000;
constexpr int16_t kPaletteTitle2Item = 1001;

// Text metrics of the palettes with texts.
struct PaletteTextMetrics {
  int16_t itemHeight = 16;
  int16_t ascent = 12;
  int16_t separatorHeight = 12;
};

// A new custom menu of the palette (null for an unknown index or a failure).
MenuRef CreatePaletteMenu(MenuID menuId, int16_t index);
// The procedure of a palette (null for an unknown index).
MenuDefProcPtr GetPaletteMenuProc(int16_t index);

// Current selections shown by the menus (set before a menu is shown): the colour index of each
// section of the two-section palette (-1 none) and the current line-width item.
void SetPaletteCurrentColors(int16_t first, int16_t second);
void SetPaletteCurrentLineWidth(int16_t item);
// The metrics the text palettes use (read from the port's font at the init message).
void SetPaletteTextMetrics(const PaletteTextMetrics& metrics);
PaletteTextMetrics GetPaletteTextMetrics();

// ---- Geometry (menu rectangle and point in the same coordinates; cell rectangles out)
int16_t FindColorGridItem(const Rect& menu, Point point, Rect* cell);
int16_t FindTwoSectionItem(const Rect& menu, Point point, const PaletteTextMetrics& metrics, Rect* cell);
int16_t FindPatternGridItem(const Rect& menu, Point point, Rect* cell);
int16_t FindLineWidthItem(const Rect& menu, Point point, const PaletteTextMetrics& metrics, Rect* itemRect);
// Height of the two-section palette.
int16_t TwoSectionPaletteHeight(const PaletteTextMetrics& metrics);
