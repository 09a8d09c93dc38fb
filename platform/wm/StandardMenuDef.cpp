// The standard menu definition: rows of equal height with mark, text, sub-menu arrow and key.
#include <algorithm>

#include "platform/wm/WindowServer.h"

namespace wm {
namespace {

constexpr uint32_t kMenuFill = 0xFFF4F4F4;
constexpr uint32_t kMenuEdge = 0xFFA0A0A0;
constexpr uint32_t kSelection = 0xFF3875D7;

void Paint(gfx::Canvas& c, const Rect& r, uint32_t argb) {
  c.fore = gfx::RGB16::fromArgb(argb);
  c.pen.mode = gfx::kPatCopy;
  c.pen.pattern = gfx::Pattern::solid();
  c.drawRect(gfx::Verb::kPaint, ToIntRect(r));
}

void Text(gfx::Canvas& c, std::u16string_view s, int32_t x, int32_t baseline, uint32_t argb) {
  c.fore = gfx::RGB16::fromArgb(argb);
  c.text.mode = gfx::kSrcOr;
  c.moveTo(x, baseline);
  c.drawText(s);
}

// Draws row n of the menu in the menu window's canvas (local coordinates).
void DrawRow(Menu& menu, gfx::Canvas& c, int32_t width, int16_t n, bool hilited) {
  const int32_t R = StandardMenuDef::kRowHeight;
  const MenuItem& item = menu.items[size_t(n - 1)];
  Rect row = Rect::FromSize(1, (n - 1) * R, width - 2, R);  // inside the menu's edge
  if (row.top >= menu.height) return;
  bool enabled = menu.itemEnabled(n);
  Paint(c, row, hilited && enabled ? kSelection : kMenuFill);
  if (item.isSeparator()) {
    Paint(c, {row.left + 1, row.top + R / 2, row.right - 1, row.top + R / 2 + 1}, 0xFFD0D0D0);
    return;
  }
  uint32_t ink = hilited && enabled ? 0xFFFFFFFF : enabled ? 0xFF000000 : 0xFF9A9A9A;
  c.text.family = "Geneva";
  c.text.size = 12;
  c.text.face = int16_t(item.style);
  int32_t baseline = row.top + 13;
  if (item.mark && !item.isHierarchical()) {
    char16_t mark = item.mark == kCheckMark ? u'\u2713' : item.mark;
    Text(c, std::u16string_view(&mark, 1), 5, baseline, ink);
  }
  Text(c, item.text, 20, baseline, ink);
  c.text.face = 0;
  if (item.isHierarchical()) {
    Text(c, u"\u25B8", width - 16, baseline, ink);
  } else if (item.command) {
    std::u16string key;
    if (item.modifiers & kMenuControlModifier) key += u'\u2303';
    if (item.modifiers & kMenuOptionModifier) key += u'\u2325';
    if (item.modifiers & kMenuShiftModifier) key += u'\u21E7';
    if (!(item.modifiers & kMenuNoCommandModifier)) key += u'\u2318';
    key += char16_t(item.command);
    Text(c, key, width - 10 - c.textWidth(key), baseline, ink);
  }
}

}  // namespace

void StandardMenuDef::size(Menu& menu, int32_t widthLimit, int32_t heightLimit) {
  int32_t widest = 0;
  for (const MenuItem& item : menu.items)
    widest = std::max(widest, WindowServer::shared().textWidth(item.text));
  // Mark column, text, key-equivalent column.
  menu.width = std::min(widthLimit, widest + 20 + 40);
  menu.height = std::min(heightLimit, int32_t(menu.items.size()) * kRowHeight);
}

int32_t StandardMenuDef::itemTop(Menu& menu, int16_t item) {
  if (item < 1 || item > menu.count()) return -1;
  return (item - 1) * kRowHeight;
}


void StandardMenuDef::findItem(Menu& menu, const Rect& menuRect, Point hit, MenuTrackingData& data, Window&) {
  data.itemSelected = 0;
  data.itemUnderMouse = 0;
  if (!menuRect.contains(hit)) return;
  int16_t n = int16_t((hit.v - menuRect.top) / kRowHeight + 1);
  if (n < 1 || n > menu.count()) return;
  data.itemUnderMouse = n;
  data.itemRect = Rect::FromSize(menuRect.left, menuRect.top + (n - 1) * kRowHeight, menuRect.width(), kRowHeight);
  if (menu.itemEnabled(n)) data.itemSelected = n;
}


void StandardMenuDef::draw(Menu& menu, const Rect& menuRect, Window& menuWindow) {
  if (!menuWindow.canvas) return;
  gfx::Canvas& c = *menuWindow.canvas;
  Rect all{0, 0, menuRect.width(), menuRect.height()};
  Paint(c, all, kMenuFill);
  for (int16_t n = 1; n <= menu.count(); ++n) DrawRow(menu, c, menuRect.width(), n, false);
  c.fore = gfx::RGB16::fromArgb(kMenuEdge);
  c.drawRect(gfx::Verb::kFrame, ToIntRect(all));
}

void StandardMenuDef::hilite(Menu& menu, const Rect& menuRect, int16_t previous, int16_t now, Window& menuWindow) {
  if (!menuWindow.canvas) return;
  if (previous >= 1 && previous <= menu.count()) DrawRow(menu, *menuWindow.canvas, menuRect.width(), previous, false);
  if (now >= 1 && now <= menu.count()) DrawRow(menu, *menuWindow.canvas, menuRect.width(), now, true);
}

}  // namespace wm
