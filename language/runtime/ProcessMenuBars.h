// The menu bar of each language process, kept by its scheduler entry, and what a modal dialog
// does to the current process's menus. The application shell supplies the bars and installs
// the menu services; the runtime only retains, releases and installs them.
#pragma once

#include <cstdint>

// A process's menu bar as the runtime sees it.
class IProcessMenuBar {
 public:
  virtual void Retain() = 0;
  virtual void Release() = 0;
  // Makes the bar the platform's menu bar.
  virtual void Install() = 0;
  // Whether the bar is the platform's menu bar.
  virtual bool IsInstalled() const = 0;

 protected:
  virtual ~IProcessMenuBar() = default;
};

// The bar of process n (0: the main task), null when none or n is outside the table.
IProcessMenuBar* GetProcessMenuBar(int32_t n);
// Replaces the bar of process n, retaining `bar` (null: a new empty bar of the installed factory,
// none without one); when the old bar was installed, the new one is installed; the old one is
// released. The same bar does nothing.
void SetProcessMenuBar(int32_t n, IProcessMenuBar* bar);
// Makes a new empty bar (count 1) for SetProcessMenuBar(n, null); null uninstalls the factory.
using ProcessMenuBarFactory = IProcessMenuBar* (*)();
void SetProcessMenuBarFactory(ProcessMenuBarFactory factory);

// The application shell's menu services for the runtime and the toolbox host; the default does
// nothing. While a modal dialog runs: Begin disables the current process's menus and answers
// what End needs to undo it (owned by the services until End).
class IProcessMenuServices {
 public:
  virtual ~IProcessMenuServices() = default;
  virtual void* BeginModalMenus() { return nullptr; }
  virtual void EndModalMenus(void* saved) {}
  // The toolbox host's menu-bar entries (ToolboxHost.h).
  virtual void InsertDefaultMenuBar() {}
  virtual void InstallMenuBarFromTable(int32_t number) {}
  virtual IProcessMenuBar* GetMenuBarToInstall() { return nullptr; }
};
IProcessMenuServices& GetProcessMenuServices();
// Installs services (null restores the default); the caller keeps ownership.
void SetProcessMenuServices(IProcessMenuServices* services);
