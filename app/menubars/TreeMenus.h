// The custom menus of a database as the process menu bars see them: menu bars of tree menus
// whose items carry a standard action and an enabled attribute, the per-process references
// to them, and the tree-menu manager that installs them. The database's own menu bars are built
// by the menu-bar layer, which installs its manager here; without one no process has custom
// menus (tests install their own bars).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mosa/core/VString.h"

struct VTreeMenu;

struct VTreeMenuItem {
  int16_t standardAction = 0;  // "Zk_standard_action", 0 for none
  bool enabled = true;
  std::shared_ptr<VTreeMenu> subMenu;
  bool separator = false;
  mosa::VString method;           // "Zk_proc_name", empty for none
  bool startsNewProcess = false;  // the method runs in a new process
  int16_t accessGroup = 0;        // 0: every user
};

struct VTreeMenu {
  int16_t id = 0;
  std::vector<VTreeMenuItem> items;
};

struct VTreeMenuBar {
  mosa::VString name;
  std::vector<std::shared_ptr<VTreeMenu>> menus;
};

// A process's reference to a custom menu bar: its number and the name under which it is
// registered (empty: none).
struct VTaskTreeMenuBar {
  int32_t number = 0;
  mosa::VString name;
  bool IsNone() const { return number == 0 && name.IsEmpty(); }
};

class ITreeMenuManager {
 public:
  virtual ~ITreeMenuManager() = default;
  // The process record's menu bar and installed menu bar references; null without a record.
  virtual VTaskTreeMenuBar* GetProcessMenuBarReference(int32_t process) { return nullptr; }
  virtual VTaskTreeMenuBar* GetInstalledMenuBarReference(int32_t process) { return nullptr; }
  virtual VTreeMenuBar* FindMenuBarByName(const mosa::VString& name) { return nullptr; }
  // The database's bar n (1-based), null when none.
  virtual VTreeMenuBar* GetMenuBar(int32_t number) { return nullptr; }
  virtual int32_t CountMenuBars() { return 0; }
  // Installs bar n for the process (its installed reference follows).
  virtual void InstallMenuBar(int32_t number, int32_t process) {}
  virtual void InstallProcessMenuBar(int32_t number, const mosa::VString& name, bool keepOld, bool force,
                                     int32_t process) {}
  // Removes the menus of the installed bar n.
  virtual void RemoveInstalledMenuBar(int32_t number, int32_t process) {}
  virtual void UpdateProcessMenuBar(int32_t process) {}
};

ITreeMenuManager& GetTreeMenuManager();
// Installs a manager (null restores the default); the caller keeps ownership.
void SetTreeMenuManager(ITreeMenuManager* manager);

// A reference's bar: by name, else by number; null for none.
VTreeMenuBar* FindTreeMenuBar(const VTaskTreeMenuBar* reference);
