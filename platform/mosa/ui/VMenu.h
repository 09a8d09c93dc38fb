// The framework's menus: items with a text, an optional value and an optional submenu.
// Not emulated: drawing, shortcuts, actions and the system's menu bar.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

namespace mosa {

class VMenu {
 public:
  explicit VMenu(const VString& title = VString()) : fTitle(title) {}
  VMenu(const VMenu&) = delete;
  VMenu& operator=(const VMenu&) = delete;

  const VString& GetTitle() const { return fTitle; }
  int32_t CountItems() const { return int32_t(fItems.size()); }
  // Item i from 0.
  const VString& GetItemText(int32_t i) const { return fItems[size_t(i)].text; }
  // The item's value, null when it has none.
  const VValueSingle* GetItemValue(int32_t i) const { return fItems[size_t(i)].value.get(); }
  // The item's submenu, null when it has none.
  VMenu* GetSubMenu(int32_t i) const { return fItems[size_t(i)].subMenu.get(); }

  // Appends an item holding the value (taken over; may be null).
  void AppendItem(const VString& text, VValueSingle* value = nullptr) {
    fItems.push_back({text, std::unique_ptr<VValueSingle>(value), nullptr});
  }
  // Appends an item that opens the submenu (taken over).
  void AppendSubMenu(const VString& text, VMenu* subMenu) {
    fItems.push_back({text, nullptr, std::unique_ptr<VMenu>(subMenu)});
  }

 private:
  struct Item {
    VString text;
    std::unique_ptr<VValueSingle> value;
    std::unique_ptr<VMenu> subMenu;
  };
  VString fTitle;
  std::vector<Item> fItems;
};

}  // namespace mosa
