// Menus of the older library. Every menu draws itself: the system menu behind it is a custom
// menu whose definition procedure finds the menu object and calls its operations to size, draw,
// find and hilite items. A menu is bound to one command: a choice stores the value in the
// command, then tells the owner frame (or, for a sub-menu, its parent menu's owner).
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VValue.h"
#include "core/controls/VControl.h"
#include "platform/mac/menus/MacMenus.h"

namespace oldmosa {

class VCommand;
class VFrame;
class VPainter;
class VShortcut;

class VMenu;

// The menu's place in its command's list of menus: passes the command's changes on.
class VMenuCommandLink : public VMenuItem {
 public:
  explicit VMenuCommandLink(VMenu& menu) : fMenu(menu) {}
  void UpdateFromCommand() override;

 private:
  VMenu& fMenu;
};

class VMenu : public VObject {
 public:
  VMenu(VMenu* parentMenu, int32_t commandNumber);
  VMenu(VFrame* owner, int32_t commandNumber);
  ~VMenu() override;
  VMenu(const VMenu&) = delete;
  VMenu& operator=(const VMenu&) = delete;

  // Makes the system menu; `noAttach`: the command is not told of the menu; `hierarchical` or
  // `noAttach`: inserted among the pop-up menus instead of the menu bar.
  virtual void Build(VPainter* painter, bool noAttach, bool hierarchical) = 0;
  // Disposes the system menu (deleted from the menu list with the flag) and detaches.
  virtual void Dispose(bool removeFromList);
  virtual VCommand* GetCommand() { return fCommand; }
  virtual void UpdateFromCommand(VCommand* command) {}
  // The owner frame's command, or the parent menu's.
  virtual VCommand* FindCommand(int32_t number);
  virtual void DoChoice(int16_t item);
  virtual VMenu* FindMenuByID(int16_t id);
  virtual void SetSmallFont(bool small) { fSmall = small; }
  virtual void ComputeSize(VPainter& painter, int32_t& width, int32_t& height) {}
  virtual void DrawItems(VPainter& painter, int32_t width, int32_t height) {}
  virtual void DrawItem(VPainter& painter, int32_t width, int16_t item, bool hilited) {}
  virtual void DrawBackground(VPainter& painter, int32_t width, int32_t height);
  virtual int16_t FindItem(VPainter& painter, int32_t width, int32_t height, int32_t x, int32_t y, int16_t previous,
                           int16_t& under) {
    return 0;
  }
  virtual void GetItemRect(int16_t item, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {}
  virtual void SetLook(int16_t look);
  virtual bool WantsHilite() { return false; }
  virtual int16_t CountItems() { return 0; }
  virtual VObject* GetItem(int16_t n) { return nullptr; }
  virtual int32_t GetWidth() { return 0; }
  virtual bool IsCustom() { return false; }
  virtual bool DrawsThemeHilite() { return false; }

  // Owner routing: the owner frame, else the parent menu, else nothing.
  bool Notify(VObject* sender, int32_t code, intptr_t parameter);
  VPainter* GetPainter();
  void ReleasePainter();
  VShortcut* FindShortcut(int32_t commandNumber);

  // Shows the menu with its top-left corner at the global point (its right edge with
  // `alignRight`); the choice, if any, has been applied when it returns.
  static void PopUp(VMenu* menu, int32_t x, int32_t y, bool alignRight);
  void DisposeSystemMenu(bool removeFromList);
  static void MenuDefProc(SInt16 message, MenuRef menu, Rect* menuRect, Point hitPt, SInt16* whichItem);
  // The menu object drawing the system menu; null when none.
  static VMenu* FromSystemMenu(MenuRef menu);
  // The menu rectangle of a pop-up asked at (left, top) on a screen of bounds b: kept 2 pixels
  // inside the screen, but a menu above the screen's top is not moved down.
  static Rect PlacePopUp(int32_t left, int32_t top, int32_t width, int32_t height, const Rect& b);
  // The first id from 2 up that no installed menu has.
  static int16_t FreeMenuID();

  MenuRef GetSystemMenu() const { return fSystemMenu; }
  int16_t GetLook() const { return fLook; }
  bool IsSmall() const { return fSmall; }
  int16_t GetLastChoice() const { return fLastChoice; }
  VFrame* GetOwner() const { return fOwner; }
  VMenu* GetParentMenu() const { return fParentMenu; }
  const VString& GetTitle() const { return fTitle; }
  void SetTitle(const VString& title) { fTitle.FromString(title, kCurrentElement); }
  // Look 4, 5 or -1 on a system from 10.0.
  bool IsThemeLook() const;

 protected:
  // Steps shared by the custom builds: the title, the first free id, the custom definition,
  // the insertion and the link to this object. False when the system menu cannot be made.
  bool MakeSystemMenu(bool noAttach, bool hierarchical);

  VFrame* fOwner = nullptr;
  VMenu* fParentMenu = nullptr;
  VCommand* fCommand = nullptr;
  VStr<255> fTitle;
  MenuRef fSystemMenu = nullptr;
  VMenuCommandLink fLink{*this};
  int16_t fLook = -1;
  bool fSmall = false;
  int16_t fLastChoice = 0;

 private:
  uint32_t fRegistryId = 0;
};

// A menu drawn entirely by its object; holds its resource data between build and disposal.
class VCustomMenu : public VMenu {
 public:
  using VMenu::VMenu;
  ~VCustomMenu() override;

  // Without command, nothing. Attaches (unless `noAttach`), gives the command the long 0xFFFFFF
  // when it has no long, makes the system menu and loads the data.
  void Build(VPainter* painter, bool noAttach, bool hierarchical) override;
  void Dispose(bool removeFromList) override;
  bool IsCustom() override { return true; }
  virtual void LoadData() {}
  virtual void ReleaseData() {}
};

}  // namespace oldmosa
