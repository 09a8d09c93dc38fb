#include "language/runtime/PaletteMenus.h"

#include <algorithm>

#include "core/base/system/ClassicColors.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace {

// Shared grid geometry.
constexpr int16_t kGridColumns = 16, kGridRows = 16, kCellSize = 8, kCellGap = 2, kGridMargin = 4;
constexpr int16_t kCellStep = kCellSize + kCellGap;
constexpr int16_t kGridHeight = kGridMargin + kGridRows * kCellStep;  // top margin and 16 rows
constexpr int16_t kColorPaletteWidth = 166;
constexpr int16_t kPopUpSide = 100;
// Pattern grid.
constexpr int16_t kPatternColumns = 6, kPatternRows = 6, kPatternWidth = 30, kPatternHeight = 15, kPatternGap = 4,
                  kPatternMargin = 6;
constexpr int16_t kPatternMenuWidth = 212, kPatternMenuHeight = 122;
constexpr int16_t kLineItems = 6;
constexpr int16_t kLineMenuMinWidth = 75;

PaletteTextMetrics gMetrics;
int16_t gCurrentColors[2] = {-1, -1};
int16_t gCurrentLineWidth = 0;

Rect MakeRect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Cell (1-based) of a grid whose cells start at (x0, y0) with the given step, capped.
int16_t GridCell(int32_t h, int32_t v, int32_t x0, int32_t y0, int32_t stepH, int32_t stepV, int32_t columns,
                 int32_t rows, int32_t* column, int32_t* row) {
  *column = std::min<int32_t>(std::max<int32_t>(h - x0, 0) / stepH + 1, columns);
  *row = std::min<int32_t>(std::max<int32_t>(v - y0, 0) / stepV + 1, rows);
  return int16_t(std::min<int32_t>(*column + columns * (*row - 1), columns * rows));
}

Rect ColorCell(const Rect& menu, int32_t gridTop, int32_t column, int32_t row) {
  const int32_t top = gridTop + kGridMargin + (row - 1) * kCellStep;
  const int32_t left = menu.left + kGridMargin + (column - 1) * kCellStep;
  return MakeRect(top, left, top + kCellSize, left + kCellSize);
}

int16_t FindInColorGrid(const Rect& menu, int32_t gridTop, Point point, Rect* cell) {
  int32_t column = 0, row = 0;
  const int16_t item = GridCell(point.h, point.v, menu.left + kGridMargin, gridTop + kGridMargin, kCellStep,
                                kCellStep, kGridColumns, kGridRows, &column, &row);
  if (cell != nullptr) *cell = ColorCell(menu, gridTop, column, row);
  return item;
}

int32_t Title1Height(const PaletteTextMetrics& m) { return m.itemHeight + 1; }
int32_t Grid2Top(const Rect& menu, const PaletteTextMetrics& m) {
  return menu.top + Title1Height(m) + kGridHeight + m.separatorHeight + m.itemHeight + 1;
}

// Frames a rectangle grown by 2 pixels in exclusive-or mode: twice restores the drawing.
void XorFrame(Rect r) {
  InsetRect(&r, -2, -2);
  PenMode(patXor);
  FrameRect(&r);
  PenMode(patCopy);
}

void PaintColorGrid(const Rect& menu, int32_t gridTop, int16_t current) {
  Pattern black;
  PenPat(GetQDGlobalsBlack(&black));
  for (int32_t i = 0; i < kGridColumns * kGridRows; ++i) {
    const uint32_t packed = oldmosa::GetPaletteColor(i);
    const RGBColor color{uint16_t(((packed >> 16) & 0xFF) * 0x101), uint16_t(((packed >> 8) & 0xFF) * 0x101),
                         uint16_t((packed & 0xFF) * 0x101)};
    RGBForeColor(&color);
    Rect cell = ColorCell(menu, gridTop, i % kGridColumns + 1, i / kGridColumns + 1);
    PaintRect(&cell);
  }
  ForeColor(blackColor);
  if (current >= 0 && current < kGridColumns * kGridRows) {
    Rect r = ColorCell(menu, gridTop, current % kGridColumns + 1, current / kGridColumns + 1);
    InsetRect(&r, -2, -2);
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    PenSize(2, 2);
    FrameRect(&r);
    PenNormal();
  }
}

// Find-item answer: the item, and its rectangle (empty for no item).
void AnswerFind(SInt16* whichItem, int16_t item, const Rect& rect) {
  auto* data = reinterpret_cast<MDEFFindItemData*>(whichItem);
  data->trackingData.itemSelected = MenuItemIndex(item);
  data->trackingData.itemUnderMouse = MenuItemIndex(item);
  data->trackingData.itemRect = item > 0 ? rect : Rect{0, 0, 0, 0};
}

bool Inside(const Rect& r, Point p) { return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right; }

// Unhighlights the previous item and highlights the new one when they differ.
template <typename Draw>
void HighlightChange(SInt16* whichItem, int32_t lastItem, Draw draw) {
  const auto* data = reinterpret_cast<MDEFHiliteItemData*>(whichItem);
  if (data->previousItem == data->newItem) return;
  for (MenuItemIndex item : {data->previousItem, data->newItem}) {
    if (item >= 1 && item <= lastItem) draw(int16_t(item));
  }
}

// The find-item answer for a point inside the menu (0 outside).
template <typename Find>
void AnswerFindAt(const Rect& menu, Point hit, SInt16* whichItem, Find find) {
  Rect rect{};
  const int16_t item = Inside(menu, hit) ? find(rect) : int16_t(0);
  AnswerFind(whichItem, item, rect);
}

void PlacePopUp(Rect* menuRect, Point hit, int16_t width, int16_t height) {
  *menuRect = MakeRect(hit.v, hit.h, hit.v + height, hit.h + width);
}

void ReadTextMetrics() {
  FontInfo info{};
  GetFontInfo(&info);
  if (info.ascent + info.descent + info.leading > 0) {
    gMetrics.itemHeight = int16_t(info.ascent + info.descent + info.leading);
    gMetrics.ascent = info.ascent;
  }
}

// Messages every palette answers alike; false when the message is the palette's own.
bool CommonMessage(SInt16 message, SInt16* whichItem) {
  if (message == kMenuThemeSavvyMsg) {
    *whichItem = kThemeSavvyMenuResponse;
    return true;
  }
  return false;
}

void ColorGridProc(SInt16 message, MenuRef menu, Rect* menuRect, Point hit, SInt16* whichItem) {
  if (CommonMessage(message, whichItem)) return;
  switch (message) {
    case kMenuDrawMsg:
      PaintColorGrid(*menuRect, menuRect->top, -1);
      break;
    case kMenuSizeMsg:
      SetMenuWidth(menu, kColorPaletteWidth);
      SetMenuHeight(menu, kColorPaletteWidth);
      break;
    case kMenuPopUpMsg:
      PlacePopUp(menuRect, hit, kPopUpSide, kPopUpSide);
      break;
    case kMenuFindItemMsg:
      AnswerFindAt(*menuRect, hit, whichItem, [&](Rect& r) { return FindColorGridItem(*menuRect, hit, &r); });
      break;
    case kMenuHiliteItemMsg:
      HighlightChange(whichItem, 256, [&](int16_t item) {
        XorFrame(ColorCell(*menuRect, menuRect->top, (item - 1) % kGridColumns + 1, (item - 1) / kGridColumns + 1));
      });
      break;
    default:
      if (message != kMenuInitMsg && message != kMenuDisposeMsg) *whichItem = message;
      break;
  }
}

Rect TwoSectionCellRect(const Rect& menu, int16_t item) {
  const int32_t gridTop = item > 256 ? Grid2Top(menu, gMetrics) : menu.top + Title1Height(gMetrics);
  const int32_t index = (item - 1) % 256;
  return ColorCell(menu, gridTop, index % kGridColumns + 1, index / kGridColumns + 1);
}

void TwoSectionProc(SInt16 message, MenuRef menu, Rect* menuRect, Point hit, SInt16* whichItem) {
  if (CommonMessage(message, whichItem)) return;
  switch (message) {
    case kMenuDrawMsg:
    case 16967:
      PaintColorGrid(*menuRect, menuRect->top + Title1Height(gMetrics), gCurrentColors[0]);
      PaintColorGrid(*menuRect, Grid2Top(*menuRect, gMetrics), gCurrentColors[1]);
      break;
    case kMenuSizeMsg:
      SetMenuWidth(menu, kColorPaletteWidth);
      SetMenuHeight(menu, TwoSectionPaletteHeight(gMetrics));
      break;
    case kMenuPopUpMsg:
      PlacePopUp(menuRect, hit, kPopUpSide, kPopUpSide);
      break;
    case kMenuInitMsg:
      ReadTextMetrics();
      break;
    case kMenuFindItemMsg:
      AnswerFindAt(*menuRect, hit, whichItem,
                   [&](Rect& r) { return FindTwoSectionItem(*menuRect, hit, gMetrics, &r); });
      break;
    case kMenuHiliteItemMsg:
      HighlightChange(whichItem, 512, [&](int16_t item) { XorFrame(TwoSectionCellRect(*menuRect, item)); });
      break;
    default:
      if (message != kMenuDisposeMsg) *whichItem = message;
      break;
  }
}

Rect PatternCell(const Rect& menu, int32_t index) {
  const int32_t top = menu.top + kPatternMargin + (index / kPatternColumns) * (kPatternHeight + kPatternGap);
  const int32_t left = menu.left + kPatternMargin + (index % kPatternColumns) * (kPatternWidth + kPatternGap);
  return MakeRect(top, left, top + kPatternHeight, left + kPatternWidth);
}

void PatternGridProc(SInt16 message, MenuRef menu, Rect* menuRect, Point hit, SInt16* whichItem) {
  if (CommonMessage(message, whichItem)) return;
  switch (message) {
    case kMenuDrawMsg:
      for (int32_t i = 0; i < kPatternColumns * kPatternRows; ++i) {
        Rect cell = PatternCell(*menuRect, i);
        Rect frame = cell;
        InsetRect(&frame, -1, -1);
        FrameRect(&frame);
      }
      break;
    case kMenuSizeMsg:
      SetMenuWidth(menu, kPatternMenuWidth);
      SetMenuHeight(menu, kPatternMenuHeight);
      break;
    case kMenuPopUpMsg:
      PlacePopUp(menuRect, hit, kPatternMenuWidth, kPatternMenuHeight);
      break;
    case kMenuFindItemMsg:
      AnswerFindAt(*menuRect, hit, whichItem, [&](Rect& r) { return FindPatternGridItem(*menuRect, hit, &r); });
      break;
    case kMenuHiliteItemMsg:
      HighlightChange(whichItem, 36, [&](int16_t item) { XorFrame(PatternCell(*menuRect, item - 1)); });
      break;
    default:
      if (message != kMenuInitMsg && message != kMenuDisposeMsg) *whichItem = message;
      break;
  }
}

void LineWidthProc(SInt16 message, MenuRef menu, Rect* menuRect, Point hit, SInt16* whichItem) {
  if (CommonMessage(message, whichItem)) return;
  switch (message) {
    case kMenuDrawMsg:
      for (int16_t item = 1; item <= kLineItems - 1; ++item) {
        const int32_t middle = menuRect->top + (item - 1) * gMetrics.itemHeight + gMetrics.itemHeight / 2;
        Pattern pattern;
        PenPat(item == 1 ? GetQDGlobalsGray(&pattern) : GetQDGlobalsBlack(&pattern));
        const int16_t thickness = item == 1 ? 1 : int16_t(item - 1);
        PenSize(1, thickness);
        MoveTo(int16_t(menuRect->left + 16), int16_t(middle));
        LineTo(int16_t(menuRect->right - 8), int16_t(middle));
        PenNormal();
      }
      break;
    case kMenuSizeMsg:
      SetMenuWidth(menu, kLineMenuMinWidth);
      SetMenuHeight(menu, int16_t(kLineItems * gMetrics.itemHeight));
      break;
    case kMenuPopUpMsg:
      PlacePopUp(menuRect, hit, GetMenuWidth(menu), GetMenuHeight(menu));
      break;
    case kMenuInitMsg:
      ReadTextMetrics();
      break;
    case kMenuFindItemMsg:
      AnswerFindAt(*menuRect, hit, whichItem,
                   [&](Rect& r) { return FindLineWidthItem(*menuRect, hit, gMetrics, &r); });
      break;
    case kMenuHiliteItemMsg:
      HighlightChange(whichItem, kLineItems, [&](int16_t item) {
        Rect r = MakeRect(menuRect->top + (item - 1) * gMetrics.itemHeight, menuRect->left,
                          menuRect->top + item * gMetrics.itemHeight, menuRect->right);
        PenMode(patXor);
        PaintRect(&r);
        PenMode(patCopy);
      });
      break;
    default:
      if (message != kMenuDisposeMsg) *whichItem = message;
      break;
  }
}

constexpr MenuDefProcPtr kPaletteProcs[] = {&ColorGridProc, &TwoSectionProc, &PatternGridProc, &LineWidthProc};

}  // namespace

MenuDefProcPtr GetPaletteMenuProc(int16_t index) {
  return index >= 0 && index < int16_t(std::size(kPaletteProcs)) ? kPaletteProcs[index] : nullptr;
}

MenuRef CreatePaletteMenu(MenuID menuId, int16_t index) {
  MenuDefProcPtr proc = GetPaletteMenuProc(index);
  if (proc == nullptr) return nullptr;
  const MenuDefSpec definition{kMenuDefProcPtr, proc};
  MenuRef menu = nullptr;
  if (CreateCustomMenu(&definition, menuId, 0, &menu) != noErr || menu == nullptr) return nullptr;
  const unsigned char emptyTitle[1] = {0};
  SetMenuTitle(menu, emptyTitle);
  return menu;
}

void SetPaletteCurrentColors(int16_t first, int16_t second) {
  gCurrentColors[0] = first;
  gCurrentColors[1] = second;
}
void SetPaletteCurrentLineWidth(int16_t item) { gCurrentLineWidth = item; }
void SetPaletteTextMetrics(const PaletteTextMetrics& metrics) { gMetrics = metrics; }
PaletteTextMetrics GetPaletteTextMetrics() { return gMetrics; }

int16_t FindColorGridItem(const Rect& menu, Point point, Rect* cell) {
  return FindInColorGrid(menu, menu.top, point, cell);
}

int16_t TwoSectionPaletteHeight(const PaletteTextMetrics& m) {
  return int16_t(m.separatorHeight + 2 * m.itemHeight + 334);
}

int16_t FindTwoSectionItem(const Rect& menu, Point point, const PaletteTextMetrics& m, Rect* cell) {
  if (cell != nullptr) *cell = Rect{0, 0, 0, 0};
  const int32_t y = point.v - menu.top;
  if (y < 0) return 0;
  if (y < Title1Height(m)) return kPaletteTitle1Item;
  if (y < Title1Height(m) + kGridHeight) return FindInColorGrid(menu, menu.top + Title1Height(m), point, cell);
  if (point.v < Grid2Top(menu, m)) return kPaletteTitle2Item;  // the separator and title 2
  return int16_t(std::min(256 + FindInColorGrid(menu, Grid2Top(menu, m), point, cell), 512));
}

int16_t FindPatternGridItem(const Rect& menu, Point point, Rect* cell) {
  int32_t column = 0, row = 0;
  const int16_t item = GridCell(point.h, point.v, menu.left + kPatternMargin, menu.top + kPatternMargin,
                                kPatternWidth + kPatternGap, kPatternHeight + kPatternGap, kPatternColumns,
                                kPatternRows, &column, &row);
  if (cell != nullptr) *cell = PatternCell(menu, item - 1);
  return item;
}

int16_t FindLineWidthItem(const Rect& menu, Point point, const PaletteTextMetrics& m, Rect* itemRect) {
  if (m.itemHeight <= 0 || point.v < menu.top) return 0;
  const int32_t item = (point.v - menu.top) / m.itemHeight + 1;
  if (item > kLineItems) return 0;
  if (itemRect != nullptr) {
    *itemRect = MakeRect(menu.top + (item - 1) * m.itemHeight, menu.left, menu.top + item * m.itemHeight, menu.right);
  }
  return int16_t(item);
}
