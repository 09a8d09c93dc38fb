// Menu Manager calls mapped onto the window server's menu store.
#include "platform/mac/MacTrace.h"
#include "platform/mac/menus/MacMenus.h"

#include <algorithm>
#include <cstring>

#include "platform/mac/menus/PascalText.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/gfx/Canvas.h"
#include "platform/wm/WindowServer.h"

namespace {

wm::WindowServer& Server() { return wm::WindowServer::shared(); }
wm::Menu* Get(MenuRef m) { return Server().menu(MenuRefToID(m)); }
wm::MenuItem* Item(MenuRef m, MenuItemIndex item) {
  wm::Menu* menu = Get(m);
  return menu ? menu->item(int16_t(item)) : nullptr;
}
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }
Rect ToMac(const wm::Rect& r) { return {Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)}; }
wm::Rect FromMac(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// While a definition procedure runs, the menu window's port is current and its local
// coordinates are global ones, so the menu rectangle is where the procedure draws.
class MenuPortScope {
public:
  MenuPortScope(wm::Window& w, const wm::Rect&) : fSaver(static_cast<CGrafPtr>(w.port)), fCanvas(w.canvas.get()) {
    if (!fCanvas) return;
    fH = fCanvas->originX();
    fV = fCanvas->originY();
    fCanvas->setOrigin(w.content.left, w.content.top);
  }
  ~MenuPortScope() {
    if (fCanvas) fCanvas->setOrigin(fH, fV);
  }

private:
  QDPortSaver fSaver;
  gfx::Canvas* fCanvas;
  int32_t fH = 0, fV = 0;
};

// A custom menu: each request becomes a message to the definition procedure.
class ProcMenuDef : public wm::MenuDef {
public:
  explicit ProcMenuDef(MenuDefProcPtr proc) : fProc(proc) {}
  void init(wm::Menu& menu) {
    Rect r{};
    SInt16 item = 0;
    fProc(kMenuInitMsg, MenuRefFromID(menu.ref), &r, Point{0, 0}, &item);
  }
  void size(wm::Menu& menu, int32_t, int32_t) override {
    Rect r{};
    SInt16 item = 0;
    fProc(kMenuSizeMsg, MenuRefFromID(menu.ref), &r, Point{0, 0}, &item);
  }
  // The corner comes swapped as the Menu Manager passes it: left in v, top in h.
  wm::Rect place(wm::Menu& menu, wm::Point corner, int16_t popUpItem, const wm::Rect& bounds) override {
    Rect r{};
    SInt16 item = popUpItem;
    fProc(kMenuPopUpMsg, MenuRefFromID(menu.ref), &r, Point{Clamp16(corner.h), Clamp16(corner.v)}, &item);
    wm::Rect placed = FromMac(r);
    if (placed.empty()) placed = MenuDef::place(menu, corner, popUpItem, bounds);
    return placed;
  }
  void draw(wm::Menu& menu, const wm::Rect& menuRect, wm::Window& window) override {
    MenuPortScope scope(window, menuRect);
    Rect r = ToMac(menuRect);
    MDEFDrawData data{};
    data.trackingData.menu = MenuRefFromID(menu.ref);
    fProc(kMenuDrawMsg, MenuRefFromID(menu.ref), &r, Point{0, 0}, reinterpret_cast<SInt16*>(&data));
  }
  void findItem(wm::Menu& menu, const wm::Rect& menuRect, wm::Point hit, wm::MenuTrackingData& out,
                wm::Window& window) override {
    MenuPortScope scope(window, menuRect);
    Rect r = ToMac(menuRect);
    MDEFFindItemData data{};
    data.trackingData.menu = MenuRefFromID(menu.ref);
    data.trackingData.itemSelected = MenuItemIndex(out.itemSelected);
    data.trackingData.virtualMenuTop = menuRect.top;
    data.trackingData.virtualMenuBottom = menuRect.bottom;
    fProc(kMenuFindItemMsg, MenuRefFromID(menu.ref), &r, Point{Clamp16(hit.v), Clamp16(hit.h)},
          reinterpret_cast<SInt16*>(&data));
    out.itemSelected = int16_t(data.trackingData.itemSelected);
    out.itemUnderMouse = int16_t(data.trackingData.itemUnderMouse);
    out.itemRect = FromMac(data.trackingData.itemRect);
  }
  void hilite(wm::Menu& menu, const wm::Rect& menuRect, int16_t previous, int16_t now, wm::Window& window) override {
    MenuPortScope scope(window, menuRect);
    Rect r = ToMac(menuRect);
    MDEFHiliteItemData data{MenuItemIndex(previous), MenuItemIndex(now), nullptr};
    fProc(kMenuHiliteItemMsg, MenuRefFromID(menu.ref), &r, Point{0, 0}, reinterpret_cast<SInt16*>(&data));
  }

private:
  MenuDefProcPtr fProc;
};

// One item from AppendMenu's metacharacter syntax.
wm::MenuItem ParseItem(const std::u16string& text) {
  wm::MenuItem item;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'(') item.enabled = false;
    else if (c == u'/' && i + 1 < text.size()) item.command = uint8_t(text[++i]);
    else if (c == u'!' && i + 1 < text.size()) item.mark = text[++i];
    else if ((c == u'<' || c == u'^') && i + 1 < text.size()) ++i;
    else item.text += c;
  }
  if (item.text == u"-") item.attributes |= wm::kMenuItemAttrSeparator;
  return item;
}

std::vector<uint8_t>* Property(MenuRef menu, MenuItemIndex item, PropertyCreator creator, PropertyTag tag, bool create) {
  wm::Menu* m = Get(menu);
  if (!m) return nullptr;
  auto& props = item == 0 ? m->properties : (m->item(int16_t(item)) ? m->item(int16_t(item))->properties : m->properties);
  if (item != 0 && !m->item(int16_t(item))) return nullptr;
  auto key = std::make_pair(uint32_t(creator), uint32_t(tag));
  auto it = props.find(key);
  if (it == props.end()) return create ? &props[key] : nullptr;
  return &it->second;
}

}  // namespace

UInt32 MenuRefToID(MenuRef menu) { return UInt32(reinterpret_cast<uintptr_t>(menu)); }
MenuRef MenuRefFromID(UInt32 id) { return reinterpret_cast<MenuRef>(uintptr_t(id)); }

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
  MacTrace("NewMenu(%d)", menuID);
  return MenuRefFromID(Server().newMenu(menuID, mac::FromPascal(menuTitle)));
}

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenuRef) {
  if (!outMenuRef) return paramErr;
  *outMenuRef = MenuRefFromID(Server().newMenu(menuID, u""));
  Get(*outMenuRef)->attributes = attributes;
  return noErr;
}

OSStatus CreateCustomMenu(const MenuDefSpec* defSpec, MenuID menuID, MenuAttributes attributes, MenuRef* outMenuRef) {
  MacTrace("CreateCustomMenu(%d)", menuID);
  if (!defSpec || !outMenuRef || defSpec->defType != kMenuDefProcPtr || !defSpec->defProc) return paramErr;
  auto def = std::make_shared<ProcMenuDef>(defSpec->defProc);
  wm::MenuRefId ref = Server().newMenu(menuID, u"", def);
  Server().menu(ref)->attributes = attributes;
  *outMenuRef = MenuRefFromID(ref);
  def->init(*Server().menu(ref));
  return noErr;
}

void DisposeMenu(MenuRef theMenu) { Server().disposeMenu(MenuRefToID(theMenu)); }
void InsertMenu(MenuRef theMenu, MenuID beforeID) {
  MacTrace("InsertMenu(%u, %d)", MenuRefToID(theMenu), beforeID);
  const wm::MenuRefId ref = MenuRefToID(theMenu);
  const bool wasInBar = std::ranges::find(Server().menuBar(), ref) != Server().menuBar().end();
  Server().insertMenu(ref, beforeID);
  const auto& bar = Server().menuBar();
  auto at = std::ranges::find(bar, ref);
  wm::Menu* root = Server().menu(Server().rootMenu());
  if (root == nullptr || wasInBar || at == bar.end()) return;
  // The root's item goes before the item of the bar menu that now follows the new one.
  size_t index = root->items.size();
  if (at + 1 != bar.end())
    for (size_t i = 0; i < root->items.size(); ++i)
      if (root->items[i].subMenu == *(at + 1)) {
        index = i;
        break;
      }
  wm::MenuItem item;
  item.text = Server().menu(ref)->title;
  item.subMenu = ref;
  root->items.insert(root->items.begin() + long(index), item);
}
void DeleteMenu(MenuID menuID) {
  MacTrace("DeleteMenu(%d)", menuID);
  const wm::MenuRefId ref = Server().menuWithId(menuID);
  Server().deleteMenu(menuID);
  if (wm::Menu* root = Server().menu(Server().rootMenu()); root != nullptr && ref != 0)
    std::erase_if(root->items, [&](const wm::MenuItem& item) { return item.subMenu == ref; });
}
void ClearMenuBar() {
  Server().clearMenuBar();
  if (wm::Menu* root = Server().menu(Server().rootMenu())) root->items.clear();
}

MenuRef AcquireRootMenu() {
  if (Server().menu(Server().rootMenu()) != nullptr) return MenuRefFromID(Server().rootMenu());
  const wm::MenuRefId ref = Server().newMenu(0, u"");
  wm::Menu* root = Server().menu(ref);
  for (wm::MenuRefId sub : Server().menuBar()) {
    wm::MenuItem item;
    item.text = Server().menu(sub)->title;
    item.subMenu = sub;
    root->items.push_back(item);
  }
  Server().setRootMenu(ref);
  return MenuRefFromID(ref);
}

OSStatus SetRootMenu(MenuRef inMenu) {
  wm::Menu* root = Get(inMenu);
  if (root == nullptr) return paramErr;
  Server().setRootMenu(root->ref);
  Server().clearMenuBar();
  for (const wm::MenuItem& item : root->items)
    if (item.subMenu != 0 && Server().menu(item.subMenu) != nullptr) Server().insertMenu(item.subMenu, 0);
  return noErr;
}

void InvalMenuBar() {}

OSStatus DuplicateMenu(MenuRef inSourceMenu, MenuRef* outMenu) {
  if (outMenu == nullptr) return paramErr;
  *outMenu = nullptr;
  wm::Menu* source = Get(inSourceMenu);
  if (source == nullptr) return menuNotFoundErr;
  if (source->def) return menuUsesSystemDefErr;
  const wm::MenuRefId ref = Server().newMenu(source->id, source->title);
  wm::Menu* copy = Server().menu(ref);
  source = Get(inSourceMenu);
  copy->enabled = source->enabled;
  copy->attributes = source->attributes;
  copy->font = source->font;
  copy->fontSize = source->fontSize;
  copy->items = source->items;
  copy->properties = source->properties;
  *outMenu = MenuRefFromID(ref);
  return noErr;
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu) {
  wm::MenuItem* item = Item(inMenu, inItem);
  if (item == nullptr) return menuItemNotFoundErr;
  item->subMenu = MenuRefToID(inHierMenu);
  return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu) {
  if (outHierMenu == nullptr) return paramErr;
  *outHierMenu = nullptr;
  wm::MenuItem* item = Item(inMenu, inItem);
  if (item == nullptr) return menuItemNotFoundErr;
  if (Server().menu(item->subMenu) != nullptr) *outHierMenu = MenuRefFromID(item->subMenu);
  return noErr;
}

OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID) {
  wm::MenuItem* item = Item(inMenu, inItem);
  if (item == nullptr) return menuItemNotFoundErr;
  item->commandId = inCommandID;
  return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID) {
  if (outCommandID == nullptr) return paramErr;
  *outCommandID = 0;
  wm::MenuItem* item = Item(inMenu, inItem);
  if (item == nullptr) return menuItemNotFoundErr;
  *outCommandID = item->commandId;
  return noErr;
}

namespace {
// Depth-first search for the n-th item bound to a command; each menu is visited once.
bool FindCommand(wm::MenuRefId ref, MenuCommand command, UInt32& remaining, std::vector<wm::MenuRefId>& seen,
                 wm::MenuRefId& outMenu, MenuItemIndex& outItem) {
  if (std::ranges::find(seen, ref) != seen.end()) return false;
  seen.push_back(ref);
  wm::Menu* menu = Server().menu(ref);
  if (menu == nullptr) return false;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (menu->items[i].commandId == command && --remaining == 0) {
      outMenu = ref;
      outItem = MenuItemIndex(i + 1);
      return true;
    }
    const wm::MenuRefId sub = menu->items[i].subMenu;
    if (sub != 0 && FindCommand(sub, command, remaining, seen, outMenu, outItem)) return true;
    menu = Server().menu(ref);
  }
  return false;
}
}  // namespace

OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
  if (outMenu != nullptr) *outMenu = nullptr;
  if (outIndex != nullptr) *outIndex = 0;
  if (inItemIndex == 0 || inCommandID == 0) return menuItemNotFoundErr;
  const wm::MenuRefId start = inMenu != nullptr ? MenuRefToID(inMenu) : MenuRefToID(AcquireRootMenu());
  std::vector<wm::MenuRefId> seen;
  wm::MenuRefId found = 0;
  MenuItemIndex item = 0;
  UInt32 remaining = inItemIndex;
  if (!FindCommand(start, inCommandID, remaining, seen, found, item)) return menuItemNotFoundErr;
  if (outMenu != nullptr) *outMenu = MenuRefFromID(found);
  if (outIndex != nullptr) *outIndex = item;
  return noErr;
}

OSStatus SetMenuItemKeyGlyph(MenuRef inMenu, MenuItemIndex inItem, SInt16 inGlyph) {
  wm::MenuItem* item = Item(inMenu, inItem);
  if (item == nullptr) return menuItemNotFoundErr;
  item->keyGlyph = inGlyph;
  return noErr;
}

OSStatus GetMenuItemKeyGlyph(MenuRef inMenu, MenuItemIndex inItem, SInt16* outGlyph) {
  if (outGlyph == nullptr) return paramErr;
  *outGlyph = 0;
  wm::MenuItem* item = Item(inMenu, inItem);
  if (item == nullptr) return menuItemNotFoundErr;
  *outGlyph = item->keyGlyph;
  return noErr;
}

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &menu, &item) == noErr) EnableMenuItem(menu, item);
}

void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &menu, &item) == noErr) DisableMenuItem(menu, item);
}

Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID) {
  MenuRef menu = nullptr;
  MenuItemIndex item = 0;
  if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &menu, &item) != noErr) return false;
  return IsMenuItemEnabled(menu, item);
}
void DrawMenuBar() {}
void ShowMenuBar() { Server().setMenuBarVisible(true); }
void HideMenuBar() { Server().setMenuBarVisible(false); }
Boolean IsMenuBarVisible() { return Server().menuBarHeight() > 0; }
MenuRef GetMenuHandle(MenuID menuID) { return MenuRefFromID(Server().menuWithId(menuID)); }
MenuID GetMenuID(MenuRef menu) { wm::Menu* m = Get(menu); return m ? m->id : 0; }

void GetMenuTitle(MenuRef theMenu, Str255 title) {
  if (!title) return;
  title[0] = 0;
  if (wm::Menu* m = Get(theMenu)) mac::ToPascal(m->title, title);
}

void SetMenuTitle(MenuRef theMenu, ConstStr255Param title) {
  if (wm::Menu* m = Get(theMenu)) m->title = mac::FromPascal(title);
}

void CalcMenuSize(MenuRef theMenu) { Server().calcMenuSize(MenuRefToID(theMenu)); }
SInt16 GetMenuWidth(MenuRef menu) { wm::Menu* m = Get(menu); return m ? Clamp16(m->width) : 0; }
SInt16 GetMenuHeight(MenuRef menu) { wm::Menu* m = Get(menu); return m ? Clamp16(m->height) : 0; }
void SetMenuWidth(MenuRef menu, SInt16 width) {
  if (wm::Menu* m = Get(menu)) m->width = width;
}
void SetMenuHeight(MenuRef menu, SInt16 height) {
  if (wm::Menu* m = Get(menu)) m->height = height;
}

OSStatus SetMenuFont(MenuRef menu, SInt16 inFontID, UInt16 inFontSize) {
  wm::Menu* m = Get(menu);
  if (!m) return paramErr;
  m->font = inFontID;
  m->fontSize = int16_t(inFontSize);
  return noErr;
}

OSStatus GetMenuFont(MenuRef menu, SInt16* outFontID, UInt16* outFontSize) {
  wm::Menu* m = Get(menu);
  if (!m) return paramErr;
  if (outFontID) *outFontID = m->font;
  if (outFontSize) *outFontSize = UInt16(m->fontSize);
  return noErr;
}

void AppendMenu(MenuRef menu, ConstStr255Param data) {
  wm::Menu* m = Get(menu);
  if (!m) return;
  std::u16string all = mac::FromPascal(data);
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(u';', start);
    if (end == std::u16string::npos) end = all.size();
    m->items.push_back(ParseItem(all.substr(start, end - start)));
    start = end + 1;
  }
}

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem) {
  wm::Menu* m = Get(theMenu);
  if (!m) return;
  size_t at = std::min<size_t>(afterItem, m->items.size());
  m->items.insert(m->items.begin() + long(at), ParseItem(mac::FromPascal(itemString)));
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
  wm::Menu* m = Get(theMenu);
  if (m && item >= 1 && item <= m->items.size()) m->items.erase(m->items.begin() + (item - 1));
}

UInt16 CountMenuItems(MenuRef theMenu) { wm::Menu* m = Get(theMenu); return m ? UInt16(m->items.size()) : 0; }

void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
  if (wm::MenuItem* i = Item(theMenu, item)) i->text = mac::FromPascal(itemString);
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
  if (!itemString) return;
  itemString[0] = 0;
  if (wm::MenuItem* i = Item(theMenu, item)) mac::ToPascal(i->text, itemString);
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) {
  if (item == 0) {
    if (wm::Menu* m = Get(theMenu)) m->enabled = true;
  } else if (wm::MenuItem* i = Item(theMenu, item)) {
    i->enabled = true;
  }
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) {
  if (item == 0) {
    if (wm::Menu* m = Get(theMenu)) m->enabled = false;
  } else if (wm::MenuItem* i = Item(theMenu, item)) {
    i->enabled = false;
  }
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  wm::Menu* m = Get(menu);
  if (!m) return false;
  if (item == 0) return m->enabled;
  wm::MenuItem* i = m->item(int16_t(item));
  return m->enabled && i && i->enabled;
}

void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar) {
  if (wm::MenuItem* i = Item(theMenu, item)) i->command = uint8_t(cmdChar);
}
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar) {
  wm::MenuItem* i = Item(theMenu, item);
  if (cmdChar) *cmdChar = i ? i->command : 0;
}
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
  if (wm::MenuItem* i = Item(theMenu, item)) i->mark = char16_t(markChar);
}
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar) {
  wm::MenuItem* i = Item(theMenu, item);
  if (markChar) *markChar = i ? i->mark : 0;
}
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
  SetItemMark(theMenu, item, checked ? checkMark : noMark);
}
void SetItemStyle(MenuRef theMenu, MenuItemIndex item, SInt16 chStyle) {
  if (wm::MenuItem* i = Item(theMenu, item)) i->style = chStyle;
}

OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers) {
  wm::MenuItem* i = Item(inMenu, inItem);
  if (!i) return menuItemNotFoundErr;
  i->modifiers = inModifiers;
  return noErr;
}

OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers) {
  wm::MenuItem* i = Item(inMenu, inItem);
  if (!i) return menuItemNotFoundErr;
  if (outModifiers) *outModifiers = i->modifiers;
  return noErr;
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setThese, MenuItemAttributes clearThese) {
  wm::MenuItem* i = Item(menu, item);
  if (!i) return menuItemNotFoundErr;
  i->attributes = (i->attributes | setThese) & ~clearThese;
  if (setThese & kMenuItemAttrDisabled) i->enabled = false;
  if (clearThese & kMenuItemAttrDisabled) i->enabled = true;
  return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes) {
  wm::MenuItem* i = Item(menu, item);
  if (!i) return menuItemNotFoundErr;
  if (outAttributes) *outAttributes = (i->attributes & ~kMenuItemAttrDisabled) | (i->enabled ? 0u : uint32_t(kMenuItemAttrDisabled));
  return noErr;
}

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator, PropertyTag propertyTag,
                             UInt32 propertySize, const void* propertyData) {
  if (propertySize && !propertyData) return paramErr;
  std::vector<uint8_t>* p = Property(menu, item, propertyCreator, propertyTag, true);
  if (!p) return Get(menu) ? menuItemNotFoundErr : menuNotFoundErr;
  const uint8_t* bytes = static_cast<const uint8_t*>(propertyData);
  p->assign(bytes, bytes + propertySize);
  return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator, PropertyTag propertyTag,
                             UInt32 bufferSize, UInt32* actualSize, void* propertyBuffer) {
  std::vector<uint8_t>* p = Property(menu, item, propertyCreator, propertyTag, false);
  if (!p) return menuPropertyNotFoundErr;
  if (bufferSize < p->size()) return menuPropertyInvalidErr;
  if (!p->empty()) {
    if (!propertyBuffer) return paramErr;
    std::memcpy(propertyBuffer, p->data(), p->size());
  }
  if (actualSize) *actualSize = UInt32(p->size());
  return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                                 PropertyTag propertyTag, UInt32* size) {
  std::vector<uint8_t>* p = Property(menu, item, propertyCreator, propertyTag, false);
  if (!p) return menuPropertyNotFoundErr;
  if (size) *size = UInt32(p->size());
  return noErr;
}

OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator, PropertyTag propertyTag) {
  wm::Menu* m = Get(menu);
  if (!m) return menuNotFoundErr;
  auto key = std::make_pair(uint32_t(propertyCreator), uint32_t(propertyTag));
  if (item == 0) return m->properties.erase(key) ? OSStatus(noErr) : OSStatus(menuPropertyNotFoundErr);
  wm::MenuItem* i = m->item(int16_t(item));
  if (!i) return menuItemNotFoundErr;
  return i->properties.erase(key) ? OSStatus(noErr) : OSStatus(menuPropertyNotFoundErr);
}

SInt32 MenuSelect(Point startPt) {
  MacTrace("MenuSelect(%d, %d)", startPt.h, startPt.v);
  return Server().menuSelect({startPt.h, startPt.v});
}

SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
  MacTrace("PopUpMenuSelect(%u, %d, %d, %d)", MenuRefToID(menu), top, left, popUpItem);
  return Server().popUpMenuSelect(MenuRefToID(menu), top, left, popUpItem);
}

SInt32 MenuKey(CharParameter ch) { return Server().menuKey(char16_t(ch), cmdKey); }

UInt32 MenuEvent(const EventRecord* inEvent) {
  if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey) || !(inEvent->modifiers & cmdKey)) return 0;
  return UInt32(Server().menuKey(char16_t(inEvent->message & charCodeMask), inEvent->modifiers));
}

void HiliteMenu(MenuID menuID) { Server().hiliteMenu(menuID); }
