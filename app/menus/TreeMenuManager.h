// The program-wide registry of the menus in memory: each menu gets a unique reference
// ("|MR|" and a 12-digit counter) for its whole life and is found again by it or by its id.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VTreeMenu;
class VTreeMenuItem;

class VTreeMenuManager : public mosa::VObject {
 public:
  static VTreeMenuManager& Get();
  // Deletes the manager; the next Get starts a fresh one (counter back at 0).
  static void Destroy();

  // The menu's reference, registering it on first request; "" for no menu.
  mosa::VString GetReference(VTreeMenu* menu);
  mosa::VString MakeUniqueName();
  VTreeMenu* FindMenuBarByName(const mosa::VString& reference) const;  // not retained
  void Unregister(const mosa::VString& reference);
  // First registered menu whose "DistantID" is id, retained.
  VTreeMenu* RetainMenuByID(int32_t id) const;
  // The menu a language command designates: by reference, else by number in the process's
  // bar (-1 the bar itself, 1..N its menus) and form bar (N+1.., or 2049..); retained or null.
  VTreeMenu* ResolveMenu(const mosa::VString& reference, int32_t number, VTreeMenu* bar, VTreeMenu* formBar,
                         VTreeMenuItem** outBarItem = nullptr) const;
  // -1: the position of the item last added to menu (0 when none); other numbers unchanged.
  static int32_t ResolveItemNumber(const VTreeMenu* menu, int32_t number);

  void BeginDialog(int32_t process);
  void EndDialog(int32_t process);
  bool IsMenuBarFrozen(int32_t process) const;
  void SetPopUpOpen(bool open) { fPopUpOpen = open; }

 private:
  struct NoCaseLess {
    bool operator()(const mosa::VString& a, const mosa::VString& b) const;
  };
  std::map<mosa::VString, VTreeMenu*, NoCaseLess> fMenus;
  std::map<const VTreeMenu*, mosa::VString> fReferences;
  std::vector<int32_t> fDialogProcesses;
  bool fPopUpOpen = false;
  int32_t fCounter = 0;
};

// A menu choice: menu id in the high half, item in the low half (signed division by 65536).
inline int32_t MenuChoiceMenu(int32_t choice) { return choice / 65536; }
inline int32_t MenuChoiceItem(int32_t choice) { return choice % 65536; }

}  // namespace oldmosa
