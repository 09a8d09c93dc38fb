// Menus of the window server: items, marks, key equivalents, properties and definitions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wm/Geometry.h"

namespace wm {

using MenuRefId = uint32_t;  // 0 is no menu

enum : uint8_t { kHierarchicalMenuCmd = 0x1B };  // item command that opens the menu whose id is the mark
enum : uint8_t { kCheckMark = 0x12 };            // check mark character (Mac Roman)
enum : uint32_t { kMenuItemAttrSeparator = 64 };
// Item modifiers of key equivalents.
enum : uint8_t { kMenuNoModifiers = 0, kMenuShiftModifier = 1, kMenuOptionModifier = 2,
                 kMenuControlModifier = 4, kMenuNoCommandModifier = 8 };

struct MenuItem {
  std::u16string text;
  bool enabled = true;
  uint8_t command = 0;      // key equivalent character, or kHierarchicalMenuCmd
  char16_t mark = 0;        // mark character, or the sub-menu id of a hierarchical item
  uint8_t modifiers = kMenuNoModifiers;
  uint32_t attributes = 0;
  int16_t style = 0;
  MenuRefId subMenu = 0;   // sub-menu linked by reference (the root menu's items hold the bar's menus)
  uint32_t commandId = 0;  // command bound to the item, 0 for none
  int16_t keyGlyph = 0;    // glyph shown for the key equivalent, 0 for none
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> properties;  // (creator, tag)
  bool isSeparator() const { return (attributes & kMenuItemAttrSeparator) || (text.size() >= 1 && text[0] == u'-'); }
  bool isHierarchical() const { return command == kHierarchicalMenuCmd; }
};

class Menu;

// State of one tracking step, as a definition reports it.
struct MenuTrackingData {
  MenuRefId menu = 0;
  int16_t itemSelected = 0;
  int16_t itemUnderMouse = 0;
  Rect itemRect;
};

struct Window;

// How a menu is sized, placed, drawn and hit: the standard definition or a custom one.
class MenuDef {
public:
  virtual ~MenuDef() = default;
  // Sets the menu's width and height; the limits are those of the main screen's visible area.
  virtual void size(Menu& menu, int32_t widthLimit, int32_t heightLimit) = 0;
  // Places a pop-up: `corner` is the requested top-left, `popUpItem` the item to put there.
  // Standard: item top at the corner, then kept 2 pixels inside the screen `bounds`.
  virtual Rect place(Menu& menu, Point corner, int16_t popUpItem, const Rect& bounds);
  // Draws the whole menu into the menu window (its content is at global `menuRect`).
  virtual void draw(Menu& menu, const Rect& menuRect, Window& menuWindow) = 0;
  virtual void findItem(Menu& menu, const Rect& menuRect, Point hit, MenuTrackingData& data, Window& menuWindow) = 0;
  virtual void hilite(Menu& menu, const Rect& menuRect, int16_t previous, int16_t now, Window& menuWindow) = 0;
  // Top of an item relative to the menu top, for placement (-1 when unknown).
  virtual int32_t itemTop(Menu& menu, int16_t item) { return -1; }
};

// Rows of equal height with mark, text and key-equivalent columns.
class StandardMenuDef : public MenuDef {
public:
  static constexpr int32_t kRowHeight = 18;
  void size(Menu& menu, int32_t widthLimit, int32_t heightLimit) override;
  void draw(Menu& menu, const Rect& menuRect, Window& menuWindow) override;
  void findItem(Menu& menu, const Rect& menuRect, Point hit, MenuTrackingData& data, Window& menuWindow) override;
  void hilite(Menu& menu, const Rect& menuRect, int16_t previous, int16_t now, Window& menuWindow) override;
  int32_t itemTop(Menu& menu, int16_t item) override;
};

class Menu {
public:
  MenuRefId ref = 0;
  int16_t id = 0;
  std::u16string title;
  bool enabled = true;
  uint32_t attributes = 0;
  int32_t width = 0;
  int32_t height = 0;
  int16_t font = 0;
  int16_t fontSize = 0;
  std::vector<MenuItem> items;
  std::shared_ptr<MenuDef> def;  // null: the standard definition
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> properties;  // item 0
  std::vector<uint8_t> tail;  // bytes a caller keeps at the end of the menu's handle

  int16_t count() const { return int16_t(items.size()); }
  MenuItem* item(int16_t n) { return n >= 1 && n <= count() ? &items[size_t(n - 1)] : nullptr; }
  bool itemEnabled(int16_t n) const {
    return enabled && n >= 1 && n <= count() && items[size_t(n - 1)].enabled && !items[size_t(n - 1)].isSeparator();
  }
  MenuDef& definition();
};

}  // namespace wm
