// Menu objects, their system menus and the definition procedure that draws them.
#include "core/controls/VMenu.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/base/system/VSystem.h"
#include "core/base/values/VScalarValues.h"
#include "core/controls/MenuServices.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPainterVariants.h"
#include "core/views/VCommand.h"
#include "core/views/VFrame.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

namespace {
constexpr PropertyCreator kLinkCreator = 0x746C6278;  // 'tlbx'
constexpr PropertyTag kObjectTag = 0x564D656E;         // 'VMen'
constexpr PropertyTag kItemTag = 0x5649746D;           // 'VItm'

// Menu objects by the 32-bit id their system menus carry.
std::unordered_map<uint32_t, VMenu*>& MenuRegistry() {
  static std::unordered_map<uint32_t, VMenu*> registry;
  return registry;
}
uint32_t gNextRegistryId = 1;
// The system menu in which the definition procedure last stored a selected item.
MenuRef gLastTrackedMenu = nullptr;
}  // namespace

void VMenuCommandLink::UpdateFromCommand() {
  VMenuItem::UpdateFromCommand();
  fMenu.UpdateFromCommand(GetBoundCommand());
}

VMenu::VMenu(VMenu* parentMenu, int32_t commandNumber) : fParentMenu(parentMenu) {
  fCommand = FindCommand(commandNumber);
}

VMenu::VMenu(VFrame* owner, int32_t commandNumber) : fOwner(owner) { fCommand = FindCommand(commandNumber); }

VMenu::~VMenu() {
  DisposeSystemMenu(false);
  fLink.Bind(nullptr);
  if (fRegistryId != 0) MenuRegistry().erase(fRegistryId);
}

void VMenu::Dispose(bool removeFromList) {
  DisposeSystemMenu(removeFromList);
  fLink.Bind(nullptr);
}

VCommand* VMenu::FindCommand(int32_t number) {
  if (fOwner != nullptr) return fOwner->GetCommand(number);
  if (fParentMenu != nullptr) return fParentMenu->FindCommand(number);
  return nullptr;
}

bool VMenu::Notify(VObject* sender, int32_t code, intptr_t parameter) {
  // The frame hears of a menu's choice with the frame-typed sender it can compare; a menu is
  // never a frame, so the owner is passed.
  if (fOwner != nullptr) return fOwner->HandleMessage(fOwner, code, parameter);
  if (fParentMenu != nullptr) return fParentMenu->Notify(sender, code, parameter);
  return false;
}

VPainter* VMenu::GetPainter() {
  if (fOwner != nullptr) return fOwner->GetPainter();
  return fParentMenu != nullptr ? fParentMenu->GetPainter() : nullptr;
}

void VMenu::ReleasePainter() {
  if (fOwner != nullptr) fOwner->ReleasePainter();
  else if (fParentMenu != nullptr) fParentMenu->ReleasePainter();
}

VShortcut* VMenu::FindShortcut(int32_t commandNumber) {
  if (fOwner != nullptr) return fOwner->FindShortcut(commandNumber);
  return fParentMenu != nullptr ? fParentMenu->FindShortcut(commandNumber) : nullptr;
}

VMenu* VMenu::FindMenuByID(int16_t id) {
  return fSystemMenu != nullptr && GetMenuID(fSystemMenu) == id ? this : nullptr;
}

void VMenu::SetLook(int16_t look) {
  fLook = look;
  if (fSystemMenu != nullptr) CalcMenuSize(fSystemMenu);
}

bool VMenu::IsThemeLook() const {
  return (fLook == 4 || fLook == 5 || fLook == -1) && VSystem::GetSystemVersion() > 0x0FFF;
}

void VMenu::DoChoice(int16_t item) {
  if (fCommand == nullptr) return;
  VValue* value = fCommand->GetValue();
  const bool own = value == nullptr;
  if (own) value = new VLong(0);
  value->FromLong(item, kCurrentElement);
  value->SetNull(false, kCurrentElement);
  fCommand->SetGroupValue(nullptr, value, own, 1);
  Notify(this, fCommand->GetNumber(), 0);
}

void VMenu::DrawBackground(VPainter& painter, int32_t width, int32_t height) {
  painter.SetFillColorIndex(33);
  painter.FillRect(0, 0, width, height);
  painter.SetPenColorIndex(0);
  painter.DrawLine(0, 0, 0, height - 1);
  painter.DrawLine(0, 0, width - 1, 0);
  painter.SetPenColorIndex(21);
  painter.DrawLine(width - 1, 1, width - 1, height - 1);
  painter.DrawLine(1, height - 1, width - 1, height - 1);
}

void VMenu::DisposeSystemMenu(bool removeFromList) {
  if (fSystemMenu == nullptr) return;
  if (removeFromList) DeleteMenu(GetMenuID(fSystemMenu));
  if (gLastTrackedMenu == fSystemMenu) gLastTrackedMenu = nullptr;
  DisposeMenu(fSystemMenu);
  fSystemMenu = nullptr;
}

int16_t VMenu::FreeMenuID() {
  int16_t id = 2;
  while (id < INT16_MAX && GetMenuHandle(id) != nullptr) ++id;
  return id;
}

VMenu* VMenu::FromSystemMenu(MenuRef menu) {
  if (menu == nullptr) return nullptr;
  uint32_t id = 0;
  UInt32 size = 0;
  if (GetMenuItemProperty(menu, 0, kLinkCreator, kObjectTag, sizeof id, &size, &id) != noErr || size != sizeof id) {
    return nullptr;
  }
  auto it = MenuRegistry().find(id);
  return it != MenuRegistry().end() ? it->second : nullptr;
}

bool VMenu::MakeSystemMenu(bool noAttach, bool hierarchical) {
  MenuManagerAttributes();  // asked once and kept
  uint8_t title[256];
  fTitle.ToPString(title, 255, kCharSet_Mac);
  const int16_t id = FreeMenuID();
  MenuDefSpec spec{kMenuDefProcPtr, &VMenu::MenuDefProc};
  MenuRef menu = nullptr;
  if (CreateCustomMenu(&spec, id, 0, &menu) != noErr || menu == nullptr) return false;
  SetMenuTitle(menu, title);
  InsertMenu(menu, noAttach || hierarchical ? -1 : 0);
  if (fRegistryId == 0) {
    fRegistryId = gNextRegistryId++;
    MenuRegistry()[fRegistryId] = this;
  }
  SetMenuItemProperty(menu, 0, kLinkCreator, kObjectTag, sizeof fRegistryId, &fRegistryId);
  const uint16_t none = 0;
  SetMenuItemProperty(menu, 0, kLinkCreator, kItemTag, sizeof none, &none);
  fSystemMenu = menu;
  return true;
}

void VMenu::PopUp(VMenu* menu, int32_t x, int32_t y, bool alignRight) {
  if (menu == nullptr) return;
  menu->SetLook(menu->fLook);
  {
    VComputingPainter painter;
    painter.SetLook(menu->fLook);
    menu->Build(&painter, true, false);
    int32_t width = 0, height = 0;
    menu->ComputeSize(painter, width, height);
  }
  if (menu->fSystemMenu == nullptr) return;
  if (alignRight) x -= menu->GetWidth();
  // Not built yet: the host's main-task pop-up; the menu manager is asked directly.
  const SInt32 result = PopUpMenuSelect(menu->fSystemMenu, int16_t(y), int16_t(x), 1);
  int16_t menuId = int16_t(uint32_t(result) >> 16);
  int16_t item = int16_t(result & 0xFFFF);
  MenuRef tracked = gLastTrackedMenu != nullptr ? gLastTrackedMenu : menu->fSystemMenu;
  gLastTrackedMenu = nullptr;
  uint16_t stored = 0;
  UInt32 size = 0;
  if (GetMenuItemProperty(tracked, 0, kLinkCreator, kItemTag, sizeof stored, &size, &stored) == noErr && stored != 0) {
    item = int16_t(stored);
  }
  if (menuId != 0 && item != 0) {
    VMenu* chosen = menu->FindMenuByID(menuId);
    menu->DisposeSystemMenu(true);
    if (chosen != nullptr) {
      chosen->DoChoice(item);
      chosen->fLastChoice = item;
    }
  }
  menu->Dispose(true);
}

void VMenu::MenuDefProc(SInt16 message, MenuRef systemMenu, Rect* menuRect, Point hitPt, SInt16* whichItem) {
  if (message == kMenuInitMsg) return;
  VMenu* menu = FromSystemMenu(systemMenu);
  if (menu == nullptr) return;
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  switch (message) {
    case kMenuDrawMsg: {
      if (menuRect == nullptr) break;
      VScreenPainter painter(savedPort);
      painter.SetLook(menu->fLook);
      painter.PushOrigin(menuRect->left, menuRect->top);
      const int32_t width = menuRect->right - menuRect->left, height = menuRect->bottom - menuRect->top;
      menu->DrawBackground(painter, width, height);
      painter.PushOrigin(1, 1);
      menu->DrawItems(painter, width - 2, height - 2);
      painter.PopOrigin();
      painter.PopOrigin();
      break;
    }
    case kMenuSizeMsg: {
      VComputingPainter painter;
      painter.SetLook(menu->fLook);
      Rect screen{0, 0, 768, 1024};
      if (gSystem != nullptr) gSystem->GetAvailableScreenRect(screen);
      int32_t width = screen.right - screen.left, height = screen.bottom - screen.top - 4;
      menu->ComputeSize(painter, width, height);
      SetMenuWidth(systemMenu, int16_t(width + 2));
      SetMenuHeight(systemMenu, int16_t(height + 2));
      break;
    }
    case kMenuPopUpMsg: {
      if (menuRect == nullptr) break;
      const int32_t left = hitPt.v, top = hitPt.h;
      const int32_t width = GetMenuWidth(systemMenu), height = GetMenuHeight(systemMenu);
      Rect b{0, 0, 768, 1024};
      if (gSystem != nullptr) {
        const Point corner{int16_t(top), int16_t(left)};
        gSystem->GetScreenRect(b, &corner);
      }
      const Rect placed = PlacePopUp(left, top, width, height, b);
      *menuRect = placed;
      break;
    }
    case kMenuThemeSavvyMsg:
      if (whichItem != nullptr) *whichItem = kThemeSavvyMenuResponse;
      break;
    case kMenuFindItemMsg: {
      if (menuRect == nullptr || whichItem == nullptr) break;
      auto* data = reinterpret_cast<MDEFFindItemData*>(whichItem);
      VScreenPainter painter(savedPort);
      painter.SetLook(menu->fLook);
      painter.PushOrigin(menuRect->left + 1, menuRect->top + 1);
      int16_t under = 0;
      const int16_t item = menu->FindItem(painter, menuRect->right - menuRect->left + 1,
                                          menuRect->bottom - menuRect->top - 2, hitPt.h - menuRect->left + 1,
                                          hitPt.v - menuRect->top, int16_t(data->trackingData.itemSelected), under);
      painter.PopOrigin();
      data->trackingData.itemSelected = MenuItemIndex(item);
      data->trackingData.itemUnderMouse = MenuItemIndex(under);
      int32_t x = 0, y = 0, w = 0, h = 0;
      menu->GetItemRect(under, x, y, w, h);
      data->trackingData.itemRect = Rect{int16_t(menuRect->top + y), int16_t(menuRect->left + x),
                                         int16_t(menuRect->top + y + h), int16_t(menuRect->right + x)};
      const uint16_t stored = uint16_t(item);
      if (SetMenuItemProperty(systemMenu, 0, kLinkCreator, kItemTag, sizeof stored, &stored) == noErr) {
        gLastTrackedMenu = systemMenu;
      }
      break;
    }
    case kMenuHiliteItemMsg: {
      if (menuRect == nullptr || whichItem == nullptr || !menu->WantsHilite()) break;
      auto* data = reinterpret_cast<MDEFHiliteItemData*>(whichItem);
      if (data->previousItem == data->newItem) break;
      VScreenPainter painter(savedPort);
      painter.SetLook(menu->fLook);
      const int32_t width = menuRect->right - menuRect->left;
      if (menu->IsThemeLook() && menu->DrawsThemeHilite()) {
        painter.PushOrigin(menuRect->left + 1, menuRect->top + 1);
        if (data->previousItem != 0) menu->DrawItem(painter, width - 2, int16_t(data->previousItem), false);
        if (data->newItem != 0) menu->DrawItem(painter, width - 2, int16_t(data->newItem), true);
        painter.PopOrigin();
        break;
      }
      painter.PushOrigin(menuRect->left, menuRect->top);
      auto frame = [&](int16_t item, int32_t light, int32_t dark) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        menu->GetItemRect(item, x, y, w, h);
        if (item == 1) {
          painter.SetPenColorIndex(light);
          painter.DrawLine(x, y, width - 1, y);
        } else if (item == menu->CountItems()) {
          painter.SetPenColorIndex(dark);
          painter.DrawLine(x + 1, y + h + 1, width - 1, y + h + 1);
        }
        painter.SetPenColorIndex(light);
        painter.DrawLine(x, y + 1, x, y + h);
        painter.SetPenColorIndex(dark);
        painter.DrawLine(width - 1, y + 1, width - 1, y + h);
      };
      if (data->previousItem != 0) frame(int16_t(data->previousItem), 0, 42);
      if (data->newItem != 0) frame(int16_t(data->newItem), 57, 58);
      painter.PopOrigin();
      break;
    }
    default:
      break;
  }
  SetPort(savedPort);
}

Rect VMenu::PlacePopUp(int32_t left, int32_t top, int32_t width, int32_t height, const Rect& b) {
  int32_t l = left, t = top, r = left + width, bottom = top + height;
  if (width >= b.right - b.left - 4) {
    l = b.left + 2, r = b.right - 2;
  } else if (l < b.left + 2) {
    l = b.left + 2, r = l + width;
  } else if (r > b.right - 2) {
    r = b.right - 2, l = r - width;
  }
  if (height >= b.bottom - b.top - 4) {
    t = b.top + 2, bottom = b.bottom - 2;
  } else if (bottom > b.bottom - 2) {
    bottom = b.bottom - 2, t = bottom - height;
  }
  return Rect{int16_t(t), int16_t(l), int16_t(bottom), int16_t(r)};
}

// ---- Custom menus

VCustomMenu::~VCustomMenu() { VCustomMenu::ReleaseData(); }

void VCustomMenu::Build(VPainter*, bool noAttach, bool hierarchical) {
  if (fSystemMenu != nullptr || fCommand == nullptr) return;
  if (!noAttach) fLink.Bind(fCommand);
  const VValue* value = fCommand->GetValue();
  if (value == nullptr || value->GetValueKind() != kValueKind_Long) {
    fCommand->SetGroupValue(nullptr, new VLong(0xFFFFFF), true, 1);
  }
  if (MakeSystemMenu(noAttach, hierarchical)) LoadData();
}

void VCustomMenu::Dispose(bool removeFromList) {
  ReleaseData();
  VMenu::Dispose(removeFromList);
}

}  // namespace oldmosa

