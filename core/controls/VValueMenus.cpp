// Colour and line dash menus.
#include "core/controls/VValueMenus.h"

#include <algorithm>
#include <cstring>

#include "core/base/system/VSystem.h"
#include "core/base/values/VScalarValues.h"
#include "core/base/values/VValueMultiple.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/views/VCommand.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

namespace {
constexpr ResType kMenuPaletteType = 0x706C7474;  // 'pltt'
constexpr ResID kMenuPaletteId = 9000;
constexpr size_t kPaletteHeader = 16, kPaletteEntry = 16;
}  // namespace

bool StoreLongChoice(VCommand* command, int32_t value) {
  if (command == nullptr) return false;
  const VValue* current = command->GetValue();
  if (current != nullptr && current->GetValueKind() == kValueKind_Long && current->GetLong(kCurrentElement) == value) {
    return false;
  }
  command->SetGroupValue(nullptr, new VLong(value), true, 1);
  return true;
}

// ---- Colour menu

VColorMenu::VColorMenu(VFrame* owner, VPainter*, int32_t commandNumber) : VCustomMenu(owner, commandNumber) {}

VColorMenu::~VColorMenu() { VColorMenu::ReleaseData(); }

void VColorMenu::LoadData() {
  fColors.clear();
  Handle palette = GetResource(kMenuPaletteType, kMenuPaletteId);
  if (palette == nullptr || *palette == nullptr) return;
  const auto size = size_t(GetHandleSize(palette));
  const auto* bytes = reinterpret_cast<const uint8_t*>(*palette);
  if (size < kPaletteHeader) return;
  int16_t count = 0;
  std::memcpy(&count, bytes, 2);
  const size_t held = (size - kPaletteHeader) / kPaletteEntry;
  const size_t n = std::min<size_t>({count > 0 ? size_t(count) : 0, held, 256});
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = bytes + kPaletteHeader + i * kPaletteEntry;
    uint16_t rgb[3];
    std::memcpy(rgb, e, 6);
    fColors.push_back(uint32_t(rgb[0] >> 8) | uint32_t(rgb[1] >> 8) << 8 | uint32_t(rgb[2] >> 8) << 16);
  }
}

void VColorMenu::ReleaseData() { fColors.clear(); }

void VColorMenu::ComputeSize(VPainter& painter, int32_t& width, int32_t& height) {
  width = 17 * Gap() + 16 * Swatch();
  height = GridHeight() + Band();
  fNames = fCommand != nullptr ? fCommand->GetValueList() : nullptr;
  fNameCount = 0;
  if (fNames == nullptr) return;
  painter.SetFontFromLook(fSmall ? 1 : 0);
  fNameCount = fNames->GetCount();
  fNameRowHeight = painter.GetLineHeight() + 2;
  height += Gap() + fNameRowHeight * fNameCount;
}

int32_t VColorMenu::CurrentColor() const { return fCommand != nullptr ? fCommand->GetLong() : 0; }

void VColorMenu::DrawName(VPainter& painter, int32_t k, int16_t state) {
  if (fNames == nullptr || k < 1 || k > fNameCount) return;
  VText name;
  fNames->GetString(name, nullptr, k);
  const int32_t width = 17 * Gap() + 16 * Swatch();
  painter.DrawLookBox(fSmall ? 6 : 5, state, 0, GridHeight() + Gap() + Band() + (k - 1) * fNameRowHeight, width,
                      fNameRowHeight, &name, 0);
}

void VColorMenu::FrameSwatch(VPainter& painter, int16_t item) {
  const int32_t g = Gap(), s = Swatch(), step = g + s;
  painter.FrameRect(((item - 1) % 16) * step, ((item - 1) / 16) * step, s + 2 * g, s + 2 * g);
}

void VColorMenu::DrawItems(VPainter& painter, int32_t width, int32_t height) {
  if (fColors.empty()) return;
  const int32_t g = Gap(), s = Swatch(), step = g + s;
  const auto current = uint32_t(CurrentColor());
  // One placeholder item per swatch, made once.
  if (fSystemMenu != nullptr) {
    const uint8_t space[2] = {1, ' '};
    while (CountMenuItems(fSystemMenu) < 256) AppendMenu(fSystemMenu, space);
  }
  bool framed = false;
  for (int32_t n = 1; n <= 256; ++n) {
    const int32_t row = (n - 1) / 16, column = (n - 1) % 16;
    const uint32_t color = fColors[size_t(std::min<int32_t>(n, CountColors()) - 1)];
    painter.SetFillColor(color);
    painter.FillRect(g + column * step, g + row * step, s, s);
    if (!framed && n <= CountColors() && color == current) {
      framed = true;
      painter.SetPenColorIndex(10);
      painter.SetLineWidth(1);
      painter.FrameRect(column * step, row * step, s + 2 * g, s + 2 * g);
    }
  }
  painter.SetFillColor(current);
  painter.FillRect(g, GridHeight(), 7 * g + 8 * s, Band());
  for (int32_t k = 1; k <= fNameCount; ++k) DrawName(painter, k, 0);
}

int16_t VColorMenu::FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y,
                             int16_t previous, int16_t& under) {
  if (fColors.empty() || fCommand == nullptr) return 0;
  const int32_t g = Gap(), s = Swatch(), step = g + s, grid = GridHeight();
  int16_t item = 0;
  if (x < g || x > width - 2 * g || y < g || y > height - 2 * g) {
    item = 0;
  } else if (y > grid) {
    if (fNameCount > 0 && y >= height - (fNameCount * fNameRowHeight + g)) {
      item = int16_t(kFirstName + (y - grid - Band() - g) / fNameRowHeight);
    }
  } else {
    item = int16_t(((y - 1) / step) * 16 + (x - 1) / step + 1);
  }
  under = item;
  if (item == previous) return item;
  painter.SetLineWidth(g);
  painter.SetPenColorIndex(10);
  const int16_t mode = painter.SetDrawingMode(2);
  if (previous >= kFirstName) {
    DrawName(painter, previous - kFirstName + 1, 0);
  } else if (previous >= 1 && previous <= 256) {
    painter.SetPenColorIndex(33);
    FrameSwatch(painter, previous);
  }
  if (item >= kFirstName) {
    DrawName(painter, item - kFirstName + 1, -100);
  } else if (item >= 1 && item <= 256) {
    painter.SetPenColorIndex(33);
    FrameSwatch(painter, item);
    painter.SetDrawingMode(1);
    painter.SetFillColor(fColors[size_t(std::min<int32_t>(item, CountColors()) - 1)]);
    painter.FillRect(9 * g + 8 * s, grid, 7 * g + 8 * s, Band());
  }
  painter.SetDrawingMode(mode);
  painter.SetLineWidth(1);
  return item;
}

void VColorMenu::GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  const int32_t g = Gap(), s = Swatch(), step = g + s;
  if (item >= kFirstName) {
    x = g;
    y = GridHeight() + Band() + g + (item - kFirstName) * fNameRowHeight;
    width = 16 * s + 15 * g;
    height = fNameRowHeight;
  } else if (item >= 1) {
    x = ((item - 1) % 16) * step;
    y = ((item - 1) / 16) * step;
    width = height = s;
  }
}

uint32_t VColorMenu::EncodeChoice(int16_t item) const {
  if (item >= kFirstName) return uint32_t(item - kFirstName + 1) | kNameMark;
  if (item >= 1 && item <= 256 && !fColors.empty()) return fColors[size_t(std::min<int32_t>(item, CountColors()) - 1)];
  return 0;
}

void VColorMenu::DoChoice(int16_t item) {
  if (fColors.empty() || fCommand == nullptr) return;
  if (StoreLongChoice(fCommand, int32_t(EncodeChoice(item)))) Notify(this, fCommand->GetNumber(), 0);
}

// ---- Font menu

VFontMenu::VFontMenu(VFrame* owner, VPainter*, int32_t commandNumber, uint8_t listSelector)
    : VMenu(owner, commandNumber), fListSelector(listSelector) {}

const std::vector<std::string>& VFontMenu::Names() {
  static const std::vector<std::string> none;
  return gSystem != nullptr ? gSystem->GetFontNames() : none;
}

void VFontMenu::FindCurrent() {
  fCurrent = 0;
  if (fCommand == nullptr) return;
  VText text;
  fCommand->GetString(text);
  std::string name;
  for (int32_t i = 1; i <= text.GetLength(); ++i) name += char(text.GetUniChar(i));
  const auto& names = Names();
  const auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) fCurrent = int16_t(it - names.begin() + 1);
}

void VFontMenu::Build(VPainter*, bool noAttach, bool hierarchical) {
  if (fSystemMenu == nullptr && !MakeSystemMenu(noAttach, hierarchical)) return;
  fCurrent = 0;
  if (fCommand == nullptr) return;
  if (!noAttach) fLink.Bind(fCommand);
  const VValue* value = fCommand->GetValue();
  if (value == nullptr || value->GetValueKind() != kValueKind_String) {
    fCommand->SetGroupValue(nullptr, new VStr<80>(), true, 1);
  }
  FindCurrent();
}

void VFontMenu::UpdateFromCommand(VCommand*) {
  if (fSystemMenu == nullptr || fCommand == nullptr) return;
  if (fCommand->IsEnabled()) EnableMenuItem(fSystemMenu, 0);
  else DisableMenuItem(fSystemMenu, 0);
  FindCurrent();
}

void VFontMenu::DoChoice(int16_t item) {
  const auto& names = Names();
  if (fCommand == nullptr || item < 1 || item > int32_t(names.size())) return;
  VStr<255> name;
  name.FromCString(names[size_t(item - 1)].c_str(), kCharSet_Mac);
  fCommand->SetGroupValue(nullptr, &name, false, 1);
  Notify(this, fCommand->GetNumber(), 0);
}

void VFontMenu::Layout(int32_t count, int32_t rowHeight, int32_t limit, int16_t& last, int32_t& height) {
  const int32_t total = count * rowHeight;
  if (rowHeight > 0 && total > limit) {
    last = int16_t(limit / rowHeight - 1);
    height = rowHeight * (limit / rowHeight);
  } else {
    last = int16_t(count);
    height = total;
  }
}

void VFontMenu::ComputeSize(VPainter& painter, int32_t& width, int32_t& height) {
  painter.SetFontFromLook(fSmall ? 1 : 0);
  int32_t widest = 0;
  for (const std::string& name : Names()) {
    VStr<255> text;
    text.FromCString(name.c_str(), kCharSet_Mac);
    widest = std::max(widest, int32_t(painter.GetTextWidth(text)));
  }
  fMarkWidth = int32_t(painter.GetCharWidth(18)) + 2;
  width = widest + fMarkWidth + 10;
  fFirstVisible = 1;
  fScrollState = 0;
  fRowHeight = painter.GetLineHeight();
  fTotalHeight = int32_t(Names().size()) * fRowHeight;
  Layout(int32_t(Names().size()), fRowHeight, height, fLastVisible, height);
}

void VFontMenu::GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  if (item <= 0) return;
  x = 0;
  y = (fFirstVisible == 1 ? 0 : fRowHeight) + (item - fFirstVisible) * fRowHeight;
  height = fRowHeight;
}

void VFontMenu::DrawRow(VPainter& painter, int32_t n, int32_t y, int32_t width, bool hilited) {
  const auto& names = Names();
  if (n < 1 || n > int32_t(names.size())) return;
  painter.SetFillColorIndex(hilited ? 34 : 33);
  painter.FillRect(0, y, width, fRowHeight);
  painter.SetTextColorIndex(hilited ? 32 : 25);
  const int32_t ascent = painter.GetFontAscent();
  if (n == fCurrent) {
    painter.PushFont();
    painter.SetFontName("%Menu");
    const uint8_t check = 48;
    painter.MoveTo(4, y + ascent);
    painter.DrawTextBytes(&check, 1, 0);
    painter.PopFont();
  }
  VStr<255> text;
  text.FromCString(names[size_t(n - 1)].c_str(), kCharSet_Mac);
  painter.DrawText(text, fMarkWidth + 4, y + ascent);
}

void VFontMenu::DrawArrow(VPainter& painter, int32_t y, int32_t width, bool bottom, bool hilited) {
  painter.SetFillColorIndex(hilited ? 34 : 33);
  painter.FillRect(0, y, width, fRowHeight);
  painter.SetTextColorIndex(hilited ? 32 : 25);
  painter.PushFont();
  painter.SetFontName("%Menu");
  const uint8_t glyph = bottom ? 65 : 64;
  painter.MoveTo((width - int32_t(painter.GetCharWidth(glyph))) / 2, y + painter.GetFontAscent());
  painter.DrawTextBytes(&glyph, 1, 0);
  painter.PopFont();
}

void VFontMenu::DrawItems(VPainter& painter, int32_t width, int32_t height) {
  painter.SetFontFromLook(fSmall ? 1 : 0);
  const auto count = int32_t(Names().size());
  if (height >= fTotalHeight) {
    for (int32_t n = 1; n <= count; ++n) DrawRow(painter, n, (n - 1) * fRowHeight, width, false);
    return;
  }
  int32_t y = 0;
  if (fFirstVisible >= 2) {
    DrawArrow(painter, 0, width, false, false);
    y = fRowHeight;
  }
  for (int32_t n = fFirstVisible; n <= fLastVisible; ++n, y += fRowHeight) DrawRow(painter, n, y, width, false);
  if (fLastVisible < count) DrawArrow(painter, height - fRowHeight, width, true, false);
}

int16_t VFontMenu::FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                            int16_t& under) {
  const auto count = int32_t(Names().size());
  const int32_t h = fRowHeight;
  if (h <= 0) return 0;
  const bool inside = x > 0 && x < width && y > 0 && y < height;
  if (height >= fTotalHeight) {
    const auto item = inside ? int16_t(y / h + 1) : int16_t(0);
    under = item;
    if (item != previous) {
      if (previous > 0) DrawRow(painter, previous, (previous - 1) * h, width, false);
      if (item > 0) DrawRow(painter, item, (item - 1) * h, width, true);
    }
    return item;
  }
  int16_t item = 0, state = 0;
  if (inside) {
    if (fFirstVisible >= 2 && y <= h) state = 1;
    else if (fLastVisible < count && y >= height - h) state = 2;
    else item = int16_t(fFirstVisible < 2 ? y / h + 1 : fFirstVisible + y / h - 1);
  }
  under = item;
  if (state == 0 && item == previous) return item;
  if (fScrollState != 0 && fScrollState != state) {
    DrawArrow(painter, fScrollState == 1 ? 0 : height - h, width, fScrollState == 2, false);
  } else if (fScrollState == 0 && previous != 0) {
    int32_t px = 0, py = 0, pw = 0, ph = 0;
    GetItemRect(previous, px, py, pw, ph);
    DrawRow(painter, previous, py, width, false);
  }
  if (state == 1) {
    const int32_t step = fFirstVisible >= 4 && y < h / 2 ? 3 : 1;
    const bool bottomWasAbsent = fLastVisible == count;
    fFirstVisible = int16_t(std::max(1, fFirstVisible - step));
    fLastVisible = int16_t(fLastVisible - step);
    painter.ScrollRect(VRect(0, h, width, height - 2 * h), 0, step * h);
    if (fFirstVisible == 1) {
      item = 1;
      state = 0;
    }
    DrawItems(painter, width, height);
    if (bottomWasAbsent) DrawArrow(painter, height - h, width, true, false);
  } else if (state == 2) {
    const int32_t step = count - fLastVisible >= 4 && y > height - h / 2 ? 3 : 1;
    const bool topWasAbsent = fFirstVisible == 1;
    fLastVisible = int16_t(std::min(count, fLastVisible + step));
    fFirstVisible = int16_t(fFirstVisible + step);
    painter.ScrollRect(VRect(0, h, width, height - 2 * h), 0, -step * h);
    if (fLastVisible == count) {
      item = int16_t(count);
      state = 0;
    }
    DrawItems(painter, width, height);
    if (topWasAbsent) DrawArrow(painter, 0, width, false, false);
  }
  if (state != 0 && state != fScrollState) DrawArrow(painter, state == 1 ? 0 : height - h, width, state == 2, true);
  if (item != 0) {
    const int32_t row = fFirstVisible < 2 ? (item - 1) * h : (item - fFirstVisible + 1) * h;
    DrawRow(painter, item, row, width, true);
  }
  fScrollState = state;
  return item;
}

// ---- Pattern menu

namespace {
constexpr ResType kPatternListType = 0x50415423;  // 'PAT#'
constexpr ResID kPatternListId = 9000;
}  // namespace

VPatternMenu::VPatternMenu(VFrame* owner, VPainter*, int32_t commandNumber) : VCustomMenu(owner, commandNumber) {}

VPatternMenu::~VPatternMenu() {
  VPatternMenu::ReleaseData();
  delete fNoneIcon;
}

void VPatternMenu::LoadData() {
  fPatterns.clear();
  fLoaded = false;
  Handle list = GetResource(kPatternListType, kPatternListId);
  if (list == nullptr || *list == nullptr) return;
  const auto size = size_t(GetHandleSize(list));
  const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
  if (size < 2) return;
  int16_t count = 0;
  std::memcpy(&count, bytes, 2);
  const size_t n = std::min<size_t>(count > 0 ? size_t(count) : 0, (size - 2) / 8);
  for (size_t i = 0; i < n; ++i) fPatterns.emplace_back(bytes + 2 + 8 * i, bytes + 2 + 8 * i + 8);
  fLoaded = true;
}

void VPatternMenu::ReleaseData() {
  fPatterns.clear();
  fLoaded = false;
}

void VPatternMenu::ComputeSize(VPainter&, int32_t& width, int32_t& height) {
  width = 7 * Gap() + 6 * CellWidth();
  height = 7 * Gap() + 6 * CellHeight();
}

void VPatternMenu::DrawCell(VPainter& painter, int32_t cell, int32_t current) {
  const int32_t g = Gap(), cw = CellWidth(), ch = CellHeight();
  const int32_t x = g + ((cell - 1) % 6) * (cw + g), y = g + ((cell - 1) / 6) * (ch + g);
  painter.SetBackColorIndex(0);
  painter.EraseRect(x, y, cw, ch);
  if (ShowsNone(cell)) {
    if (fNoneIcon == nullptr) fNoneIcon = new VIcon(nullptr, fSmall ? 9017 : 9016);
    VRect icon(*fNoneIcon);
    painter.PushOrigin(x + (cw - icon.GetWidth()) / 2 + 1, y + (ch - icon.GetHeight()) / 2 + 1);
    painter.DrawIcon(*fNoneIcon, 0);
    painter.PopOrigin();
  } else {
    painter.SetFillColorIndex(10);
    painter.SetFillPatternData(fPatterns[size_t(cell - 2)].data());
    painter.FillRect(x, y, cw, ch);
  }
  painter.SetPenColorIndex(10);
  painter.SetLineWidth(1);
  painter.FrameRect(x, y, cw, ch);
  if (cell == current) {
    const int32_t grow = fSmall ? 0 : 1;
    painter.SetPenColorIndex(11);
    painter.FrameRect(x - grow, y - grow, cw + 2 * grow, ch + 2 * grow);
  }
}

void VPatternMenu::DrawItems(VPainter& painter, int32_t, int32_t) {
  if (!fLoaded) return;
  const int32_t current = fCommand != nullptr ? fCommand->GetLong() : 0;
  for (int32_t cell = 1; cell <= 36; ++cell) DrawCell(painter, cell, current);
  painter.SetFillPattern(6);
}

int16_t VPatternMenu::FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y,
                               int16_t previous, int16_t& under) {
  if (!fLoaded) return 0;
  const int32_t g = Gap(), cw = CellWidth(), ch = CellHeight();
  const auto item = x > 0 && x < width && y > 0 && y < height
                        ? int16_t((x - 1) / (cw + g) + ((y - 1) / (ch + g)) * 6 + 1)
                        : int16_t(0);
  under = item;
  if (item == previous) return item;
  const int32_t current = fCommand != nullptr ? fCommand->GetLong() : 0;
  if (previous >= 1 && previous <= 36) DrawCell(painter, previous, current);
  if (item >= 1 && item <= 36) {
    DrawCell(painter, item, current);
    const int32_t grow = fSmall ? 0 : 1;
    painter.SetPenColorIndex(13);
    painter.FrameRect(g + ((item - 1) % 6) * (cw + g) - grow, g + ((item - 1) / 6) * (ch + g) - grow, cw + 2 * grow,
                      ch + 2 * grow);
  }
  painter.SetFillPattern(6);
  return item;
}

void VPatternMenu::GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  x = ((item - 1) % 6) * 26 + 1;
  y = ((item - 1) / 6) * 18 + 1;
  width = 26;
  height = 18;
}

void VPatternMenu::DoChoice(int16_t item) {
  if (fCommand != nullptr && StoreLongChoice(fCommand, item)) Notify(this, fCommand->GetNumber(), 0);
}

// ---- Line dash menu

namespace {
constexpr int32_t kDashRow = 16, kDashWidth = 128;
}  // namespace

VLineDashMenu::VLineDashMenu(VFrame* owner, VPainter*, const std::vector<Dash>& dashes, int32_t commandNumber)
    : VCustomMenu(owner, commandNumber), fDashes(dashes) {
  for (Dash& dash : fDashes) {
    for (int16_t& length : dash) length = std::max<int16_t>(length, 0);
  }
}

void VLineDashMenu::ComputeSize(VPainter&, int32_t& width, int32_t& height) {
  width = kDashWidth;
  height = kDashRow * int32_t(fDashes.size());
}

void VLineDashMenu::DrawRow(VPainter& painter, int16_t n, int16_t state) {
  const int32_t mark = 12 + 4;
  const VRect line(mark + 4, (n - 1) * kDashRow, kDashWidth - mark - 11, kDashRow);
  painter.SetPenColorIndex(10);
  painter.SetLineWidth(1);
  if (state != 0) painter.DrawLookBox(5, state, line.GetLeft(), line.GetTop(), line.GetWidth(), kDashRow, nullptr, 0);
  if (fCommand != nullptr && fCommand->GetLong() == n) {
    VStr<3> check;
    check.AppendUniChar(u'\u2713');
    painter.DrawText(check, 4, line.GetTop() + 12);
  }
  painter.PushClip(line.GetLeft(), line.GetTop(), line.GetWidth(), kDashRow);
  DrawDashedLine(painter, line, fDashes[size_t(n - 1)]);
  painter.PopClip();
}

void VLineDashMenu::DrawItems(VPainter& painter, int32_t, int32_t) {
  for (size_t n = 1; n <= fDashes.size(); ++n) DrawRow(painter, int16_t(n), 0);
  painter.SetFillPattern(6);
}

int16_t VLineDashMenu::FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y,
                                int16_t previous, int16_t& under) {
  const int16_t item = x > 0 && x < width && y > 0 && y < height ? int16_t((y - 1) / kDashRow + 1) : 0;
  under = item;
  const auto count = int16_t(fDashes.size());
  if (item != previous && count > 0) {
    if (previous >= 1 && previous <= count) {
      painter.PushClip(0, (previous - 1) * kDashRow, kDashWidth, kDashRow);
      DrawBackground(painter, kDashWidth, kDashRow * count);
      painter.PopClip();
      DrawRow(painter, previous, 0);
    }
    if (item >= 1 && item <= count) DrawRow(painter, item, -100);
    painter.SetFillPattern(6);
  }
  return item;
}

void VLineDashMenu::GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  x = 1;
  y = (item - 1) * kDashRow;
  width = kDashWidth;
  height = kDashRow;
}

void VLineDashMenu::DoChoice(int16_t item) {
  if (fCommand != nullptr && StoreLongChoice(fCommand, item)) Notify(this, fCommand->GetNumber(), 0);
}

void DrawDashedLine(VPainter& painter, const VRect& rect, const std::vector<int16_t>& pattern) {
  const int32_t y = rect.GetTop() + rect.GetHeight() / 2;
  const int32_t left = rect.GetLeft(), end = left + rect.GetWidth();
  if (pattern.empty()) {
    painter.DrawLine(left, y, end, y);
    return;
  }
  int64_t total = 0;
  for (int16_t length : pattern) total += std::max<int16_t>(length, 0);
  if (total == 0) return;  // nothing would ever advance
  int32_t x = left;
  while (x < end) {
    bool on = true;
    for (int16_t length : pattern) {
      const int32_t l = std::max<int16_t>(length, 0);
      if (on && l > 0) painter.DrawLine(x, y, x + l - 1, y);
      x += l;
      on = !on;
    }
  }
}

}  // namespace oldmosa
