// The menu store of the window server, the menu bar and menu tracking.
#include <algorithm>

#include "platform/gfx/TextEngine.h"

#include "platform/wm/WindowServer.h"

namespace wm {

// ---------------------------------------------------------------- definitions

MenuDef& Menu::definition() {
  static StandardMenuDef standard;
  return def ? *def : standard;
}

Rect MenuDef::place(Menu& menu, Point corner, int16_t popUpItem, const Rect& bounds) {
  int32_t top = corner.v;
  int32_t itemY = popUpItem > 0 ? itemTop(menu, popUpItem) : 0;
  if (itemY > 0) top -= itemY;
  Rect r = Rect::FromSize(corner.h, top, menu.width, menu.height);
  if (menu.width >= bounds.width() - 4) {
    r.left = bounds.left + 2;
    r.right = bounds.right - 2;
  } else if (r.left < bounds.left + 2) {
    r = r.offset(bounds.left + 2 - r.left, 0);
  } else if (r.right > bounds.right - 2) {
    r = r.offset(bounds.right - 2 - r.right, 0);
  }
  if (menu.height >= bounds.height() - 4) {
    r.top = bounds.top + 2;
    r.bottom = bounds.bottom - 2;
  } else if (r.bottom > bounds.bottom - 2) {
    r = r.offset(0, bounds.bottom - 2 - r.bottom);
  } else if (r.top < bounds.top + 2) {
    r = r.offset(0, bounds.top + 2 - r.top);
  }
  return r;
}

int32_t WindowServer::textWidth(const std::u16string& s) const {
  if (fTextWidth) return fTextWidth(s);
  return gfx::defaultTextEngine().measure({"Geneva", 12, 0}, s);
}

// ---------------------------------------------------------------- store

MenuRefId WindowServer::newMenu(int16_t id, const std::u16string& title, std::shared_ptr<MenuDef> def) {
  auto m = std::make_unique<Menu>();
  m->ref = fNextMenu++;
  m->id = id;
  m->title = title;
  m->def = std::move(def);
  MenuRefId ref = m->ref;
  fMenus[ref] = std::move(m);
  return ref;
}

void WindowServer::disposeMenu(MenuRefId ref) {
  std::erase(fMenuBar, ref);
  std::erase(fHierMenus, ref);
  if (fRootMenu == ref) fRootMenu = 0;
  fMenus.erase(ref);
}

Menu* WindowServer::menu(MenuRefId ref) {
  auto it = fMenus.find(ref);
  return it == fMenus.end() ? nullptr : it->second.get();
}

MenuRefId WindowServer::menuWithId(int16_t id) const {
  for (const auto* list : {&fMenuBar, &fHierMenus})
    for (MenuRefId ref : *list)
      if (fMenus.at(ref)->id == id) return ref;
  return 0;
}

// A menu whose id is installed already is not inserted again.
void WindowServer::insertMenu(MenuRefId ref, int16_t beforeId) {
  Menu* m = menu(ref);
  if (!m || menuWithId(m->id)) return;
  if (beforeId == -1) {
    fHierMenus.push_back(ref);
    return;
  }
  auto pos = fMenuBar.end();
  if (beforeId != 0)
    pos = std::find_if(fMenuBar.begin(), fMenuBar.end(), [&](MenuRefId r) { return fMenus[r]->id == beforeId; });
  fMenuBar.insert(pos, ref);
}

void WindowServer::deleteMenu(int16_t id) {
  MenuRefId ref = menuWithId(id);
  if (!ref) return;
  std::erase(fMenuBar, ref);
  std::erase(fHierMenus, ref);
  if (fHilitedMenu == id) fHilitedMenu = 0;
}

void WindowServer::clearMenuBar() {
  fMenuBar.clear();
  fHilitedMenu = 0;
}

Rect WindowServer::menuTitleRect(MenuRefId ref) const {
  int32_t x = mainScreen().frame.left + 10;
  for (MenuRefId r : fMenuBar) {
    int32_t w = textWidth(fMenus.at(r)->title) + 20;
    if (r == ref) return {x, mainScreen().frame.top, x + w, mainScreen().frame.top + menuBarHeight()};
    x += w;
  }
  return {};
}

void WindowServer::calcMenuSize(MenuRefId ref) {
  if (Menu* m = menu(ref)) {
    const Rect& v = mainScreen().visible;
    m->definition().size(*m, v.width(), v.height() - 4);
  }
}

int32_t WindowServer::menuKey(char16_t ch, uint16_t modifiers) const {
  if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
  uint8_t wanted = 0;
  if (modifiers & kShiftKey) wanted |= kMenuShiftModifier;
  if (modifiers & kOptionKey) wanted |= kMenuOptionModifier;
  if (modifiers & kControlKey) wanted |= kMenuControlModifier;
  if (!(modifiers & kCmdKey)) wanted |= kMenuNoCommandModifier;
  std::vector<MenuRefId> search = fMenuBar;
  // Sub-menus of installed menus take part too (each searched once).
  for (size_t i = 0; i < search.size() && i < 256; ++i) {
    const Menu& m = *fMenus.at(search[i]);
    if (!m.enabled) continue;
    for (size_t n = 0; n < m.items.size(); ++n) {
      const MenuItem& item = m.items[n];
      if (item.isHierarchical()) {
        MenuRefId sub = menuWithId(int16_t(item.mark));
        if (sub && std::find(search.begin(), search.end(), sub) == search.end()) search.push_back(sub);
        continue;
      }
      char16_t key = item.command;
      if (key >= u'a' && key <= u'z') key = char16_t(key - 32);
      if (key != 0 && key == ch && item.modifiers == wanted && m.itemEnabled(int16_t(n + 1)))
        return int32_t(uint32_t(uint16_t(m.id)) << 16 | uint32_t(n + 1));
    }
  }
  return 0;
}

// ---------------------------------------------------------------- tracking

WindowServer::OpenMenu WindowServer::openMenu(MenuRefId ref, Rect rect) {
  OpenMenu open;
  open.ref = ref;
  open.rect = rect;
  open.window = createWindow(kMenuWindowClass, 0, rect);
  Window& w = *window(open.window);
  w.update.clear();
  w.updatePending = false;
  showWindow(open.window);
  Menu& m = *menu(ref);
  m.definition().draw(m, rect, w);
  fLastMenuWindows.push_back(open.window);
  if (fMenuShown) fMenuShown(ref, open.window);
  return open;
}

// Closes the menus above `keep` (their windows stay, hidden, for inspection).
void WindowServer::closeMenus(std::vector<OpenMenu>& stack, size_t keep) {
  while (stack.size() > keep) {
    hideWindow(stack.back().window);
    stack.pop_back();
  }
}

Rect WindowServer::placeSubMenu(Menu& sub, const Rect& parentRect, const Rect& itemRect) const {
  const Rect& b = screenOfRect(itemRect).frame;
  Rect r = Rect::FromSize(parentRect.right - 1, itemRect.top, sub.width, sub.height);
  if (r.right > b.right - 2) r = r.offset(parentRect.left + 1 - sub.width - r.left, 0);
  if (r.bottom > b.bottom - 2) r = r.offset(0, b.bottom - 2 - r.bottom);
  if (r.top < b.top + 2) r = r.offset(0, b.top + 2 - r.top);
  return r;
}

bool WindowServer::openSubMenu(std::vector<OpenMenu>& stack, size_t level, int16_t item, const Rect& itemRect) {
  Menu& m = *menu(stack[level].ref);
  MenuItem* it = m.item(item);
  if (!it || !it->isHierarchical()) return false;
  MenuRefId subRef = menuWithId(int16_t(it->mark));
  if (!subRef || std::find_if(stack.begin(), stack.end(), [&](const OpenMenu& o) { return o.ref == subRef; }) != stack.end())
    return false;
  calcMenuSize(subRef);
  Menu& sub = *menu(subRef);
  OpenMenu open = openMenu(subRef, placeSubMenu(sub, stack[level].rect, itemRect));
  open.fromItem = item;
  stack.push_back(open);
  return true;
}

// One tracking step at mouse position m.
void WindowServer::trackStep(std::vector<OpenMenu>& stack, Point m, bool menuBar) {
  int level = int(stack.size()) - 1;
  while (level >= 0 && !stack[size_t(level)].rect.contains(m)) --level;
  if (level < 0) {
    if (menuBar && menuBarRect().contains(m)) {
      for (MenuRefId ref : fMenuBar) {
        if (ref == stack.front().ref || !menuTitleRect(ref).contains(m)) continue;
        closeMenus(stack, 0);
        calcMenuSize(ref);
        Menu& next = *menu(ref);
        Rect t = menuTitleRect(ref);
        fHilitedMenu = next.id;
        stack.push_back(openMenu(ref, Rect::FromSize(t.left, t.bottom, next.width, next.height)));
        return;
      }
    }
    OpenMenu& deepest = stack.back();
    if (deepest.selected) {
      Menu& dm = *menu(deepest.ref);
      dm.definition().hilite(dm, deepest.rect, deepest.selected, 0, *window(deepest.window));
      deepest.selected = 0;
    }
    return;
  }
  OpenMenu& open = stack[size_t(level)];
  Menu& mm = *menu(open.ref);
  MenuTrackingData data;
  data.menu = open.ref;
  data.itemSelected = open.selected;
  mm.definition().findItem(mm, open.rect, m, data, *window(open.window));
  int16_t item = data.itemSelected;
  // A sub-menu opened from another item closes.
  if (size_t(level) + 1 < stack.size() && stack[size_t(level) + 1].fromItem != item) closeMenus(stack, size_t(level) + 1);
  else if (size_t(level) + 2 < stack.size()) closeMenus(stack, size_t(level) + 2);
  if (item != open.selected) {
    mm.definition().hilite(mm, open.rect, open.selected, item, *window(open.window));
    stack[size_t(level)].selected = item;
  }
  if (item && size_t(level) + 1 == stack.size()) openSubMenu(stack, size_t(level), item, data.itemRect);
}

int32_t WindowServer::trackMenus(std::vector<OpenMenu>& stack, bool menuBar) {
  trackStep(stack, fMouse, menuBar);
  while (stillDown()) trackStep(stack, fMouse, menuBar);
  trackStep(stack, fMouse, menuBar);
  int32_t result = 0;
  for (size_t level = stack.size(); level-- > 0;) {
    const OpenMenu& open = stack[level];
    if (!open.rect.contains(fMouse)) continue;
    Menu& m = *menu(open.ref);
    MenuItem* item = m.item(open.selected);
    if (item && !item->isHierarchical() && m.itemEnabled(open.selected))
      result = int32_t(uint32_t(uint16_t(m.id)) << 16 | uint32_t(uint16_t(open.selected)));
    break;
  }
  closeMenus(stack, 0);
  return result;
}

// A scripted answer: open each menu of the path in turn and choose its item.
int32_t WindowServer::followPath(std::vector<OpenMenu>& stack, const std::vector<int16_t>& path) {
  int32_t result = 0;
  for (size_t i = 0; i < path.size() && i < stack.size(); ++i) {
    OpenMenu& open = stack[i];
    Menu& m = *menu(open.ref);
    int16_t item = path[i];
    if (!m.itemEnabled(item)) break;
    Rect itemRect = open.rect;
    int32_t top = m.definition().itemTop(m, item);
    if (top >= 0) itemRect.top += top;
    m.definition().hilite(m, open.rect, open.selected, item, *window(open.window));
    open.selected = item;
    if (m.item(item)->isHierarchical()) {
      if (!openSubMenu(stack, i, item, itemRect) || i + 1 >= path.size()) break;
      continue;
    }
    if (i + 1 == path.size()) result = int32_t(uint32_t(uint16_t(m.id)) << 16 | uint32_t(uint16_t(item)));
    break;
  }
  closeMenus(stack, 0);
  return result;
}

int32_t WindowServer::menuSelect(Point start) {
  fLastMenuWindows.clear();
  MenuRefId first = 0;
  for (MenuRefId ref : fMenuBar)
    if (menuTitleRect(ref).contains(start)) first = ref;
  if (!first) {
    while (stillDown()) {
    }
    fHilitedMenu = 0;
    return 0;
  }
  calcMenuSize(first);
  Menu& m = *menu(first);
  Rect t = menuTitleRect(first);
  fHilitedMenu = m.id;
  std::vector<OpenMenu> stack{openMenu(first, Rect::FromSize(t.left, t.bottom, m.width, m.height))};
  int32_t result = trackMenus(stack, true);
  if (!result) fHilitedMenu = 0;
  return result;
}

int32_t WindowServer::popUpMenuSelect(MenuRefId ref, int32_t top, int32_t left, int16_t popUpItem) {
  fLastMenuWindows.clear();
  Menu* m = menu(ref);
  if (!m) return 0;
  calcMenuSize(ref);
  const Rect& bounds = screenOfRect(Rect::FromSize(left, top, 1, 1)).frame;
  Rect r = m->definition().place(*m, {left, top}, popUpItem, bounds);
  std::vector<OpenMenu> stack{openMenu(ref, r)};
  if (!fTimeline.empty() && fTimeline.front().sample.action == InputSample::kPopUpChoice) {
    std::vector<int16_t> path = fTimeline.front().sample.popUpPath;
    poll();
    return followPath(stack, path);
  }
  return trackMenus(stack, false);
}

}  // namespace wm
