// Menu Manager stand-in over the window server's menu store. Menu references are the store's
// 32-bit ids carried in a pointer-typed handle.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/events/MacEvents.h"

typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;
typedef UInt32 MenuCommand;
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
typedef UInt16 CharParameter;

enum : UInt16 { hMenuCmd = 0x1B, checkMark = 0x12, noMark = 0 };
enum : MenuItemAttributes { kMenuItemAttrDisabled = 1u << 0, kMenuItemAttrSeparator = 1u << 6 };
enum : UInt8 {
  kMenuNoModifiers = 0, kMenuShiftModifier = 1, kMenuOptionModifier = 2, kMenuControlModifier = 4,
  kMenuNoCommandModifier = 8,
};
enum : OSStatus {
  menuPropertyInvalidErr = -5603, menuPropertyNotFoundErr = -5604, menuNotFoundErr = -5620,
  menuItemNotFoundErr = -5621, menuUsesSystemDefErr = -5622,
};

// Menu definition procedures and their messages.
enum : SInt16 {
  kMenuDrawMsg = 0, kMenuSizeMsg = 2, kMenuPopUpMsg = 3, kMenuCalcItemMsg = 5, kMenuThemeSavvyMsg = 7,
  kMenuInitMsg = 8, kMenuDisposeMsg = 9, kMenuFindItemMsg = 10, kMenuHiliteItemMsg = 11,
};
enum : SInt16 { kThemeSavvyMenuResponse = 0x7473 };
typedef void (*MenuDefProcPtr)(SInt16 message, MenuRef theMenu, Rect* menuRect, Point hitPt, SInt16* whichItem);
typedef MenuDefProcPtr MenuDefUPP;
enum : UInt32 { kMenuDefProcPtr = 0 };
struct MenuDefSpec {
  UInt32 defType;
  MenuDefUPP defProc;
};
struct MenuTrackingData {
  MenuRef menu;
  MenuItemIndex itemSelected;
  MenuItemIndex itemUnderMouse;
  Rect itemRect;
  SInt32 virtualMenuTop;
  SInt32 virtualMenuBottom;
};
struct MDEFFindItemData {
  MenuTrackingData trackingData;
  void* context;
};
struct MDEFHiliteItemData {
  MenuItemIndex previousItem;
  MenuItemIndex newItem;
  void* context;
};
struct MDEFDrawData {
  MenuTrackingData trackingData;
  void* context;
};

UInt32 MenuRefToID(MenuRef menu);
MenuRef MenuRefFromID(UInt32 id);

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenuRef);
// A menu drawn, sized and hit by the procedure (kMenuDefProcPtr only).
// Not emulated: the procedure draws into the current port, which the QuickDraw layer sets to the
// menu window; messages other than 0, 2, 3, 7, 8, 10 and 11 are not sent.
OSStatus CreateCustomMenu(const MenuDefSpec* defSpec, MenuID menuID, MenuAttributes attributes, MenuRef* outMenuRef);
void DisposeMenu(MenuRef theMenu);
// beforeID 0: end of the menu bar; -1: hierarchical and pop-up menus.
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
void ClearMenuBar();
void DrawMenuBar();
void ShowMenuBar();
void HideMenuBar();
Boolean IsMenuBarVisible();
MenuRef GetMenuHandle(MenuID menuID);
MenuID GetMenuID(MenuRef menu);
void SetMenuTitle(MenuRef theMenu, ConstStr255Param title);
void GetMenuTitle(MenuRef theMenu, Str255 title);
void CalcMenuSize(MenuRef theMenu);
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);
void SetMenuWidth(MenuRef menu, SInt16 width);
void SetMenuHeight(MenuRef menu, SInt16 height);
OSStatus SetMenuFont(MenuRef menu, SInt16 inFontID, UInt16 inFontSize);
OSStatus GetMenuFont(MenuRef menu, SInt16* outFontID, UInt16* outFontSize);

// Items. AppendMenu reads ';'-separated items with the metacharacters '(' disabled, '/x' key
// equivalent, '!x' mark; an item "(-" or "-" is a separator. Not emulated: '<' styles and '^' icons.
void AppendMenu(MenuRef menu, ConstStr255Param data);
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
UInt16 CountMenuItems(MenuRef theMenu);
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
// Item 0: the whole menu.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar);
// For an item whose command is hMenuCmd the mark is the id of its sub-menu.
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar);
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemStyle(MenuRef theMenu, MenuItemIndex item, SInt16 chStyle);
OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers);
OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);

// Properties of an item (item 0: of the menu).
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, UInt32 propertySize, const void* propertyData);
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                             PropertyTag propertyTag, UInt32 bufferSize, UInt32* actualSize, void* propertyBuffer);
OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                                 PropertyTag propertyTag, UInt32* size);
OSStatus RemoveMenuItemProperty(MenuRef menu, MenuItemIndex item, PropertyCreator propertyCreator,
                                PropertyTag propertyTag);

// Root menu: its items hold the menus of the menu bar as sub-menus. SetRootMenu makes the root's
// sub-menus the menu bar; InsertMenu (not -1), DeleteMenu and ClearMenuBar keep the installed
// root's items in step with the bar. AcquireRootMenu answers the installed root, made from the
// current menu bar when none is installed. Menus are not reference counted here.
MenuRef AcquireRootMenu();
OSStatus SetRootMenu(MenuRef inMenu);
// The menu bar is redrawn later (nothing to do headless).
void InvalMenuBar();
// A new menu with the same id, title, attributes and items (sub-menu links are shared).
OSStatus DuplicateMenu(MenuRef inSourceMenu, MenuRef* outMenu);
OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu);
// Commands bound to items. A null menu searches the root menu; the search is depth-first
// through the sub-menu links, items in order; inItemIndex is 1-based.
OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID);
OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID);
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);
OSStatus SetMenuItemKeyGlyph(MenuRef inMenu, MenuItemIndex inItem, SInt16 inGlyph);
OSStatus GetMenuItemKeyGlyph(MenuRef inMenu, MenuItemIndex inItem, SInt16* outGlyph);
// The first item bound to the command; nothing (false) without one.
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID);

// Tracking, fed by the scripted user: (menu id << 16) | item, 0 when nothing was chosen.
SInt32 MenuSelect(Point startPt);
SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);
SInt32 MenuKey(CharParameter ch);
// The menu choice of a command-key event (key down or auto key with the command bit).
UInt32 MenuEvent(const EventRecord* inEvent);
void HiliteMenu(MenuID menuID);
